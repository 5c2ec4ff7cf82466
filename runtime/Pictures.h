#pragma once

// The pictures the windows show, decoded from the program's data once each:
// GIF images, the program's icon and cursors.

#include "windows/Description.h"

#include <QCursor>
#include <QIcon>
#include <QImage>

#include <optional>

namespace runtime {

// The first frame of a GIF with its transparency; a null image when the
// bytes are no GIF. Decoded once per picture.
[[nodiscard]] const QImage& imageOf(const windows::Picture&);
// The program's icon, in each size it is drawn in, for every window.
[[nodiscard]] const QIcon& programIcon();

// A cursor file as a cursor. The platform cannot invert the screen under a
// cursor, so inverting pixels show white, as the arrow's inside looks over
// the usual light background.
// At a device pixel ratio above 1 the cursor is scaled to the ratio without
// blending, so its edges stay sharp, and its hotspot stays on the same spot of
// the picture.
[[nodiscard]] std::optional<QCursor> cursorOf(const windows::Picture&, qreal devicePixelRatio = 1.0);

} // namespace runtime
