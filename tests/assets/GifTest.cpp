#include "assets/Gif.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using assets::GifFileInfo;
using assets::GifImage;
using assets::GifOptions;
using Bytes = std::vector<std::uint8_t>;

GifImage makeImage(int width, int height, int colours, const std::function<int(int, int)>& indexAt)
{
    GifImage image { width, height, {}, -1, {} };
    for (int i = 0; i < colours; ++i)
        image.palette.push_back((0x102030u + 0x030507u * static_cast<std::uint32_t>(i)) & 0xFFFFFFu);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(static_cast<std::uint8_t>(indexAt(x, y)));
    }
    return image;
}

// The encoder's layout: a 13-byte header and screen descriptor, the global table, and
// an 8-byte graphic control extension in front of the image descriptor.
std::size_t imageDescriptorOffset(std::size_t tableEntries, bool graphicControl)
{
    return 13 + 3 * tableEntries + (graphicControl ? 8 : 0);
}

void putWord(Bytes& bytes, std::size_t offset, int value)
{
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A 10 x 1 GIF87a image, all colour 1 of a 4-entry table, with a background index of 2.
// Its LZW codes, worked out by hand, are clear, 1, 6, 7 (3 bits each) and 8, end
// (4 bits each): codes 6, 7 and 8 each name the string being defined, and the code width
// grows after code 7.
Bytes handMadeGif()
{
    // clang-format off
    return {
        'G', 'I', 'F', '8', '7', 'a', 10, 0, 1, 0, 0x81, 2, 0, // screen 10 x 1, 4-entry table
        0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, // table
        0x2C, 0, 0, 0, 0, 10, 0, 1, 0, 0x00, // image descriptor at 25
        0x02, 0x03, 0x8C, 0x8F, 0x05, 0x00, // code size 2, one 3-byte block at 37
        0x3B,
    };
    // clang-format on
}
constexpr std::size_t handImage = 25;
constexpr std::size_t handData = 37;

struct RoundTripCase {
    const char* name;
    GifImage image;
    GifOptions options;
};

void PrintTo(const RoundTripCase& testCase, std::ostream* out) { *out << testCase.name; }

class GifRoundTrip : public testing::TestWithParam<RoundTripCase> { };

TEST_P(GifRoundTrip, DecodesWhatWasEncoded)
{
    const auto& [name, image, options] = GetParam();
    const Bytes bytes = assets::encodeGif(image, options);
    GifFileInfo info;
    const auto decoded = assets::decodeFirstFrame(bytes, &info);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, image.width);
    EXPECT_EQ(decoded->height, image.height);
    EXPECT_EQ(decoded->pixels, image.pixels);
    EXPECT_EQ(decoded->transparentIndex, image.transparentIndex);

    // The table is padded with black to the next power of two, at least 2.
    std::size_t padded = 2;
    while (padded < image.palette.size())
        padded *= 2;
    auto expectedPalette = image.palette;
    expectedPalette.resize(padded, 0);
    EXPECT_EQ(decoded->palette, expectedPalette);
    EXPECT_EQ(info.globalPaletteSize, options.localColourTable ? 0 : static_cast<int>(padded));
    EXPECT_EQ(info.localPaletteSize, options.localColourTable ? static_cast<int>(padded) : 0);
    EXPECT_EQ(info.interlaced, options.interlaced);
    EXPECT_EQ(info.comment, options.comment);
    EXPECT_EQ(info.graphicControl, options.graphicControl || image.transparentIndex >= 0);
    EXPECT_EQ(info.delayCentiseconds, options.delayCentiseconds);
    EXPECT_EQ(info.disposalMethod, 0);
}

GifImage noise(int width, int height, int colours, unsigned seed)
{
    std::mt19937 random(seed);
    return makeImage(width, height, colours, [&](int, int) { return static_cast<int>(random() % colours); });
}

GifImage withTransparency(GifImage image, int index)
{
    image.transparentIndex = index;
    return image;
}

GifOptions options(bool interlaced, bool local, int delay = 0, std::string comment = {}, bool control = false)
{
    GifOptions result;
    result.interlaced = interlaced;
    result.localColourTable = local;
    result.delayCentiseconds = delay;
    result.comment = std::move(comment);
    result.graphicControl = control;
    return result;
}

INSTANTIATE_TEST_SUITE_P(Images, GifRoundTrip,
    testing::Values(RoundTripCase { "OnePixelOneColour", makeImage(1, 1, 1, [](int, int) { return 0; }), {} },
        RoundTripCase { "TwoColourChecker", makeImage(7, 5, 2, [](int x, int y) { return (x + y) % 2; }), {} },
        RoundTripCase { "FiveColoursInterlaced", makeImage(13, 11, 5, [](int x, int y) { return (x * y) % 5; }),
            options(true, false) },
        // Noise needs a code per pixel or two, so the table fills up and is cleared
        // several times, and codes reach 12 bits.
        RoundTripCase { "NoiseFillsTheCodeTable", noise(160, 120, 256, 1), {} },
        RoundTripCase { "NoiseInterlacedLocalTable", noise(37, 17, 100, 2), options(true, true) },
        // Long runs build long strings, which grow the code width without clearing.
        RoundTripCase { "LongRuns", makeImage(1000, 40, 3, [](int x, int y) { return (x / 300 + y / 20) % 3; }), {} },
        RoundTripCase { "TransparentWithDelayAndComment", withTransparency(noise(9, 9, 4, 3), 3),
            options(false, false, 10, std::string(300, 'c')) },
        RoundTripCase { "GraphicControlWithoutTransparency", noise(4, 4, 4, 4), options(false, true, 250, "x", true) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GifDecoder, ReadsAHandMadeStreamWhateverComesBeforeTheImage)
{
    // Each case puts blocks in front of the image; only a graphic control extension that
    // reaches the image sets its transparency.
    const Bytes graphicControl { 0x21, 0xF9, 0x04, 0x01, 0x0A, 0x00, 0x03, 0x00 };
    const Bytes comment { 0x21, 0xFE, 0x02, 'h', 'i', 0x01, '!', 0x00 };
    const Bytes application { 0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00,
        0x00, 0x00 };
    const Bytes plainText { 0x21, 0x01, 0x0C, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0, 0x01, 'A', 0x00 };
    const struct {
        std::vector<Bytes> blocks;
        int transparentIndex;
        std::string comment;
    } cases[] = {
        { {}, -1, "" },
        { { graphicControl }, 3, "" },
        { { comment, application, graphicControl }, 3, "hi!" },
        { { graphicControl, plainText }, -1, "" },
    };
    for (const auto& testCase : cases) {
        Bytes bytes = handMadeGif();
        for (auto block = testCase.blocks.rbegin(); block != testCase.blocks.rend(); ++block)
            bytes.insert(bytes.begin() + handImage, block->begin(), block->end());
        GifFileInfo info;
        const auto decoded = assets::decodeFirstFrame(bytes, &info);
        ASSERT_TRUE(decoded) << testCase.blocks.size() << " blocks";
        EXPECT_EQ(decoded->pixels, Bytes(10, 1));
        EXPECT_EQ(decoded->palette, (std::vector<std::uint32_t> { 0x000000, 0xFF0000, 0x00FF00, 0x0000FF }));
        EXPECT_EQ(decoded->transparentIndex, testCase.transparentIndex);
        EXPECT_EQ(info.comment, testCase.comment);
    }
}

TEST(GifEncoder, WidensTheEndCodeLikeTheDecoder)
{
    // 66 equal pixels take eleven codes for runs of 1 to 11 pixels: after the clear code,
    // three of 3 bits and eight of 4 bits, 44 bits in all. Reading the last of them, the
    // decoder defines code 15 and widens to 5 bits, so the end code (5) must have 5 bits.
    const Bytes bytes = assets::encodeGif(makeImage(66, 1, 2, [](int, int) { return 1; }));
    const std::size_t data = imageDescriptorOffset(2, false) + 10;
    ASSERT_EQ(bytes[data], 2); // minimum code size
    ASSERT_EQ(bytes[data + 1], 7); // one block of 49 bits
    const int endCode = (bytes[data + 2 + 5] >> 4) | (bytes[data + 2 + 6] & 0x01) << 4;
    EXPECT_EQ(endCode, 5);
    EXPECT_EQ(bytes[data + 2 + 7], 0); // the block terminator
}

TEST(GifDecoder, PutsInterlacedRowsInPassOrder)
{
    // The stored rows, in the order the four passes store them.
    const std::vector<std::vector<int>> orders {
        { 0 },
        { 0, 2, 1 },
        { 0, 4, 2, 6, 1, 3, 5, 7 },
        { 0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9 },
    };
    for (const auto& order : orders) {
        const int height = static_cast<int>(order.size());
        // Stored row k is filled with k; marking the file as interlaced afterwards must
        // move it to row order[k].
        Bytes bytes = assets::encodeGif(makeImage(3, height, 16, [](int, int y) { return y; }));
        bytes[imageDescriptorOffset(16, false) + 9] |= 0x40;
        const auto decoded = assets::decodeFirstFrame(bytes);
        ASSERT_TRUE(decoded);
        for (int stored = 0; stored < height; ++stored) {
            const auto row = static_cast<std::size_t>(order[static_cast<std::size_t>(stored)]) * 3;
            EXPECT_EQ(decoded->pixels[row], stored) << "height " << height;
            EXPECT_EQ(decoded->pixels[row + 2], stored) << "height " << height;
        }
    }
}

TEST(GifDecoder, PrefersTheLocalColourTable)
{
    const GifImage image = makeImage(4, 2, 3, [](int x, int) { return x % 3; });
    Bytes bytes = assets::encodeGif(image, options(false, true));
    // Add a global table of eight red entries that the image must not use.
    bytes[10] = 0x80 | 0x02;
    for (int i = 0; i < 8; ++i)
        bytes.insert(bytes.begin() + 13, { 0xFF, 0x00, 0x00 });
    GifFileInfo info;
    const auto decoded = assets::decodeFirstFrame(bytes, &info);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(info.globalPaletteSize, 8);
    EXPECT_EQ(info.localPaletteSize, 4);
    EXPECT_EQ(
        decoded->palette, (std::vector<std::uint32_t> { image.palette[0], image.palette[1], image.palette[2], 0 }));
    EXPECT_EQ(decoded->pixels, image.pixels);
}

TEST(GifDecoder, PlacesASmallerImageAtItsOffset)
{
    // A 2 x 2 image (1 2 / 3 1) on a 5 x 4 screen whose background index is 2.
    const struct {
        int left;
        int top;
        int transparentIndex;
        std::vector<std::string> rows;
    } cases[] = {
        { 2, 1, -1, { "22222", "22122", "22312", "22222" } },
        { 0, 0, 3, { "12333", "31333", "33333", "33333" } },
        // Only the top-left pixel of an image at the corner is on the screen.
        { 4, 3, 0, { "00000", "00000", "00000", "00001" } },
    };
    for (const auto& testCase : cases) {
        GifImage image = makeImage(2, 2, 4, [](int x, int y) { return y == 0 ? x + 1 : 3 - 2 * x; });
        image.transparentIndex = testCase.transparentIndex;
        Bytes bytes = assets::encodeGif(image);
        putWord(bytes, 6, 5);
        putWord(bytes, 8, 4);
        bytes[11] = 2;
        const std::size_t descriptor = imageDescriptorOffset(4, testCase.transparentIndex >= 0);
        putWord(bytes, descriptor + 1, testCase.left);
        putWord(bytes, descriptor + 3, testCase.top);

        const auto decoded = assets::decodeFirstFrame(bytes);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->width, 5);
        ASSERT_EQ(decoded->height, 4);
        std::vector<std::string> rows;
        for (int y = 0; y < 4; ++y) {
            rows.emplace_back();
            for (int x = 0; x < 5; ++x)
                rows.back() += static_cast<char>('0' + decoded->pixels[static_cast<std::size_t>(y * 5 + x)]);
        }
        EXPECT_EQ(rows, testCase.rows) << "offset " << testCase.left << "," << testCase.top;
    }
}

TEST(GifDecoder, RejectsMalformedFiles)
{
    const struct {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        { "unknown version", [](Bytes& b) { b[4] = '8'; } },
        { "trailer before any image", [](Bytes& b) { b[handImage] = 0x3B; } },
        { "unknown block", [](Bytes& b) { b[handImage] = 0x00; } },
        { "empty screen", [](Bytes& b) { b[6] = 0; } },
        { "screen too large to allocate", [](Bytes& b) { b[6] = b[7] = b[8] = b[9] = 0xFF; } },
        { "empty image", [](Bytes& b) { b[handImage + 5] = 0; } },
        { "code size 1", [](Bytes& b) { b[handData - 2] = 1; } },
        { "code size 12", [](Bytes& b) { b[handData - 2] = 12; } },
        { "no colour table",
            [](Bytes& b) {
                b[10] = 0x00;
                b.erase(b.begin() + 13, b.begin() + handImage);
            } },
        // Codes clear, 3, ... with only two colours in the table.
        { "pixel beyond the colour table",
            [](Bytes& b) {
                b[handData] = 0x9C;
                b[10] = 0x80;
                b.erase(b.begin() + 19, b.begin() + handImage);
            } },
        // Codes clear, 6: a string code where only a single pixel can follow a clear.
        { "string code after clear", [](Bytes& b) { b[handData] = 0xB4; } },
        // Codes clear, 1, 7, 7 for a 2-pixel image: code 6 is the next one to be defined,
        // 7 does not exist yet.
        { "code beyond the table",
            [](Bytes& b) {
                b[handData] = 0xCC;
                b[handImage + 5] = 2;
            } },
        // Codes clear, 1, end: one pixel instead of ten.
        { "end code too early", [](Bytes& b) { b[handData] = 0x4C; } },
        { "image taller than its data", [](Bytes& b) { b[handImage + 7] = 2; } },
        // Only the first data byte, which holds codes clear and 1, and no end code.
        { "data stops early",
            [](Bytes& b) {
                b[handData - 1] = 1;
                b.erase(b.begin() + handData + 1, b.begin() + handData + 3);
            } },
        { "data block past the end", [](Bytes& b) { b[handData - 1] = 0x40; } },
        { "short graphic control",
            [](Bytes& b) {
                b.insert(b.begin() + handImage, { 0x21, 0xF9, 0x02, 0x01, 0x00, 0x00 });
            } },
        { "unterminated extension",
            [](Bytes& b) {
                b.resize(handImage);
                b.insert(b.end(), { 0x21, 0xFE, 0x05, 'a' });
            } },
    };
    ASSERT_TRUE(assets::decodeFirstFrame(handMadeGif()));
    for (const auto& testCase : cases) {
        Bytes bytes = handMadeGif();
        testCase.damage(bytes);
        EXPECT_FALSE(assets::decodeFirstFrame(bytes)) << testCase.name;
    }
}

TEST(GifDecoder, RejectsEveryTruncationBeforeTheTrailer)
{
    GifImage image = noise(23, 9, 12, 5);
    image.transparentIndex = 2;
    const Bytes bytes = assets::encodeGif(image, options(true, true, 5, "comment"));
    // The trailer only ends the file; the image is complete without it.
    ASSERT_TRUE(assets::decodeFirstFrame(std::span(bytes).first(bytes.size() - 1)));
    for (std::size_t size = 0; size + 1 < bytes.size(); ++size)
        EXPECT_FALSE(assets::decodeFirstFrame(std::span(bytes).first(size))) << size << " bytes";
}

TEST(GifDecoder, ReturnsOnlyConsistentImagesForDamagedBytes)
{
    GifImage image = noise(40, 30, 16, 6);
    image.transparentIndex = 5;
    const Bytes original = assets::encodeGif(image, options(true, false, 0, "note"));
    std::mt19937 random(7);
    int decodedCount = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = original;
        for (int hits = 1 + static_cast<int>(random() % 4); hits > 0; --hits)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        const auto decoded = assets::decodeFirstFrame(bytes);
        if (!decoded)
            continue;
        ++decodedCount;
        ASSERT_EQ(decoded->pixels.size(), static_cast<std::size_t>(decoded->width * decoded->height));
        ASSERT_LT(decoded->transparentIndex, static_cast<int>(decoded->palette.size()));
        for (const auto index : decoded->pixels)
            ASSERT_LT(index, decoded->palette.size());
    }
    // Damage to the colours alone leaves a valid file, so some rounds must decode.
    EXPECT_GT(decodedCount, 0);
}

TEST(GifEncoder, RejectsInconsistentImages)
{
    const struct {
        const char* name;
        std::function<void(GifImage&, GifOptions&)> spoil;
    } cases[] = {
        { "no width", [](GifImage& i, GifOptions&) { i.width = 0; } },
        { "too high", [](GifImage& i, GifOptions&) { i.height = 65536; } },
        { "pixel count", [](GifImage& i, GifOptions&) { i.pixels.pop_back(); } },
        { "empty palette", [](GifImage& i, GifOptions&) { i.palette.clear(); } },
        { "palette of 257", [](GifImage& i, GifOptions&) { i.palette.resize(257); } },
        { "pixel beyond palette", [](GifImage& i, GifOptions&) { i.pixels[3] = 4; } },
        { "transparent beyond palette", [](GifImage& i, GifOptions&) { i.transparentIndex = 4; } },
        { "negative delay", [](GifImage&, GifOptions& o) { o.delayCentiseconds = -1; } },
    };
    for (const auto& testCase : cases) {
        GifImage image = makeImage(2, 2, 4, [](int x, int y) { return x + 2 * y; });
        GifOptions options;
        ASSERT_NO_THROW(assets::encodeGif(image, options));
        testCase.spoil(image, options);
        EXPECT_THROW(assets::encodeGif(image, options), std::invalid_argument) << testCase.name;
    }
}

} // namespace
