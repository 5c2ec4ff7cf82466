#pragma once

// The process around the windows: the application they live in, built the
// same way by the program, the widget tests and the tools, and the program's
// run from the display check to the exit status.

#include "windows/WindowClass.h"

#include <memory>
#include <span>

struct xcb_connection_t;

namespace runtime {

// The application the program's windows live in: the start-up worker, Qt's
// application on the windowing platform from the environment (a platform
// that cannot start ends the process with one line and status 1), and what
// every window relies on: the program's names, style, direction and icon,
// and the guard that checks calls on the accessibility bus before the
// toolkit's bridge sees them (AccessibilityGuard.h). Says on stderr which
// of the program's faces are not installed (on the start-up worker, while
// the first window is built).
class Application {
public:
    // `display`, when given, is the program's open connection to the X
    // display, asked about the session bus in place of a second one.
    explicit Application(const char* programName, xcb_connection_t* display = nullptr);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// Program entry for main(): opens the display, creates the application,
// starts the project and runs it to its end. The toolkit gets the program's
// name and no other argument; display and platform come from the
// environment. When no display opens, says so in one line and ends the
// process with status 1.
int run(const char* programName, std::span<const windows::WindowClass* const> table);

} // namespace runtime
