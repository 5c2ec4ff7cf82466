// make-assets OUTDIR: draws the program's pictures and writes them as arrow.cur, band.gif
// and globe.gif. The output depends on nothing but this source, so the checked-in copies
// under assets/ can be compared with a fresh run byte for byte.

#include "assets/Cursor.h"
#include "assets/Gif.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The arrow as it appears on screen: K black, I inverting, '.' transparent. Columns right
// of the picture are transparent.
constexpr std::array<std::string_view, 32> arrowRows {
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

assets::CursorImage makeArrow()
{
    constexpr int side = 32;
    assets::CursorImage arrow { side, side, 0, 1, std::vector(side * side, assets::CursorPixel::Transparent) };
    int black = 0;
    int inverting = 0;
    for (int y = 0; y < side; ++y) {
        const std::string_view row = arrowRows[static_cast<std::size_t>(y)];
        for (std::size_t x = 0; x < row.size(); ++x) {
            auto& pixel = arrow.pixels[static_cast<std::size_t>(y * side) + x];
            if (row[x] == 'K') {
                pixel = assets::CursorPixel::Black;
                ++black;
            } else if (row[x] == 'I') {
                pixel = assets::CursorPixel::Invert;
                ++inverting;
            }
        }
    }
    // The pointer has exactly this many pixels of each kind, so a slip while editing the
    // picture above stops the build of the pictures instead of shipping a damaged arrow.
    if (black != 78 || inverting != 171)
        throw std::logic_error("the arrow has " + std::to_string(black) + " black and " + std::to_string(inverting)
            + " inverting pixels instead of 78 and 171");
    return arrow;
}

// The band behind the top of the window: a light blue that steps to white over the first
// 90 columns. Each entry is the first column of a colour.
struct BandStep {
    int firstColumn;
    std::uint32_t colour;
};
constexpr std::array<BandStep, 13> bandSteps { {
    { 0, 0x9FCFFF },
    { 15, 0xA7D3FF },
    { 24, 0xAFD7FF },
    { 36, 0xB7DBFF },
    { 48, 0xBFDFFF },
    { 58, 0xC7E3FF },
    { 66, 0xCFE7FF },
    { 72, 0xD7EBFF },
    { 79, 0xDEEEFF },
    { 82, 0xE7F4FF },
    { 84, 0xEEF7FF },
    { 86, 0xF7FCFF },
    { 89, 0xFFFFFF },
} };

// In-between shades that replace single dither pixels at some steps, softening them.
struct BandShade {
    int column;
    int row;
    std::uint32_t colour;
};
constexpr std::array<BandShade, 6> bandShades { {
    { 35, 3, 0xB0D7FF },
    { 57, 3, 0xC0DFFF },
    { 71, 3, 0xD0E7FF },
    { 81, 3, 0xDEF0FF },
    { 82, 4, 0xE2EFFF },
    { 85, 3, 0xF1F7FF },
} };

assets::GifImage makeBand()
{
    constexpr int width = 1600;
    constexpr int height = 5;
    assets::GifImage band { width, height, {}, -1, std::vector<std::uint8_t>(width * height) };
    for (const auto& step : bandSteps)
        band.palette.push_back(step.colour);
    for (const auto& shade : bandShades)
        band.palette.push_back(shade.colour);
    const auto indexOf = [&](std::uint32_t colour) {
        return static_cast<std::uint8_t>(
            std::find(band.palette.begin(), band.palette.end(), colour) - band.palette.begin());
    };
    const auto set
        = [&](int x, int y, std::uint8_t index) { band.pixels[static_cast<std::size_t>(y * width + x)] = index; };

    for (std::size_t step = 0; step < bandSteps.size(); ++step) {
        const int end = step + 1 < bandSteps.size() ? bandSteps[step + 1].firstColumn : width;
        for (int x = bandSteps[step].firstColumn; x < end; ++x) {
            for (int y = 0; y < height; ++y)
                set(x, y, static_cast<std::uint8_t>(step));
        }
    }
    // Across each step the two columns next to it borrow pixels from each other: two from
    // the right colour on the left, one from the left colour on the right, so every column
    // keeps a majority of its own colour.
    for (std::size_t step = 1; step < bandSteps.size(); ++step) {
        const int first = bandSteps[step].firstColumn;
        set(first - 1, 1, static_cast<std::uint8_t>(step));
        set(first - 1, 3, static_cast<std::uint8_t>(step));
        set(first, 2, static_cast<std::uint8_t>(step - 1));
    }
    for (const auto& shade : bandShades)
        set(shade.column, shade.row, indexOf(shade.colour));
    return band;
}

struct Point {
    double x;
    double y;
};

// North and Central America from Alaska to Panama, with Hudson Bay, Florida, the Yucatan
// and Baja California, in the disc's pixel coordinates. The globe is seen from over the
// Pacific, so the continent lies on the right of the disc and covers about a sixth of it.
constexpr std::array<Point, 55> america { { { 35, 27 }, { 38, 23 }, { 43, 20 }, { 49, 18 }, { 55, 19 }, { 60, 17 },
    { 64, 17 }, { 66, 20 }, { 66, 25 }, { 68, 29 }, { 72, 29 }, { 74, 25 }, { 73, 21 }, { 75, 18 }, { 78, 16 },
    { 82, 18 }, { 85, 22 }, { 87, 27 }, { 84, 30 }, { 85, 33 }, { 81, 35 }, { 79, 39 }, { 77, 43 }, { 76, 46 },
    { 78, 51 }, { 77, 54 }, { 75, 50 }, { 72, 48 }, { 67, 48 }, { 64, 50 }, { 63, 55 }, { 65, 58 }, { 66, 55 },
    { 70, 56 }, { 69, 60 }, { 68, 62 }, { 71, 66 }, { 74, 69 }, { 73, 71 }, { 69, 68 }, { 65, 65 }, { 61, 62 },
    { 58, 58 }, { 55, 52 }, { 52, 46 }, { 53, 50 }, { 55, 54 }, { 54, 55 }, { 52, 51 }, { 50, 46 }, { 48, 40 },
    { 46, 35 }, { 44, 31 }, { 41, 30 }, { 38, 29 } } };

bool insidePolygon(std::span<const Point> polygon, double x, double y)
{
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

assets::GifImage makeGlobe()
{
    constexpr int side = 100;
    constexpr double centre = 50.0;
    constexpr double radius = 49.0;
    // Index 0 is transparent; then as many blues and greens as fit in 256 entries, each
    // running from dark (level 0) to full brightness.
    constexpr int levels = 127;
    constexpr int firstBlue = 1;
    constexpr int firstGreen = firstBlue + levels;
    assets::GifImage globe { side, side, { 0x000000 }, 0, std::vector<std::uint8_t>(side * side, 0) };
    for (int level = 0; level < levels; ++level)
        globe.palette.push_back(static_cast<std::uint32_t>(std::lround(0x30 + (0xFF - 0x30) * level / (levels - 1.0))));
    for (int level = 0; level < levels; ++level)
        globe.palette.push_back(globe.palette[static_cast<std::size_t>(firstBlue + level)] << 8);

    // The disc's leftmost and rightmost pixel columns get the darkest and brightest level.
    constexpr double leftColumn = 1.0;
    constexpr double rightColumn = 98.0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            // Squared distances of pixel centres are exact, so the outline cannot depend
            // on the maths library.
            if ((px - centre) * (px - centre) + (py - centre) * (py - centre) > radius * radius)
                continue;
            const double t = std::clamp((x - leftColumn) / (rightColumn - leftColumn), 0.0, 1.0);
            const int level = static_cast<int>(std::lround(t * (levels - 1)));
            const int first = insidePolygon(america, px, py) ? firstGreen : firstBlue;
            globe.pixels[static_cast<std::size_t>(y * side + x)] = static_cast<std::uint8_t>(first + level);
        }
    }
    return globe;
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-assets OUTDIR\n");
        return 2;
    }
    try {
        const std::filesystem::path directory(argv[1]);
        std::filesystem::create_directories(directory);
        writeFile(directory / "arrow.cur", assets::encodeCursor(makeArrow()));
        writeFile(directory / "band.gif", assets::encodeGif(makeBand()));
        assets::GifOptions globeOptions;
        globeOptions.delayCentiseconds = 10;
        writeFile(directory / "globe.gif", assets::encodeGif(makeGlobe(), globeOptions));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-assets: %s\n", error.what());
        return 1;
    }
    return 0;
}
