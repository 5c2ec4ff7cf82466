/*
 * Tests the embedded pictures by decoding each one and checking its layout. The arrow cursor is
 * compared pixel by pixel with a drawn map. The first frames of the band and globe GIFs are
 * checked for size, palette sizes and where their colours fall. Finally the asset generator is run
 * into a temporary directory, and its output, the checked-in files and the embedded copies must
 * agree byte for byte. Each decoder fills the info struct passed by pointer alongside the returned
 * picture, and the tests read header facts from that struct.
 */
#include "assets/Pictures.h"
#include "assets/Cursor.h"
#include "assets/Gif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Views the embedded unsigned char arrays as uint8_t spans over the same memory, so they can go to
// the decoders and to std::ranges::equal against file bytes.
std::span<const std::uint8_t> bytesOf(std::span<const unsigned char> picture)
{
    return { reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size() };
}

TEST(ArrowCursor, IsTheSystemArrow)
{
    // Columns 18 to 31 are transparent; K black, I inverting, '.' transparent.
    constexpr std::array<std::string_view, 32> rows {
        "..................",
        "K.................",
        "KK................",
        "KIK...............",
        "KIIK..............",
        "KIIIK.............",
        "KIIIIK............",
        "KIIIIIK...........",
        "KIIIIIIK..........",
        "KIIIIIIIK.........",
        "KIIIIIIIIK........",
        "KIIIIIIIIIK.......",
        "KIIIIIIIIIIK......",
        "KIIIIIIIIIIIK.....",
        "KIIIIIIIIIIIIK....",
        "KIIIIIIIIIIIIIK...",
        "KIIIIIIIIIIIIIIK..",
        "KIIIIIIIIIIIIIIIK.",
        "KIIIIIIIIKKKKKKKKK",
        "KIIIIKIIIK........",
        "KIIIK.KIIIK.......",
        "KIIK..KIIIK.......",
        "KIK....KIIIK......",
        "KK.....KIIIK......",
        "K.......KIIIK.....",
        "........KIIIK.....",
        ".........KIIIK....",
        ".........KIIIK....",
        "..........KIIIK...",
        "..........KIIIK...",
        "...........KKK....",
        "..................",
    };
    assets::CursorFileInfo info;
    // The info struct is filled during decoding, so its fields are only checked after the result
    // is known to be valid.
    const auto arrow = assets::decodeCursor(bytesOf(assets::arrowCursor), &info);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(info.bitCount, 4);
    EXPECT_EQ(info.paletteSize, 16);
    ASSERT_EQ(arrow->width, 32);
    ASSERT_EQ(arrow->height, 32);
    EXPECT_EQ(arrow->hotspotX, 0);
    // The hotspot is the arrow's tip, the first K in row 1 at column 0.
    EXPECT_EQ(arrow->hotspotY, 1);
    EXPECT_EQ(std::count(arrow->pixels.begin(), arrow->pixels.end(), assets::CursorPixel::Black), 78);
    EXPECT_EQ(std::count(arrow->pixels.begin(), arrow->pixels.end(), assets::CursorPixel::Invert), 171);
    // The 78 black and 171 inverting pixels make 249, so 1024 - 249 = 775 pixels must be
    // transparent.
    EXPECT_EQ(std::count(arrow->pixels.begin(), arrow->pixels.end(), assets::CursorPixel::Transparent), 32 * 32 - 249);
    for (int y = 0; y < 32; ++y) {
        std::string row;
        for (int x = 0; x < 32; ++x) {
            // Pixels are stored row by row, so pixel (x, y) sits at y * 32 + x.
            const auto pixel = arrow->pixels[static_cast<std::size_t>(y * 32 + x)];
            row += pixel == assets::CursorPixel::Black ? 'K' : pixel == assets::CursorPixel::Invert ? 'I' : '.';
        }
        // Each map row is 18 characters wide, and the 14 extra dots widen it to the decoded 32.
        EXPECT_EQ(row, std::string(rows[static_cast<std::size_t>(y)]) + std::string(14, '.')) << "row " << y;
    }
}

TEST(TopBand, StepsFromLightBlueToWhite)
{
    // First and last column of each colour, judged by the majority of the column.
    const struct {
        int first;
        int last;
        std::uint32_t colour;
    } columns[] = {
        { 0, 14, 0x9FCFFF },
        { 15, 23, 0xA7D3FF },
        { 24, 35, 0xAFD7FF },
        { 36, 47, 0xB7DBFF },
        { 48, 57, 0xBFDFFF },
        { 58, 65, 0xC7E3FF },
        { 66, 71, 0xCFE7FF },
        { 72, 78, 0xD7EBFF },
        { 79, 81, 0xDEEEFF },
        { 82, 83, 0xE7F4FF },
        { 84, 85, 0xEEF7FF },
        { 86, 88, 0xF7FCFF },
        { 89, 1599, 0xFFFFFF },
    };
    // These shades only appear as dithering between bands, so they may be seen but never win a
    // column.
    const std::set<std::uint32_t> ditherShades { 0xB0D7FF, 0xC0DFFF, 0xD0E7FF, 0xDEF0FF, 0xE2EFFF, 0xF1F7FF };

    assets::GifFileInfo info;
    const auto band = assets::decodeFirstFrame(bytesOf(assets::topBand), &info);
    ASSERT_TRUE(band);
    ASSERT_EQ(band->width, 1600);
    ASSERT_EQ(band->height, 5);
    EXPECT_EQ(info.globalPaletteSize, 32);
    EXPECT_EQ(info.localPaletteSize, 0);
    // -1 means the frame has no transparent colour, so every pixel is drawn.
    EXPECT_EQ(band->transparentIndex, -1);
    // Maps a pixel through the palette to its 0xRRGGBB colour.
    const auto colourAt
        = [&](int x, int y) { return band->palette[band->pixels[static_cast<std::size_t>(y * 1600 + x)]]; };

    std::set<std::uint32_t> seen;
    for (const auto& range : columns) {
        for (int x = range.first; x <= range.last; ++x) {
            std::map<std::uint32_t, int> counts;
            for (int y = 0; y < 5; ++y) {
                ++counts[colourAt(x, y)];
                seen.insert(colourAt(x, y));
            }
            // With five rows, a majority means at least 3 of them.
            EXPECT_GE(counts[range.colour], 3) << "column " << x;
        }
    }
    // Columns 0 to 10 must be solid start colour and 90 onward solid white, so dithering is
    // allowed only in columns 11 to 89.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x <= 10; ++x)
            EXPECT_EQ(colourAt(x, y), 0x9FCFFFu) << x << "," << y;
        for (int x = 90; x < 1600; ++x)
            ASSERT_EQ(colourAt(x, y), 0xFFFFFFu) << x << "," << y;
    }
    std::set<std::uint32_t> expected(ditherShades);
    for (const auto& range : columns)
        expected.insert(range.colour);
    // Every column was visited, so the band may use exactly the 13 band colours and the 6 dither
    // shades, and no others.
    EXPECT_EQ(seen, expected);
}

TEST(Globe, ShowsAmericaOnAShadedOcean)
{
    assets::GifFileInfo info;
    const auto globe = assets::decodeFirstFrame(bytesOf(assets::globe), &info);
    ASSERT_TRUE(globe);
    ASSERT_EQ(globe->width, 100);
    ASSERT_EQ(globe->height, 100);
    EXPECT_EQ(info.globalPaletteSize, 256);
    EXPECT_EQ(info.localPaletteSize, 0);
    EXPECT_TRUE(info.graphicControl);
    EXPECT_EQ(info.delayCentiseconds, 10);
    EXPECT_EQ(info.disposalMethod, 0);
    // Index 0 is the transparent colour, which fills the corners outside the disc.
    ASSERT_EQ(globe->transparentIndex, 0);

    const auto indexAt = [&](int x, int y) { return globe->pixels[static_cast<std::size_t>(y * 100 + x)]; };
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 99, 0 }, { 0, 99 }, { 99, 99 } })
        EXPECT_EQ(indexAt(x, y), 0) << x << "," << y;
    EXPECT_NE(indexAt(50, 50), 0);

    // The disc is about 98 pixels across: everything within 47.5 pixels of the centre is
    // drawn and everything beyond 50 is transparent, leaving the rounding of the edge free.
    int disc = 0;
    int land = 0;
    std::array<std::int64_t, 2> oceanBlue {};
    std::array<int, 2> oceanCount {};
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Distance from the pixel's centre to the image centre; pixel (0, 0) gives hypot(49.5,
            // 49.5) ≈ 70, which is beyond 50 and so must be transparent.
            const double distance = std::hypot(x + 0.5 - 50, y + 0.5 - 50);
            if (distance <= 47.5) {
                ASSERT_NE(indexAt(x, y), 0) << x << "," << y;
            } else if (distance > 50) {
                ASSERT_EQ(indexAt(x, y), 0) << x << "," << y;
            }
            if (indexAt(x, y) == 0)
                continue;
            ++disc;
            const std::uint32_t rgb = globe->palette[indexAt(x, y)];
            const std::uint32_t red = rgb >> 16;
            const std::uint32_t green = rgb >> 8 & 0xFF;
            const std::uint32_t blue = rgb & 0xFF;
            // Every drawn pixel must be pure blue (ocean) or pure green (land), with that channel
            // at least 0x30.
            const bool ocean = red == 0 && green == 0 && blue >= 0x30;
            const bool ground = red == 0 && blue == 0 && green >= 0x30;
            ASSERT_TRUE(ocean || ground) << std::hex << rgb << " at " << std::dec << x << "," << y;
            land += ground;
            // Ocean brightness is sampled only in the left 30 and right 30 columns; the index [x
            // >= 70] selects the right side.
            if (ocean && (x < 30 || x >= 70)) {
                oceanBlue[x >= 70] += blue;
                ++oceanCount[x >= 70];
            }
        }
    }
    const double landShare = static_cast<double>(land) / disc;
    EXPECT_GT(landShare, 0.10);
    EXPECT_LT(landShare, 0.20);
    ASSERT_GT(oceanCount[0], 0);
    ASSERT_GT(oceanCount[1], 0);
    // The mean blue on the right must exceed the mean on the left by more than 0x40, so the
    // shading brightens toward the right; the means use integer division.
    EXPECT_LT(oceanBlue[0] / oceanCount[0] + 0x40, oceanBlue[1] / oceanCount[1]);
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector, which the
// caller catches with its emptiness check.
Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

TEST(MakeAssets, ReproducesTheCheckedInPictures)
{
    // A random suffix keeps concurrent test runs from sharing a directory.
    const auto directory
        = std::filesystem::temp_directory_path() / ("zv-make-assets-" + std::to_string(std::random_device()()));
    // Both paths are quoted so that spaces survive the shell; ZV_MAKE_ASSETS and ZV_ASSETS_DIR are
    // supplied as macros by the build.
    const std::string command = std::string("\"") + ZV_MAKE_ASSETS + "\" \"" + directory.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const struct {
        const char* file;
        std::span<const unsigned char> embedded;
    } pictures[] = {
        { "arrow.cur", assets::arrowCursor },
        { "band.gif", assets::topBand },
        { "globe.gif", assets::globe },
    };
    for (const auto& picture : pictures) {
        const Bytes generated = readFile(directory / picture.file);
        const Bytes checkedIn = readFile(std::filesystem::path(ZV_ASSETS_DIR) / picture.file);
        EXPECT_FALSE(generated.empty()) << picture.file;
        // The two comparisons are separate so a failure says which copy is stale: the checked-in
        // file against the generator, or the embedded array against the checked-in file.
        EXPECT_EQ(generated, checkedIn) << picture.file << " differs from the generator's output; run make-assets";
        EXPECT_TRUE(std::ranges::equal(bytesOf(picture.embedded), checkedIn))
            << picture.file << " differs from the embedded copy; configure again";
    }
    std::filesystem::remove_all(directory);
}

} // namespace
