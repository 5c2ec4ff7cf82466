#pragma once

// How description values become Qt values: colours (system colours looked up
// in the palette at paint time), fonts (through the runtime's own face
// substitution table), the fit of label captions, and twips.

#include "windows/Description.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

#include <optional>
#include <vector>

namespace runtime {

// Twips to device-independent pixels; Qt scales those to the screen's DPI.
[[nodiscard]] constexpr int px(int twips) { return windows::twipsToPixels(twips); }
[[nodiscard]] inline QRect boxOf(const windows::Control& c)
{
    return { px(c.left), px(c.top), px(c.width), px(c.height) };
}

[[nodiscard]] QColor toQColor(windows::Colour, const QPalette&);

// The family that stands in for a face the descriptions name, the user
// interface's family for no face, nullptr for a face the table lacks. Every
// family has the Thai glyphs as well as the Latin ones.
[[nodiscard]] const char* substituteFamily(std::string_view face);
// A family the substitution table stands in with that is not installed, and
// the Debian package that installs it.
struct MissingFont {
    const char* family;
    const char* package;
};
// Looks each family of the table up in the font database's list of families.
[[nodiscard]] std::vector<MissingFont> missingFonts();
// A description's font, or the default user-interface font when it gives none.
[[nodiscard]] QFont toQFont(const std::optional<windows::Font>&);
[[nodiscard]] QFont defaultUserInterfaceFont();
[[nodiscard]] QFont menuFont();

// How a label draws its caption: from its top left, wrapped at words.
inline constexpr int captionFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// A label's caption in its substitute face, lifted by `lift` pixels and at
// most made smaller so that all its ink lies inside the label.
struct CaptionLayout {
    QFont font;
    int lift = 0;
};
[[nodiscard]] CaptionLayout captionLayoutOf(const windows::Control& label);

} // namespace runtime
