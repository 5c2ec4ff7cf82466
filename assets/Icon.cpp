#include "assets/Icon.h"

#include <algorithm>
#include <cstddef>

namespace assets {

namespace {
    constexpr IconColour black { 0x00, 0x00, 0x00, 0xFF };
    constexpr IconColour white { 0xFF, 0xFF, 0xFF, 0xFF };
    constexpr IconColour cyan { 0x00, 0xFF, 0xFF, 0xFF };
}

// Painting each later rectangle over the earlier ones is how the outline and
// the separator lines come out exactly one pixel wide at every size.
std::vector<IconRect> iconLayout(int size)
{
    // A transparent margin keeps the window from touching the edge of the
    // icon, as icons of that era did; it grows with the size.
    const int margin = size / 16;
    // The window is a little wider than tall, like a real window.
    const int left = margin;
    const int right = size - margin; // one past the last column
    const int top = margin + size / 16;
    const int bottom = size - margin; // one past the last row
    // The title bar is about a fifth of the window, never thinner than three
    // pixels so the close box still reads at 16x16, and always an odd number
    // of pixels so the cross on the close box has a centre pixel.
    const int titleHeight = std::max(3, (size * 3) / 16) | 1;
    const int titleTop = top + 1;
    const int titleBottom = titleTop + titleHeight; // the separator row
    // The close box is square: as tall as the title bar plus its two borders.
    const int boxSize = titleHeight + 2;
    const int boxLeft = right - boxSize;

    std::vector<IconRect> rects;
    // The outline: the whole window in black, then the inside painted over.
    rects.push_back({ left, top, right - left, bottom - top, black });
    rects.push_back({ left + 1, titleTop, right - left - 2, titleHeight, cyan });
    rects.push_back({ left + 1, titleBottom + 1, right - left - 2, bottom - titleBottom - 2, white });
    // The close box shares its outline with the window's right edge, the top
    // edge and the separator, so only its left border and its white face
    // need painting.
    rects.push_back({ boxLeft, titleTop, 1, titleHeight, black });
    rects.push_back({ boxLeft + 1, titleTop, boxSize - 2, titleHeight, white });
    // A black cross on the face marks it as the close button. It shrinks
    // with the face, down to a single black dot at 16x16, which still reads
    // as a black-and-white box at that size. The cross is drawn pixel by
    // pixel so that its strokes stay exactly one pixel wide.
    const int face = boxSize - 2;
    const int inset = std::max(1, face / 4);
    const int cross = face - 2 * inset;
    for (int i = 0; i < cross; ++i) {
        const int x = boxLeft + 1 + inset;
        const int y = titleTop + inset + i;
        rects.push_back({ x + i, y, 1, 1, black });
        if (cross - 1 - i != i) {
            rects.push_back({ x + cross - 1 - i, y, 1, 1, black });
        }
    }
    return rects;
}

std::vector<IconColour> iconPixels(int size)
{
    std::vector<IconColour> pixels(static_cast<std::size_t>(size) * size, IconColour { 0, 0, 0, 0 });
    for (const IconRect& r : iconLayout(size)) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                pixels[static_cast<std::size_t>(y) * size + x] = r.colour;
            }
        }
    }
    return pixels;
}

} // namespace assets
