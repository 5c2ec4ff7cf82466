#pragma once

// The program's icon: a small desktop window in the classic 16-colour style,
// a black one-pixel outline, a cyan title bar with a black-and-white close
// box at its right end, and a white client area. It is described once, as
// filled rectangles for each pixel size: tools/make-icons writes the PNG and
// SVG files the package installs from it, and the program draws its windows'
// icon from it.

#include <array>
#include <cstdint>
#include <vector>

namespace assets {

struct IconColour {
    std::uint8_t r, g, b, a;
};

struct IconRect {
    int x, y, w, h;
    IconColour colour;
};

// The sizes the icon is drawn in, in pixels square.
inline constexpr std::array<int, 3> iconSizes { 16, 32, 48 };

// The icon at `size` pixels, back to front: each later rectangle paints over
// the earlier ones.
[[nodiscard]] std::vector<IconRect> iconLayout(int size);

// Its pixels, row by row; transparent where no rectangle falls.
[[nodiscard]] std::vector<IconColour> iconPixels(int size);

} // namespace assets
