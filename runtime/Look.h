#pragma once

// How description values become Qt values: colours (system colours looked up
// in the palette at paint time), fonts (through the runtime's own face
// substitution table), pictures and cursors, and twips.

#include "windows/Description.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRect>

#include <optional>

namespace runtime {

// Twips to device-independent pixels; Qt scales those to the screen's DPI.
[[nodiscard]] constexpr int px(int twips) { return windows::twipsToPixels(twips); }
[[nodiscard]] inline QRect boxOf(const windows::Control& c) { return { px(c.left), px(c.top), px(c.width), px(c.height) }; }

[[nodiscard]] QColor toQColor(windows::Colour, const QPalette&);

// The family that stands in for a face the descriptions name, the user
// interface's family for no face, nullptr for a face the table lacks. Every
// family has the Thai glyphs as well as the Latin ones.
[[nodiscard]] const char* substituteFamily(std::string_view face);
// A description's font, or the default user-interface font when it gives none.
[[nodiscard]] QFont toQFont(const std::optional<windows::Font>&);
[[nodiscard]] QFont defaultUserInterfaceFont();
[[nodiscard]] QFont menuFont();

// The first frame of a GIF with its transparency; a null image when the
// bytes are no GIF. Decoded once per picture.
[[nodiscard]] const QImage& imageOf(const windows::Picture&);
// A cursor file as a cursor. The platform cannot invert the screen under a
// cursor, so inverting pixels show white, as the arrow's inside looks over
// the usual light background.
// At a device pixel ratio above 1 the cursor is scaled by whole pixels, so
// its edges stay sharp.
[[nodiscard]] std::optional<QCursor> cursorOf(const windows::Picture&, qreal devicePixelRatio = 1.0);

} // namespace runtime
