#pragma once

// A text dump of a live window's structure, for comparison with checked-in
// baselines: the window's own properties, its menu, every control with its
// class, geometry, colours and font as built, the focus chain as Qt walks it
// and the stacking of the child widgets. It leaves out what only the font
// files decide (text widths, the menu bar's height), so that it survives font
// updates while catching every change in what the runtime builds.

#include "runtime/FormWindow.h"

#include <string>
#include <vector>

namespace zvtest {

[[nodiscard]] std::vector<std::string> dumpWindow(const runtime::FormWindow&);

// The differences between two texts as a unified diff with three lines of
// context; empty when they are equal.
[[nodiscard]] std::string unifiedDiff(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
    const std::string& expectedName, const std::string& actualName);

} // namespace zvtest
