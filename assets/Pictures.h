#pragma once

#include <span>

namespace assets {

// The pictures the program shows, compiled in from the files next to this header:
// the mouse pointer (arrow.cur), the band along the top of the window (band.gif) and the
// globe of the About box (globe.gif).
extern const std::span<const unsigned char> arrowCursor, topBand, globe;

} // namespace assets
