#pragma once

// What an element button does besides selecting its element: where the arrow
// keys lead from it across the grid, and how it describes its element to a
// screen reader. Both follow from the catalogue and the window's own
// description, so the two main windows share them.

#include "catalogue/Catalogue.h"
#include "windows/Description.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace windows {

enum class GridMove : std::uint8_t { Left, Right, Up, Down, RowStart, RowEnd };

// The catalogue record of an element button of `window`, or nullptr for any
// other control. The About windows' OK button is named Command1 like
// Hydrogen's, so a button counts only when it also carries its element's
// symbol.
[[nodiscard]] const catalogue::Element* elementButton(const WindowDescription& window, std::string_view control);

// The element button a move leads to from the element button `from`: Left
// and Right go to the nearest one along its grid row, Up and Down along its
// grid column, passing over empty cells; the lanthanide and actinide rows lie
// below the seventh. RowStart and RowEnd go to the first and the last of the
// row. Where nothing lies in that direction, the move stays on `from`. Empty
// when `from` is no element button of `window`.
[[nodiscard]] std::string_view moveOnGrid(const WindowDescription& window, std::string_view from, GridMove move);

// What a screen reader says about an element button besides its name: its
// class in the words of the window's legend, its place in the table, then
// its element's five texts, each after the accessible name of the text box a
// click writes it to ("Metals, period 4, group 8, Name Iron, Number 26,
// ..."), as a sighted user reads the colour, the place and the panel. The
// place is the period and the group (the grid column) in rows 1 to 7, and the
// name of the row below the table otherwise ("Metals, lanthanides, Name
// Cerium, ..."), in the window's language. Hydrogen and helium, whose colour
// the legend does not list, start with their place. The element whose texts
// the panel shows (`selected`) says so first ("Selected, Metals, ..."). Empty
// for any other control.
[[nodiscard]] std::string elementDescription(
    const WindowDescription& window, std::string_view control, bool selected = false);

// The words the window's legend gives an element class: the accessible name
// of the legend swatch that stands for the class (legendSwatches, Grid.h),
// or empty when the legend has none for it.
[[nodiscard]] std::string_view legendWords(const WindowDescription& window, catalogue::ColourClass colourClass);

// The legend words of a swatch button of `window`, which the legend label
// beside it shows; empty for any other control.
[[nodiscard]] std::string_view swatchWords(const WindowDescription& window, std::string_view control);

// The legend label beside a swatch button of `window`, which shows the
// swatch's legend words: the name of the label whose caption they are, or
// empty for any other control.
[[nodiscard]] std::string_view swatchLabel(const WindowDescription& window, std::string_view control);

// The element button that letters typed on the grid name, compared without
// regard to case: the first in catalogue order whose symbol is the letters,
// else whose symbol starts with them, else whose name starts with them
// ("fe" Fe, "o" O rather than Os, "tu" Tungsten). Empty when none does.
[[nodiscard]] std::string_view elementTypedTo(const WindowDescription& window, std::string_view typed);

// The element button after `from` among those a letter finds, in the order
// elementTypedTo ranks them (for "b": B, then Be, Br ... Bk), and after
// the last the first again: where a letter typed again cycles. The first
// when `from` is none of them; empty when the letter finds nothing.
[[nodiscard]] std::string_view elementTypedAfter(
    const WindowDescription& window, std::string_view letter, std::string_view from);

} // namespace windows
