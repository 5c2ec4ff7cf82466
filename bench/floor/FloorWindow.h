#pragma once

// The floor: the program's main windows, English (Form1) and Thai (Form2), as
// a straightforward Qt Widgets program would build them, with the same widgets at the same places and sizes (109
// element buttons, 3 legend swatches, 3 other buttons, 5 line edits, 10
// labels, 2 outline frames and a two-item menu bar), coloured either through
// palettes or through per-widget style sheets. It is what the program's
// start-up, switching and memory are compared with.

#include <QWidget>

namespace floorwindow {

enum class Colouring { Palette, StyleSheet };
enum class Language { English, Thai };

// A new, hidden top-level window, sized like the program's Form1 (English)
// or Form2 (Thai).
[[nodiscard]] QWidget* build(Colouring, Language = Language::English);

// The colouring a command line asks for: "--css" selects style sheets.
[[nodiscard]] Colouring colouringFromArguments(int argc, char** argv);

} // namespace floorwindow
