#pragma once

// Stands between the accessibility bus and the toolkit's AT-SPI bridge. The
// bridge reads a call's arguments without looking at their types, so one call
// from any process of the user with the wrong arguments would end the program;
// the guard checks every call against what AT-SPI defines for it and answers
// a call that does not fit with a D-Bus error, so the bridge never sees it.

#include <memory>

namespace runtime {

class AccessibilityGuard {
public:
    // Once the QApplication exists and before the event loop runs: from then
    // on, each time accessibility comes on, the guard takes the bridge's
    // place on the bus and hands it the calls that fit.
    AccessibilityGuard();
    ~AccessibilityGuard();
    AccessibilityGuard(const AccessibilityGuard&) = delete;
    AccessibilityGuard& operator=(const AccessibilityGuard&) = delete;

private:
    class Guard;
    std::unique_ptr<Guard> m_guard;
};

} // namespace runtime
