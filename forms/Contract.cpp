/*
 * Runs each operation's checks in a fixed order, with any planned failure first. The running
 * handler's window is tracked on a stack that Delivery pops when it is destroyed.
 */
#include "forms/Contract.h"

namespace forms {

bool ContractKeeper::handlerHoldsNothing() const
{
    // With no handler running this is false, so calls made outside any handler are never refused
    // for it.
    return !m_delivering.empty() && !m_references.held(m_delivering.back());
}

std::optional<Status> ContractKeeper::checkDefaultInstance(bool kindKnown)
{
    if (const auto planned = m_failures.next(Operation::DefaultInstance))
        return planned;
    if (!kindKnown)
        return status::unknownName;
    if (handlerHoldsNothing())
        return status::notHeld;
    if (m_ended)
        return status::ended;
    return std::nullopt;
}

std::optional<Status> ContractKeeper::check(Operation operation, ObjectId id, const Target& target)
{
    if (const auto planned = m_failures.next(operation))
        return planned;
    const bool onText = operation == Operation::SetText;
    const bool isWindow = ids::controlIdOf(id) == 0;
    // isWindow equal to onText means setText aimed at a window, or another operation aimed at a
    // control. Both are invalid arguments.
    if (!target.known || isWindow == onText)
        return status::invalidArgument;
    if (!m_references.held(id) || handlerHoldsNothing())
        return status::notHeld;
    if (m_ended)
        return status::ended;
    if (onText && !target.textBox)
        return status::wrongInterface;
    if ((onText || operation == Operation::ControlReference) && !target.loaded)
        return status::notLoaded;
    return std::nullopt;
}

void ContractKeeper::addRef(ObjectId id, bool known, const Runtime& namer)
{
    const bool delivering = !m_delivering.empty() && m_delivering.back() == id;
    // The innermost delivering window may be taken even when unheld. This is how a handler gets
    // its first reference to its own window.
    if (!known || !(m_references.held(id) || delivering)) {
        m_references.refuse(namer.describe(id) + ": reference taken to an object nobody holds");
        return;
    }
    m_references.take(id);
}

void ContractKeeper::noteEnd(const Runtime& namer)
{
    if (handlerHoldsNothing())
        m_references.refuse("End called by a handler that does not hold " + namer.describe(m_delivering.back()));
}

ContractKeeper::Delivery ContractKeeper::deliverTo(ObjectId window)
{
    m_delivering.push_back(window);
    return Delivery(m_delivering);
}

} // namespace forms
