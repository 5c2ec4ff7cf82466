#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace assets {

// The four things a monochrome cursor pixel can do to the screen below it.
enum class CursorPixel : std::uint8_t { Transparent, Black, White, Invert };

struct CursorImage {
    int width = 0;
    int height = 0;
    int hotspotX = 0;
    int hotspotY = 0;
    std::vector<CursorPixel> pixels; // width * height, row-major from the top
};

// What the decoder read besides the picture itself.
struct CursorFileInfo {
    int bitCount = 0; // bits per pixel of the colour (XOR) bitmap
    int paletteSize = 0;
};

// Writes a Windows cursor file (.cur) with one 16-colour image. Throws
// std::invalid_argument when the size is outside 1..256, the pixel count differs from
// width * height, or the hotspot lies outside the image.
std::vector<std::uint8_t> encodeCursor(const CursorImage& image);

// Decodes the first image of a .cur file whose colour bitmap has 1 or 4 bits per pixel.
// With the AND mask clear a pixel is black or white, whichever its colour is nearer to;
// with the mask set it is transparent when its colour is nearer to black and inverting
// otherwise. Returns std::nullopt for truncated or malformed files and for any other
// kind of bitmap (icons, compressed or deeper bitmaps, top-down rows, hotspots outside
// the image).
std::optional<CursorImage> decodeCursor(std::span<const std::uint8_t> bytes, CursorFileInfo* info = nullptr);

} // namespace assets
