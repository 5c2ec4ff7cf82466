#pragma once

// The rules of the contract that every implementation of the forms runtime
// keeps in the same way, written once: how an ObjectId names a window or a
// control, the order in which an operation checks what it is aimed at, and
// which handler is running. A runtime keeps one ContractKeeper and asks it
// before it does an operation's own work.

#include "forms/Bookkeeping.h"
#include "forms/Forms.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace forms {

// A window is its place in the runtime's window table plus one, in the upper
// 16 bits; a control of it adds its control id (its place in the window's
// control list plus one).
namespace ids {
    [[nodiscard]] constexpr ObjectId window(std::size_t place)
    {
        return { static_cast<std::uint32_t>(place + 1) << 16 };
    }
    [[nodiscard]] constexpr ObjectId control(ObjectId window, std::uint32_t controlId)
    {
        return { window.value | controlId };
    }
    // The place of the window an id belongs to, or none.
    [[nodiscard]] constexpr std::optional<std::size_t> placeOf(ObjectId id)
    {
        if ((id.value >> 16) == 0)
            return std::nullopt;
        return (id.value >> 16) - 1;
    }
    // 0 for a window.
    [[nodiscard]] constexpr std::uint32_t controlIdOf(ObjectId id) { return id.value & 0xFFFFu; }
}

// What the runtime knows of the object an operation is aimed at.
struct Target {
    // A window whose default instance exists, or a control id within its
    // window's control list (0, the window itself, included).
    bool known = false;
    // Its window is loaded.
    bool loaded = false;
    // For a control: it is a text box.
    bool textBox = false;
};

class ContractKeeper {
public:
    [[nodiscard]] ReferenceLedger& references() { return m_references; }
    [[nodiscard]] const ReferenceLedger& references() const { return m_references; }
    [[nodiscard]] PlannedFailures& failures() { return m_failures; }

    [[nodiscard]] bool ended() const { return m_ended; }
    void setEnded() { m_ended = true; }

    // The checks of defaultInstance(), in order, before it creates the
    // instance; none when it may.
    [[nodiscard]] std::optional<Status> checkDefaultInstance(bool kindKnown);
    // The checks of control(), show(), unload() and setText(), in order,
    // before the operation's own work (a control's look-up by name comes
    // after them); none when it may go on.
    [[nodiscard]] std::optional<Status> check(Operation, ObjectId, const Target&);

    // addRef(): takes the reference, or records why it cannot be taken.
    void addRef(ObjectId, bool known, const Runtime& namer);
    // end() by a handler that does not hold its window is recorded.
    void noteEnd(const Runtime& namer);

    // While a handler of `window` runs; the handler gets its window unheld
    // and takes its own reference.
    class Delivery {
    public:
        ~Delivery() { m_delivering.pop_back(); }
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

    private:
        friend class ContractKeeper;
        explicit Delivery(std::vector<ObjectId>& delivering)
            : m_delivering(delivering)
        {
        }
        std::vector<ObjectId>& m_delivering;
    };
    [[nodiscard]] Delivery deliverTo(ObjectId window);

private:
    // A call made by a handler that does not hold its own window.
    [[nodiscard]] bool handlerHoldsNothing() const;

    ReferenceLedger m_references;
    PlannedFailures m_failures;
    // The windows whose handlers run, innermost last.
    std::vector<ObjectId> m_delivering;
    bool m_ended = false;
};

} // namespace forms
