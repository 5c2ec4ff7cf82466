/*
 * Writes and reads Windows cursor files holding one monochrome image. encodeCursor checks the
 * image, then emits a 6-byte directory, one 16-byte entry, a 40-byte info header, the 16-colour
 * palette, a 4-bit colour bitmap and a 1-bit mask, both stored bottom-up with rows padded to 32
 * bits. decodeCursor walks the same layout through Fields, so an out-of-range read becomes an
 * empty result rather than a read past the end. It checks the headers and every size before
 * touching pixel data, then maps each colour and mask bit pair back to one of the four pixel
 * kinds.
 */
#include "assets/Cursor.h"

#include <array>
#include <stdexcept>

namespace assets {

namespace {

    // Byte sizes of the directory, one directory entry and the info header; the single image
    // starts at 6 + 16 = 22.
    constexpr std::size_t directorySize = 6;
    constexpr std::size_t entrySize = 16;
    constexpr std::size_t infoHeaderSize = 40;
    // 256 is the largest side the one-byte directory fields can hold, and it is written there as
    // 0.
    constexpr int maxSide = 256;

    // The 16 colours of the standard Windows palette as 0xRRGGBB, black first and white last,
    // which every program that draws 16-colour bitmaps agrees on.
    constexpr std::array<std::uint32_t, 16> windowsColours { 0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF };
    // Positions of black and white in windowsColours, the only two colours the encoder ever
    // writes.
    constexpr std::uint8_t blackIndex = 0;
    constexpr std::uint8_t whiteIndex = 15;

    // Bitmap rows are padded to whole 32-bit words.
    std::size_t rowBytes(int width, int bitsPerPixel)
    {
        // For width 3: (3 * 4 + 31) / 32 * 4 = 4 bytes at 4 bits, and (3 + 31) / 32 * 4 = 4 bytes
        // at 1 bit.
        return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
    }

    // Appends the low 16 bits of value, low byte first; any higher bits are dropped.
    void put16(std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        out.push_back(static_cast<std::uint8_t>(value));
        out.push_back(static_cast<std::uint8_t>(value >> 8));
    }

    void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        put16(out, value);
        put16(out, value >> 16);
    }

    // Reads little-endian numbers at fixed positions; a read that does not fit reports it
    // instead of touching memory past the end.
    class Fields {
    public:
        explicit Fields(std::span<const std::uint8_t> bytes)
            : m_bytes(bytes)
        {
        }

        // The bounds test subtracts instead of adding, so a huge offset cannot wrap around. Bytes
        // are combined from the highest address down, so 0x34 0x12 gives 0x1234; size must be at
        // most 4 for the value to fit.
        std::optional<std::uint32_t> read(std::size_t offset, std::size_t size) const
        {
            if (offset > m_bytes.size() || m_bytes.size() - offset < size)
                return std::nullopt;
            std::uint32_t value = 0;
            for (std::size_t i = size; i-- > 0;)
                value = value << 8 | m_bytes[offset + i];
            return value;
        }

    private:
        std::span<const std::uint8_t> m_bytes;
    };

    // Compares the sum of the primaries with half of 3 * 255: for 0x808080 the sum is 384 and 768
    // > 765, so it counts as white, while 0x7F7F7F (762) does not.
    bool nearerWhite(std::uint32_t rgb)
    {
        const int sum = static_cast<int>((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF));
        return 2 * sum > 3 * 255;
    }

} // namespace

std::vector<std::uint8_t> encodeCursor(const CursorImage& image)
{
    const int width = image.width;
    const int height = image.height;
    if (width < 1 || width > maxSide || height < 1 || height > maxSide)
        throw std::invalid_argument("cursor size must be within 1..256");
    if (image.pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("cursor pixel count differs from width * height");
    if (image.hotspotX < 0 || image.hotspotX >= width || image.hotspotY < 0 || image.hotspotY >= height)
        throw std::invalid_argument("cursor hotspot lies outside the image");

    // For a 32 x 32 cursor, colour rows take 16 bytes and mask rows 4, so the two bitmaps total
    // (16 + 4) * 32 = 640 bytes.
    const std::size_t colourRow = rowBytes(width, 4);
    const std::size_t maskRow = rowBytes(width, 1);
    const auto bitmapSize = static_cast<std::uint32_t>((colourRow + maskRow) * static_cast<std::size_t>(height));
    // The resource is the info header, 16 four-byte palette entries and both bitmaps; for 32 x 32
    // that is 40 + 64 + 640 = 744 bytes.
    const auto imageSize = static_cast<std::uint32_t>(infoHeaderSize + 4 * windowsColours.size()) + bitmapSize;

    std::vector<std::uint8_t> out;
    put16(out, 0); // reserved
    put16(out, 2); // cursor
    put16(out, 1); // one image
    // The directory stores 256 as 0 because the field is a single byte.
    out.push_back(static_cast<std::uint8_t>(width & 0xFF));
    out.push_back(static_cast<std::uint8_t>(height & 0xFF));
    out.push_back(static_cast<std::uint8_t>(windowsColours.size()));
    out.push_back(0); // reserved
    // The hotspot fits in 16 bits because the checks above keep it below 256.
    put16(out, static_cast<std::uint32_t>(image.hotspotX));
    put16(out, static_cast<std::uint32_t>(image.hotspotY));
    put32(out, imageSize);
    // The image follows the directory and its one entry, at offset 22.
    put32(out, static_cast<std::uint32_t>(directorySize + entrySize));

    // The bitmap height counts the colour bitmap and the mask stacked on each other.
    put32(out, infoHeaderSize);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(2 * height));
    put16(out, 1); // planes
    put16(out, 4); // bits per pixel
    put32(out, 0); // uncompressed
    put32(out, bitmapSize);
    put32(out, 0); // horizontal resolution
    put32(out, 0); // vertical resolution
    put32(out, 0); // all 16 colours used
    put32(out, 0); // all colours important
    // Each palette entry is stored as blue, green, red and then a zero byte.
    for (const std::uint32_t rgb : windowsColours) {
        out.push_back(static_cast<std::uint8_t>(rgb));
        out.push_back(static_cast<std::uint8_t>(rgb >> 8));
        out.push_back(static_cast<std::uint8_t>(rgb >> 16));
        out.push_back(0);
    }

    // Windows draws a cursor by ANDing the mask into the screen and then XORing the colour
    // bitmap, so a set mask bit keeps the screen (XOR black) or inverts it (XOR white).
    const std::size_t colourStart = out.size();
    // out is zero-filled, so each pixel only ORs in its bits; a pixel left untouched stays black
    // with its mask clear.
    const std::size_t maskStart = colourStart + colourRow * static_cast<std::size_t>(height);
    out.resize(maskStart + maskRow * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const auto stored = static_cast<std::size_t>(height - 1 - y); // rows run bottom-up
        for (int x = 0; x < width; ++x) {
            const CursorPixel pixel = image.pixels[static_cast<std::size_t>(y * width + x)];
            // Invert is white under a set mask and Transparent is black under a set mask,
            // following the AND-then-XOR rule above.
            const bool white = pixel == CursorPixel::White || pixel == CursorPixel::Invert;
            const bool masked = pixel == CursorPixel::Transparent || pixel == CursorPixel::Invert;
            const std::uint8_t colour = white ? whiteIndex : blackIndex;
            // Two pixels share a byte, with the even x in the high nibble; white (index 15) at x =
            // 1 sets the low nibble to 0xF.
            out[colourStart + stored * colourRow + static_cast<std::size_t>(x / 2)]
                |= static_cast<std::uint8_t>(x % 2 == 0 ? colour << 4 : colour);
            // Mask bits run from each byte's high bit down, so x = 9 sets 0x40 in byte 1 of the
            // row.
            if (masked)
                out[maskStart + stored * maskRow + static_cast<std::size_t>(x / 8)]
                    |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return out;
}

std::optional<CursorImage> decodeCursor(std::span<const std::uint8_t> bytes, CursorFileInfo* info)
{
    const Fields file(bytes);
    // All directory fields are read before any is checked. Only the last one is tested for
    // presence, because if it fits, every earlier one does too.
    const auto reserved = file.read(0, 2);
    const auto type = file.read(2, 2);
    const auto count = file.read(4, 2);
    const auto hotspotX = file.read(10, 2);
    const auto hotspotY = file.read(12, 2);
    const auto resourceSize = file.read(14, 4);
    const auto resourceOffset = file.read(18, 4);
    // The sum is widened to 64 bits so that an offset and a size near 2^32 cannot wrap past the
    // length check.
    if (!resourceOffset || *reserved != 0 || *type != 2 || *count == 0
        || std::uint64_t { *resourceOffset } + *resourceSize > bytes.size())
        return std::nullopt;

    const auto resource = bytes.subspan(*resourceOffset, *resourceSize);
    const Fields bitmap(resource);
    const auto headerSize = bitmap.read(0, 4);
    const auto storedWidth = bitmap.read(4, 4);
    const auto storedHeight = bitmap.read(8, 4);
    const auto planes = bitmap.read(12, 2);
    const auto bitCount = bitmap.read(14, 2);
    const auto compression = bitmap.read(16, 4);
    // coloursUsed ends furthest into the header, so its presence implies that all the other fields
    // fit within the resource.
    const auto coloursUsed = bitmap.read(32, 4);
    // Reading the header as unsigned turns negative (top-down) heights into huge ones,
    // which the size check rejects.
    if (!coloursUsed || *headerSize < infoHeaderSize || *headerSize > resource.size() || *planes != 1
        || (*bitCount != 1 && *bitCount != 4) || *compression != 0 || *storedWidth < 1 || *storedWidth > maxSide
        || *storedHeight < 2 || *storedHeight > 2 * maxSide || *storedHeight % 2 != 0)
        return std::nullopt;

    const int width = static_cast<int>(*storedWidth);
    // The stored height counts both bitmaps, so a stored 64 gives a 32-row image.
    const int height = static_cast<int>(*storedHeight / 2);
    const int bits = static_cast<int>(*bitCount);
    // A zero colour count means the full palette: 16 entries at 4 bits and 2 entries at 1 bit.
    const std::uint32_t paletteSize = *coloursUsed == 0 ? 1u << bits : *coloursUsed;
    if (paletteSize > (1u << bits) || *hotspotX >= static_cast<std::uint32_t>(width)
        || *hotspotY >= static_cast<std::uint32_t>(height))
        return std::nullopt;

    const std::size_t paletteStart = *headerSize;
    const std::size_t colourStart = paletteStart + 4 * std::size_t { paletteSize };
    const std::size_t colourRow = rowBytes(width, bits);
    const std::size_t maskStart = colourStart + colourRow * static_cast<std::size_t>(height);
    const std::size_t maskRow = rowBytes(width, 1);
    // This one check covers the palette, the colour rows and the mask, so every later index into
    // the resource stays in range.
    if (maskStart + maskRow * static_cast<std::size_t>(height) > resource.size())
        return std::nullopt;

    std::vector<std::uint32_t> palette;
    // The dereference cannot fail after the check above; each entry's blue, green, red bytes read
    // little-endian give 0xRRGGBB, the layout nearerWhite expects.
    for (std::size_t i = 0; i < paletteSize; ++i)
        palette.push_back(*bitmap.read(paletteStart + 4 * i, 3));

    CursorImage image;
    image.width = width;
    image.height = height;
    image.hotspotX = static_cast<int>(*hotspotX);
    image.hotspotY = static_cast<int>(*hotspotY);
    image.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // perByte is 8 at 1 bit and 2 at 4 bits; at 4 bits, x = 3 gives shift 8 - 4 * 2 = 0, which
    // selects the low nibble.
    const int perByte = 8 / bits;
    for (int y = 0; y < height; ++y) {
        const auto stored = static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t packed
                = resource[colourStart + stored * colourRow + static_cast<std::size_t>(x / perByte)];
            const int shift = 8 - bits * (x % perByte + 1);
            const std::size_t index = (packed >> shift) & ((1u << bits) - 1);
            // A palette shorter than 2^bits can leave an index with no colour, and such a file is
            // rejected.
            if (index >= palette.size())
                return std::nullopt;
            const bool masked
                = (resource[maskStart + stored * maskRow + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
            const bool white = nearerWhite(palette[index]);
            image.pixels.push_back(masked ? (white ? CursorPixel::Invert : CursorPixel::Transparent)
                                          : (white ? CursorPixel::White : CursorPixel::Black));
        }
    }
    // info is written only on success, so a failed decode leaves the caller's value unchanged.
    if (info)
        *info = { bits, static_cast<int>(paletteSize) };
    return image;
}

} // namespace assets
