#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace assets {

// One indexed picture. Every pixel is an index into the palette, and a pixel whose
// index equals transparentIndex is not drawn.
struct GifImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> palette; // 0xRRGGBB per entry
    int transparentIndex = -1;
    std::vector<std::uint8_t> pixels; // width * height colour indexes, row-major
};

struct GifOptions {
    // A graphic control extension is written when this is set or the image has a
    // transparent index; it carries the delay, which only animations use.
    bool graphicControl = false;
    int delayCentiseconds = 0;
    // Written as a comment extension when not empty.
    std::string comment;
    // Stores the rows in the four interlace passes.
    bool interlaced = false;
    // Stores the palette as a local colour table of the image instead of a global one.
    bool localColourTable = false;
};

// What the decoder read besides the picture itself.
struct GifFileInfo {
    int globalPaletteSize = 0; // 0 when the file has no global colour table
    int localPaletteSize = 0; // 0 when the first image has no local colour table
    bool interlaced = false;
    bool graphicControl = false; // a graphic control extension preceded the first image
    int delayCentiseconds = 0;
    int disposalMethod = 0;
    std::string comment; // the comment extensions before the first image, joined
};

// Writes a GIF89a file holding the image. The palette is padded with black to the next
// power of two (at least 2, at most 256 entries). Throws std::invalid_argument when the
// image is inconsistent: a size outside 1..65535, a pixel count that differs from
// width * height, a palette of 0 or more than 256 entries, a pixel or transparent
// index outside the palette, or a delay outside 0..65535.
std::vector<std::uint8_t> encodeGif(const GifImage& image, const GifOptions& options = {});

// Decodes the first image of a GIF87a or GIF89a file. The result has the size of the
// logical screen and the colour table that applies to the first image, with all the
// entries stored in the file. When the image covers only part of the screen, it is
// placed at its offset (and clipped to the screen), and the rest of the screen holds the
// transparent index if the image has one, otherwise the background colour index, so a
// caller that honours transparency sees exactly what a viewer shows.
//
// Returns std::nullopt for truncated or malformed files, and also for files this
// program cannot show faithfully: no colour table, a pixel index beyond the colour
// table, fewer pixels than the image needs, or a screen above 32 mebipixels.
std::optional<GifImage> decodeFirstFrame(std::span<const std::uint8_t> bytes, GifFileInfo* info = nullptr);

} // namespace assets
