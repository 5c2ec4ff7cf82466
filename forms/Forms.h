#pragma once

// The forms runtime as the program sees it: status codes, runtime errors,
// counted references to windows and controls, and the few operations the
// handlers call (default instance, Show, Unload, End, setting Text, Click
// delivery). The Qt runtime implements it for real; the tests use a double.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace forms {

// Negative means failure, zero or above success.
using Status = std::int32_t;

namespace status {
    inline constexpr Status ok = 0;
    inline constexpr Status failure = static_cast<Status>(0x80004005u);
    inline constexpr Status invalidArgument = static_cast<Status>(0x80070057u);
    inline constexpr Status outOfMemory = static_cast<Status>(0x8007000Eu);
    inline constexpr Status unknownName = static_cast<Status>(0x800A01C2u);
    inline constexpr Status wrongInterface = static_cast<Status>(0x80004002u);
    inline constexpr Status notLoaded = static_cast<Status>(0x800A016Bu);
    inline constexpr Status ended = static_cast<Status>(0x8000FFFFu);
    // The object was used by a caller that holds no reference to it.
    inline constexpr Status notHeld = static_cast<Status>(0x80004003u);
}

[[nodiscard]] constexpr bool failed(Status s) { return s < 0; }

// A window or a control as the runtime knows it. The value means nothing to
// the program; only the runtime that handed it out can interpret it.
struct ObjectId {
    std::uint32_t value = 0;
    friend constexpr bool operator==(ObjectId, ObjectId) = default;
};

enum class Interface : std::uint8_t { Form, TextBox };
enum class Operation : std::uint8_t { DefaultInstance, ControlReference, Show, Unload, SetText, Click };

[[nodiscard]] std::string_view nameOf(Interface);
[[nodiscard]] std::string_view nameOf(Operation);

// What a failing runtime call turns into: it names the failing object, the
// interface it was used through, the operation and the status code.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(std::string object, Interface, Operation, Status);

    [[nodiscard]] const std::string& object() const { return m_object; }
    [[nodiscard]] Interface interface() const { return m_interface; }
    [[nodiscard]] Operation operation() const { return m_operation; }
    [[nodiscard]] Status status() const { return m_status; }

private:
    std::string m_object;
    Interface m_interface;
    Operation m_operation;
    Status m_status;
};

// Every operation checks its arguments in one order and returns the status of
// the first check that fails: the object is one the runtime handed out and of
// the right sort (invalidArgument; a window kind it does not know:
// unknownName), the caller holds a reference to it (notHeld), the program has
// not ended (ended), the object has the interface the operation needs
// (wrongInterface), its window is loaded (notLoaded), and the control named
// exists (unknownName).
class Runtime {
public:
    virtual ~Runtime() = default;

    // Counted references. Every object handed out below comes with one
    // reference that the caller must release; an object stays valid while
    // anyone holds a reference to it. A window may also be taken while its
    // handler runs (the runtime passes it unheld); a control only while it
    // is held. A release without a reference is recorded, never counted.
    virtual void addRef(ObjectId) noexcept = 0;
    virtual void release(ObjectId) noexcept = 0;

    // The one instance of a window kind, created on first reference;
    // creating it neither loads nor shows the window.
    [[nodiscard]] virtual Status defaultInstance(std::string_view kind, ObjectId& window) = 0;
    // A control of a window, by name.
    [[nodiscard]] virtual Status control(ObjectId window, std::string_view name, ObjectId& control) = 0;

    // Loads the window when it is not loaded and makes it visible, modeless
    // and without owner; returns at once.
    [[nodiscard]] virtual Status show(ObjectId window) = 0;
    // Destroys the live window; a later show() builds it afresh.
    [[nodiscard]] virtual Status unload(ObjectId window) = 0;
    // Ends the program at once: every window goes and no further event runs.
    virtual void end() = 0;
    // Replaces the whole text of a text box with a copy of the UTF-8 text.
    [[nodiscard]] virtual Status setText(ObjectId textBox, std::string_view text) = 0;

    // A name for messages: "Form1", "Form1.txt3".
    [[nodiscard]] virtual std::string describe(ObjectId) const = 0;
};

// A counted reference, released when it goes out of scope, on every path.
class Ref {
public:
    // Takes over a reference the runtime already counted for the caller.
    static Ref adopt(Runtime& runtime, ObjectId id) noexcept { return Ref(runtime, id); }
    // Takes a new reference.
    static Ref share(Runtime& runtime, ObjectId id) noexcept
    {
        runtime.addRef(id);
        return Ref(runtime, id);
    }

    Ref(Ref&& other) noexcept
        : m_runtime(other.m_runtime)
        , m_id(other.m_id)
    {
        other.m_runtime = nullptr;
    }
    Ref& operator=(Ref&& other) noexcept;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { reset(); }

    [[nodiscard]] ObjectId id() const { return m_id; }
    [[nodiscard]] Runtime& runtime() const { return *m_runtime; }

private:
    Ref(Runtime& runtime, ObjectId id) noexcept
        : m_runtime(&runtime)
        , m_id(id)
    {
    }
    void reset() noexcept;

    Runtime* m_runtime;
    ObjectId m_id;
};

// Turns a failing status into a RuntimeError; success passes through.
void check(Status, std::string_view object, Interface, Operation);
void check(Status, const Ref& object, Interface, Operation);

// The operations as the handlers call them, each testing its status at once.
[[nodiscard]] Ref defaultInstance(Runtime&, std::string_view kind);
void Show(const Ref& window);
// Unload takes a reference just for the call and releases it right after.
void Unload(const Ref& window);
void End(Runtime&);
// Sets the Text of one text box of a window, holding the control only for
// that one write.
void setText(const Ref& window, std::string_view textBox, std::string_view text);

// Click delivery.
struct Click {
    std::string_view control;
    std::optional<std::int16_t> index {};
};

// A handler gets its own window and the click; it returns 0 when it
// completes and raises RuntimeError when a runtime call fails. The runtime
// passes the window without a reference: the handler takes its own on entry
// and holds it to its exit, and a runtime call it makes while holding none
// fails with notHeld.
using Handler = Status (*)(Runtime&, ObjectId self, const Click&);

enum class Event : std::uint8_t { Click };

struct Binding {
    std::string_view control;
    Event event;
    Handler handler;
};

// Finds the handler bound to a control; nullptr when it has none.
[[nodiscard]] Handler findHandler(std::span<const Binding>, std::string_view control, Event = Event::Click);

// Runs the handler of a clicked control, if it has one. A handler that
// returns a failing status raises it as a RuntimeError on the window.
Status deliverClick(Runtime&, ObjectId window, std::span<const Binding>, const Click&);

} // namespace forms
