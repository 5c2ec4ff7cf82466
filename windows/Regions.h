#pragma once

// The parts of a main window a keyboard user moves between in one key, as
// desktop programs let F6 move between their panes: the grid, the info
// panel and the command buttons. The Tab order, which runs column by column
// with the panel in its middle, stays as the window describes it; this is a
// second way through the window beside it.

#include "windows/Description.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace windows {

enum class Region : std::uint8_t { Grid, Panel, Commands };

// The region of a control of a main window: the element buttons and the
// legend swatches beside them are the grid, the text boxes the panel, the
// other buttons ("Thai", "English", "Exit") the commands. None for labels,
// for unknown names and on windows without an element grid.
[[nodiscard]] std::optional<Region> regionOf(const WindowDescription& window, std::string_view control);

// The region F6 leads to from `from` (Shift+F6 with `back`), in the order
// grid, panel, commands and round again; from no region, the grid.
[[nodiscard]] Region nextRegion(std::optional<Region> from, bool back);

// Where the focus lands on entering `region`. In the grid and among the
// commands that is `last`, the control last focused there, when it is one
// of the region's; otherwise the table's first element, or the first
// command as a sighted user reads the window, top to bottom and then left to
// right ("Thai"). In the panel it is always the box of the first field, the
// element's name. Empty on a window without an element grid.
[[nodiscard]] std::string_view regionEntry(const WindowDescription& window, Region region, std::string_view last);

// The first and the last element button of the table in reading order, row
// by row with the lanthanide and actinide rows last (H and Lr); empty on a
// window without an element grid.
[[nodiscard]] std::string_view firstElement(const WindowDescription& window);
[[nodiscard]] std::string_view lastElement(const WindowDescription& window);

} // namespace windows
