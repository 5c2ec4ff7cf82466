// make-icons: draws the Zumo Vellacor application icon (assets/Icon.h) and
// writes it as 16x16, 32x32 and 48x48 PNG files and one SVG file.
//
// Usage: make-icons OUTPUT-DIR
// (the checked-in copies live in packaging/icons).
//
// Every size is painted from the same list of filled rectangles, so the PNG
// files and the SVG file always agree, and nothing in the output depends on
// the time or the machine, so a second run reproduces the checked-in files
// byte for byte.

#include "assets/Icon.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// PNG encoding: the bare minimum a PNG reader needs. The image data is kept
// in zlib "stored" (uncompressed) blocks: at these sizes that costs a few
// kilobytes per file, and it keeps the encoder short enough to check by eye.

std::uint32_t crc32(std::string_view bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::string_view bytes)
{
    constexpr std::uint32_t mod = 65521;
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : bytes) {
        a = (a + byte) % mod;
        b = (b + a) % mod;
    }
    return (b << 16) | a;
}

void putBigEndian32(std::string& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

void putChunk(std::string& out, std::string_view type, std::string_view data)
{
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed += data;
    out += typed;
    putBigEndian32(out, crc32(typed));
}

std::string zlibStored(std::string_view raw)
{
    // Header: deflate with a 32 KiB window, no preset dictionary, fastest
    // level; 0x7801 is a multiple of 31 as the header check requires.
    std::string out { "\x78\x01", 2 };
    constexpr std::size_t maxBlock = 65535;
    std::size_t pos = 0;
    do {
        const std::size_t len = std::min(maxBlock, raw.size() - pos);
        const bool last = pos + len == raw.size();
        out.push_back(last ? 1 : 0); // BFINAL, and BTYPE 00 for stored
        out.push_back(static_cast<char>(len & 0xFF));
        out.push_back(static_cast<char>(len >> 8));
        out.push_back(static_cast<char>(~len & 0xFF));
        out.push_back(static_cast<char>((~len >> 8) & 0xFF));
        out.append(raw.substr(pos, len));
        pos += len;
    } while (pos < raw.size());
    putBigEndian32(out, adler32(raw));
    return out;
}

std::string encodePng(int size, const std::vector<assets::IconColour>& pixels)
{
    std::string out { "\x89PNG\r\n\x1a\n", 8 };

    std::string header;
    putBigEndian32(header, static_cast<std::uint32_t>(size));
    putBigEndian32(header, static_cast<std::uint32_t>(size));
    header += std::string { "\x08\x06\x00\x00\x00", 5 }; // 8-bit RGBA, no interlace
    putChunk(out, "IHDR", header);

    std::string raw;
    raw.reserve(static_cast<std::size_t>(size) * (1 + 4 * size));
    for (int y = 0; y < size; ++y) {
        raw.push_back(0); // filter type None for every row
        for (int x = 0; x < size; ++x) {
            const assets::IconColour& c = pixels[static_cast<std::size_t>(y) * size + x];
            raw.push_back(static_cast<char>(c.r));
            raw.push_back(static_cast<char>(c.g));
            raw.push_back(static_cast<char>(c.b));
            raw.push_back(static_cast<char>(c.a));
        }
    }
    putChunk(out, "IDAT", zlibStored(raw));
    putChunk(out, "IEND", "");
    return out;
}

std::string hex(const assets::IconColour& c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// The SVG uses the 48x48 layout as its own coordinate system, so it is the
// largest bitmap drawn as vectors; crispEdges keeps the one-unit lines sharp
// when a desktop renders it at a whole multiple of 48.
std::string encodeSvg()
{
    constexpr int iconSize = 48;
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(iconSize) + "\" height=\""
        + std::to_string(iconSize) + "\" viewBox=\"0 0 " + std::to_string(iconSize) + " " + std::to_string(iconSize)
        + "\" shape-rendering=\"crispEdges\">\n";
    out += "  <title>Zumo Vellacor</title>\n";
    for (const assets::IconRect& r : assets::iconLayout(iconSize)) {
        out += "  <rect x=\"" + std::to_string(r.x) + "\" y=\"" + std::to_string(r.y) + "\" width=\""
            + std::to_string(r.w) + "\" height=\"" + std::to_string(r.h) + "\" fill=\"" + hex(r.colour) + "\"/>\n";
    }
    out += "</svg>\n";
    return out;
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::cerr << "make-icons: cannot write " << path << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make-icons OUTPUT-DIR\n";
        return 2;
    }
    const std::filesystem::path dir { argv[1] };
    const std::string name = "zumo-vellacor";

    bool ok = true;
    for (const int size : assets::iconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        ok = writeFile(dir / folder / (name + ".png"), encodePng(size, assets::iconPixels(size))) && ok;
    }
    ok = writeFile(dir / "scalable" / (name + ".svg"), encodeSvg()) && ok;
    return ok ? 0 : 1;
}
