#pragma once

#include <span>

namespace assets {

// The pictures the program shows, compiled in from the files next to this header:
// the mouse pointer (arrow.cur), the band along the top of the window (band.gif) and the
// globe of the About box (globe.gif).
extern const std::span<const unsigned char> arrowCursor, topBand, globe;

// The program's icon as PNG files at 16, 32 and 48 pixels, the same files the
// package installs into the icon theme, so that every window carries it.
extern const std::span<const unsigned char> programIcon16, programIcon32, programIcon48;

} // namespace assets
