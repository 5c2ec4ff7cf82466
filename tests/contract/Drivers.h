#pragma once

// The two runtimes behind one small interface, so that one table of cases
// runs against both: the user's actions, the program's state afterwards, the
// reference count and the runtime errors that reached the runtime.

#include "forms/Forms.h"
#include "windows/WindowClass.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace contract {

enum class Which { Double, Qt };

using Windows = std::vector<std::string>;

// A runtime error no handler caught, as the runtime received it.
struct Unhandled {
    std::string message;
    Windows loaded; // at that moment
    int referencesHeld; // at that moment, after the handler let go
};

class Driver {
public:
    virtual ~Driver() = default;

    // Program entry: the first window of the table is shown.
    virtual void start() = 0;
    // A click on a control or a menu item of a window, as the user makes it;
    // nothing happens when the window is not loaded.
    virtual void click(std::string_view window, std::string_view control, std::optional<std::int16_t> index) = 0;
    // The platform's close command on a loaded window.
    virtual void close(std::string_view window) = 0;

    [[nodiscard]] virtual forms::Runtime& runtime() = 0;
    [[nodiscard]] virtual Windows loadedWindows() const = 0;
    [[nodiscard]] virtual bool ended() const = 0;
    [[nodiscard]] virtual int referencesHeld() const = 0;
    [[nodiscard]] virtual std::vector<std::string> referenceProblems() const = 0;
    virtual void failNth(forms::Operation, int n, forms::Status) = 0;

    [[nodiscard]] const std::vector<Unhandled>& unhandled() const { return m_unhandled; }

protected:
    std::vector<Unhandled> m_unhandled;
};

[[nodiscard]] std::unique_ptr<Driver> makeDriver(Which, std::span<const windows::WindowClass* const> table);
[[nodiscard]] const char* nameOf(Which);
inline void PrintTo(Which which, std::ostream* os) { *os << nameOf(which); }

} // namespace contract
