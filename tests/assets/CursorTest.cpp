/*
 * Tests a cursor-file encoder and decoder by building images from character pictures or seeded
 * random pixels, encoding them, and either checking the bytes or decoding them back. The layout
 * tests read fixed offsets in the encoding of one 5 x 3 image, and the damage tests patch bytes of
 * that same encoding, so the offset constants below must follow the encoder's layout. The one-bit
 * cursor is built field by field with the little-endian helpers, because every encoding checked
 * here has four bits per pixel.
 */
#include "assets/Cursor.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

namespace {

using assets::CursorImage;
using assets::CursorPixel;
using Bytes = std::vector<std::uint8_t>;

// Pictures are written one character per pixel: K black, W white, . transparent, I invert.
CursorImage fromRows(const std::vector<std::string>& rows, int hotspotX, int hotspotY)
{
    CursorImage image { static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), hotspotX, hotspotY, {} };
    for (const auto& row : rows) {
        for (const char c : row)
            image.pixels.push_back(c == 'K' ? CursorPixel::Black
                    : c == 'W'              ? CursorPixel::White
                    : c == 'I'              ? CursorPixel::Invert
                                            : CursorPixel::Transparent);
    }
    return image;
}

CursorImage randomCursor(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    // The hotspot sits at the right edge and half way down, so it lies inside every size the tests
    // use, even a height of 1, where it is row 0.
    CursorImage image { width, height, width - 1, height / 2, {} };
    // Each pixel is random() % 4 cast to the pixel enumeration, and the fixed seed gives the same
    // image on every run.
    for (int i = 0; i < width * height; ++i)
        image.pixels.push_back(static_cast<CursorPixel>(random() % 4));
    return image;
}

void put16(Bytes& out, std::uint32_t value)
{
    // The low byte goes first, as the file's fields are little-endian; bits above the sixteenth
    // are dropped.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint32_t value)
{
    // The low half goes first, so put32(out, 22) appends 22, 0, 0, 0.
    put16(out, value);
    put16(out, value >> 16);
}

// The 5 x 3 cursor the layout and damage tests start from: 22 bytes of directory, a
// 40-byte header, 64 bytes of palette, then three 4-byte colour rows and three 4-byte
// mask rows.
const CursorImage small = fromRows({ "KW.IK", "IIKW.", ".K.WI" }, 4, 2);
// 22 is the 6-byte file header plus one 16-byte directory entry.
constexpr std::size_t infoHeaderAt = 22;
// 126 is 22 + 40 + 64.
constexpr std::size_t colourRows = 126;
// 138 is 126 plus three colour rows of 4 bytes.
constexpr std::size_t maskRows = 138;

TEST(CursorEncoder, WritesTheDocumentedLayout)
{
    const Bytes bytes = assets::encodeCursor(small);
    // 150 is 138 plus three mask rows of 4 bytes.
    ASSERT_EQ(bytes.size(), 150u);
    const auto at = [&](std::size_t offset, std::size_t size) {
        return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
    };
    EXPECT_EQ(at(0, 6), (Bytes { 0, 0, 2, 0, 1, 0 }));
    // The directory entry: width 5, height 3, 16 colours, hotspot (4, 2), and a 128-byte resource
    // (40 + 64 + 12 + 12) at offset 22.
    EXPECT_EQ(at(6, 16), (Bytes { 5, 3, 16, 0, 4, 0, 2, 0, 128, 0, 0, 0, 22, 0, 0, 0 }));
    // Header size 40, width 5, height 6 because colour and mask rows are counted together, one
    // plane, 4 bits per pixel.
    EXPECT_EQ(at(infoHeaderAt, 16), (Bytes { 40, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 1, 0, 4, 0 }));
    EXPECT_EQ(at(infoHeaderAt + 40, 4), (Bytes { 0, 0, 0, 0 })); // black
    EXPECT_EQ(at(infoHeaderAt + 40 + 15 * 4, 4), (Bytes { 0xFF, 0xFF, 0xFF, 0 })); // white
    // Rows are stored bottom-up, two pixels per colour byte, eight per mask byte.
    EXPECT_EQ(at(colourRows, 4), (Bytes { 0x00, 0x0F, 0xF0, 0x00 })); // . K . W I
    // Black and transparent share index 0 and white and invert share index 15, so only the mask
    // tells each pair apart; rows are padded to 4 bytes, which puts the top of three rows 8 bytes
    // in.
    EXPECT_EQ(at(colourRows + 8, 4), (Bytes { 0x0F, 0x0F, 0x00, 0x00 })); // K W . I K
    // Mask bits are set for transparent and invert pixels: ". K . W I" gives 10101 padded to 0xA8,
    // and "K W . I K" gives 00110, or 0x30.
    EXPECT_EQ(at(maskRows, 4), (Bytes { 0xA8, 0, 0, 0 }));
    EXPECT_EQ(at(maskRows + 8, 4), (Bytes { 0x30, 0, 0, 0 }));
}

TEST(CursorCodec, RoundTrips)
{
    const CursorImage cases[] = {
        small,
        fromRows({ "W" }, 0, 0),
        randomCursor(32, 32, 1),
        // 33 pixels need a second 32-bit word in every mask row.
        randomCursor(33, 2, 2),
        // The directory stores a width of 256 as 0.
        randomCursor(256, 1, 3),
        randomCursor(7, 256, 4),
    };
    for (const auto& image : cases) {
        assets::CursorFileInfo info;
        const auto decoded = assets::decodeCursor(assets::encodeCursor(image), &info);
        ASSERT_TRUE(decoded) << image.width << "x" << image.height;
        EXPECT_EQ(decoded->width, image.width);
        EXPECT_EQ(decoded->height, image.height);
        EXPECT_EQ(decoded->hotspotX, image.hotspotX);
        EXPECT_EQ(decoded->hotspotY, image.hotspotY);
        EXPECT_EQ(decoded->pixels, image.pixels) << image.width << "x" << image.height;
        EXPECT_EQ(info.bitCount, 4);
        EXPECT_EQ(info.paletteSize, 16);
    }
}

TEST(CursorDecoder, ReadsOneBitCursorsThroughTheirPalette)
{
    // 3 x 2 pixels, "K.I" over "WIK", with white at index 0 and black at 1 so that a
    // decoder reading bits as colours goes wrong.
    Bytes bytes;
    // The file header is reserved 0, type 2 and one image, then the entry for 3 x 2 pixels with 2
    // colours.
    put16(bytes, 0);
    put16(bytes, 2);
    put16(bytes, 1);
    bytes.insert(bytes.end(), { 3, 2, 2, 0 });
    put16(bytes, 2); // hotspot
    put16(bytes, 1);
    // The resource is 64 bytes: the 40-byte header, 8 bytes of palette and four 4-byte rows.
    put32(bytes, 64);
    put32(bytes, 22);
    // Header size 40, width 3 and doubled height 4; one plane and one bit per pixel follow, and
    // six zero fields end the 40 bytes.
    for (const std::uint32_t field : { 40u, 3u, 4u })
        put32(bytes, field);
    put16(bytes, 1);
    put16(bytes, 1);
    for (int i = 0; i < 6; ++i)
        put32(bytes, 0);
    bytes.insert(bytes.end(), { 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0 });
    // The bottom row comes first: "WIK" is 0x20 with mask 0x40, so index 0 (white) under the mask
    // reads as invert; "K.I" is 0xC0 with mask 0x60, so index 1 (black) under the mask reads as
    // transparent.
    for (const std::uint8_t row : { 0x20, 0xC0, 0x40, 0x60 }) // colour rows, then mask rows
        bytes.insert(bytes.end(), { row, 0, 0, 0 });

    assets::CursorFileInfo info;
    const auto decoded = assets::decodeCursor(bytes, &info);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(info.bitCount, 1);
    EXPECT_EQ(info.paletteSize, 2);
    EXPECT_EQ(decoded->hotspotX, 2);
    EXPECT_EQ(decoded->hotspotY, 1);
    EXPECT_EQ(decoded->pixels, fromRows({ "K.I", "WIK" }, 0, 0).pixels);
}

TEST(CursorDecoder, TakesTheNearerOfBlackAndWhiteForOtherColours)
{
    const struct {
        std::uint8_t colourIndex;
        bool masked;
        CursorPixel expected;
    } cases[] = {
        { 1, false, CursorPixel::Black }, // maroon
        { 7, false, CursorPixel::White }, // light grey
        { 4, true, CursorPixel::Transparent }, // navy
        { 11, true, CursorPixel::Invert }, // yellow
    };
    for (const auto& testCase : cases) {
        Bytes bytes = assets::encodeCursor(fromRows({ "K" }, 0, 0));
        // Offset 126 is the only colour row and its high nibble the only pixel; the mask row
        // starts 4 bytes later, and its top bit masks that pixel.
        bytes[infoHeaderAt + 40 + 64] = static_cast<std::uint8_t>(testCase.colourIndex << 4);
        bytes[infoHeaderAt + 40 + 64 + 4] = testCase.masked ? 0x80 : 0x00;
        const auto decoded = assets::decodeCursor(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->pixels.front(), testCase.expected) << int { testCase.colourIndex };
    }
}

TEST(CursorDecoder, RejectsMalformedFiles)
{
    const struct {
        const char* name;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "reserved field", 0, { 1 } },
        { "icon instead of cursor", 2, { 1 } },
        { "no images", 4, { 0 } },
        { "hotspot outside", 10, { 5 } },
        { "resource larger than the file", 14, { 200 } },
        { "resource past the end", 18, { 200 } },
        { "core header", infoHeaderAt, { 12 } },
        { "header larger than the resource", infoHeaderAt, { 0, 1 } },
        { "zero width", infoHeaderAt + 4, { 0 } },
        { "width above 256", infoHeaderAt + 4, { 0x2C, 1 } },
        { "bitmap wider than its data", infoHeaderAt + 4, { 40 } },
        { "odd doubled height", infoHeaderAt + 8, { 7 } },
        { "zero height", infoHeaderAt + 8, { 0 } },
        { "top-down rows", infoHeaderAt + 8, { 0xFA, 0xFF, 0xFF, 0xFF } },
        { "two planes", infoHeaderAt + 12, { 2 } },
        { "8 bits per pixel", infoHeaderAt + 14, { 8 } },
        { "24 bits per pixel", infoHeaderAt + 14, { 24 } },
        { "compressed", infoHeaderAt + 16, { 1 } },
        { "more colours than bits allow", infoHeaderAt + 32, { 17 } },
    };
    const Bytes valid = assets::encodeCursor(small);
    ASSERT_TRUE(assets::decodeCursor(valid));
    for (const auto& testCase : cases) {
        Bytes bytes = valid;
        // Each case overwrites a fresh copy of the valid encoding at its offset and leaves every
        // other byte as it was.
        std::copy(
            testCase.bytes.begin(), testCase.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(testCase.offset));
        EXPECT_FALSE(assets::decodeCursor(bytes)) << testCase.name;
    }
    // Every proper prefix of the file must fail, not only the cut points the cases name.
    for (std::size_t size = 0; size < valid.size(); ++size)
        EXPECT_FALSE(assets::decodeCursor(std::span(valid).first(size))) << size << " bytes";
}

TEST(CursorEncoder, RejectsInconsistentImages)
{
    const struct {
        const char* name;
        int width;
        int height;
        int hotspotX;
        int hotspotY;
        int extraPixels;
    } cases[] = {
        { "no width", 0, 2, 0, 0, 0 },
        { "too wide", 257, 1, 0, 0, 0 },
        { "no height", 2, 0, 0, 0, 0 },
        { "pixel count", 2, 2, 0, 0, 1 },
        { "hotspot right of the image", 2, 2, 2, 0, 0 },
        { "hotspot above the image", 2, 2, 0, -1, 0 },
    };
    for (const auto& testCase : cases) {
        // The pixel vector holds width x height plus extraPixels entries, so only the pixel-count
        // case has a mismatch; the others fail on their size or hotspot.
        const CursorImage image { testCase.width, testCase.height, testCase.hotspotX, testCase.hotspotY,
            std::vector(static_cast<std::size_t>(testCase.width * testCase.height + testCase.extraPixels),
                CursorPixel::Black) };
        EXPECT_THROW(assets::encodeCursor(image), std::invalid_argument) << testCase.name;
    }
}

} // namespace
