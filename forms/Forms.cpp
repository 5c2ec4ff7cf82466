/*
 * Implements the forms layer declared in Forms.h: each runtime call returns a Status, and check
 * turns a failing one into a RuntimeError whose message names the object, interface, operation and
 * status in hex. Ref holds one counted reference and releases it when it goes away, so the
 * wrappers release what they take even when check throws. Click delivery looks up a control's
 * handler in the bindings and runs it.
 */
#include "forms/Forms.h"

#include <cstdio>

namespace forms {

std::string_view nameOf(Interface interface)
{
    switch (interface) {
    case Interface::Form:
        return "Form";
    case Interface::TextBox:
        return "TextBox";
    }
    return "?";
}

std::string_view nameOf(Operation operation)
{
    switch (operation) {
    case Operation::DefaultInstance:
        return "default instance";
    case Operation::ControlReference:
        return "control reference";
    case Operation::Show:
        return "Show";
    case Operation::Unload:
        return "Unload";
    case Operation::SetText:
        return "write of Text";
    case Operation::Click:
        return "Click";
    }
    return "?";
}

namespace {
    std::string message(std::string_view object, Interface interface, Operation operation, Status status)
    {
        char code[16];
        // Printed as eight unsigned hex digits, so notHeld reads "0x80004003"; sixteen bytes hold
        // "0x", the digits and the terminator.
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
        std::string text = "Run-time error: ";
        text.append(nameOf(operation)).append(" failed on ").append(object);
        text.append(" (").append(nameOf(interface)).append(") with status ").append(code);
        return text;
    }
}

// The base is built first, so the message reads object before it is moved into m_object.
RuntimeError::RuntimeError(std::string object, Interface interface, Operation operation, Status status)
    : std::runtime_error(message(object, interface, operation, status))
    , m_object(std::move(object))
    , m_interface(interface)
    , m_operation(operation)
    , m_status(status)
{
}

Ref& Ref::operator=(Ref&& other) noexcept
{
    // Without this guard a self-move would release the reference and then keep an id it no longer
    // holds.
    if (this != &other) {
        reset();
        m_runtime = other.m_runtime;
        m_id = other.m_id;
        // Only one Ref may release the count, so the source is emptied.
        other.m_runtime = nullptr;
    }
    return *this;
}

void Ref::reset() noexcept
{
    if (m_runtime)
        m_runtime->release(m_id);
    m_runtime = nullptr;
}

void check(Status status, std::string_view object, Interface interface, Operation operation)
{
    if (failed(status))
        throw RuntimeError(std::string(object), interface, operation, status);
}

void check(Status status, const Ref& object, Interface interface, Operation operation)
{
    if (failed(status))
        throw RuntimeError(object.runtime().describe(object.id()), interface, operation, status);
}

Ref defaultInstance(Runtime& runtime, std::string_view kind)
{
    ObjectId window;
    // On failure no id exists yet, so the kind names the object.
    check(runtime.defaultInstance(kind, window), kind, Interface::Form, Operation::DefaultInstance);
    return Ref::adopt(runtime, window);
}

void Show(const Ref& window) { check(window.runtime().show(window.id()), window, Interface::Form, Operation::Show); }

void Unload(const Ref& window)
{
    // Held for the call alone; the destructor releases it even when check throws.
    const Ref argument = Ref::share(window.runtime(), window.id());
    check(window.runtime().unload(argument.id()), argument, Interface::Form, Operation::Unload);
}

void End(Runtime& runtime) { runtime.end(); }

void setText(const Ref& window, std::string_view textBox, std::string_view text)
{
    Runtime& runtime = window.runtime();
    ObjectId id;
    const Status found = runtime.control(window.id(), textBox, id);
    // No control id exists on failure, so the object is named "window.name", e.g. "Form1.txt3".
    if (failed(found)) {
        std::string object = runtime.describe(window.id());
        object.append(".").append(textBox);
        check(found, object, Interface::TextBox, Operation::ControlReference);
    }
    // Adopted so that the control's reference is released after this one write on every path.
    const Ref box = Ref::adopt(runtime, id);
    check(runtime.setText(box.id(), text), box, Interface::TextBox, Operation::SetText);
}

Handler findHandler(std::span<const Binding> bindings, std::string_view control, Event event)
{
    // The first matching binding wins; a later duplicate is never reached.
    for (const Binding& binding : bindings)
        if (binding.control == control && binding.event == event)
            return binding.handler;
    return nullptr;
}

Status deliverClick(Runtime& runtime, ObjectId window, std::span<const Binding> bindings, const Click& click)
{
    const Handler handler = findHandler(bindings, click.control);
    // A control with no handler counts as a handled click.
    if (!handler)
        return status::ok;
    const Status status = handler(runtime, window, click);
    if (failed(status))
        throw RuntimeError(runtime.describe(window), Interface::Form, Operation::Click, status);
    return status;
}

} // namespace forms
