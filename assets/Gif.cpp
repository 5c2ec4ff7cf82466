#include "assets/Gif.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace assets {

namespace {

    // LZW codes are at most 12 bits wide, so a code table never holds more than 4096 strings.
    constexpr int maxCodes = 4096;
    constexpr int maxCodeSize = 12;
    // A hostile header can claim a 65535 x 65535 screen; refusing anything above 32 mebipixels
    // keeps the decoder from allocating gigabytes for a file of a few bytes.
    constexpr std::size_t maxPixels = std::size_t { 1 } << 25;

    // The order in which the rows of an image are stored: top to bottom, or in the four
    // interlace passes (every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd
    // from 1).
    std::vector<int> storedRowOrder(int height, bool interlaced)
    {
        std::vector<int> rows;
        rows.reserve(static_cast<std::size_t>(height));
        if (!interlaced) {
            for (int y = 0; y < height; ++y)
                rows.push_back(y);
            return rows;
        }
        constexpr std::array<std::pair<int, int>, 4> passes { { { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } } };
        for (const auto& [start, step] : passes) {
            for (int y = start; y < height; y += step)
                rows.push_back(y);
        }
        return rows;
    }

    int paletteBits(std::size_t entries)
    {
        int bits = 1;
        while ((std::size_t { 1 } << bits) < entries)
            ++bits;
        return bits;
    }

    void putWord(std::vector<std::uint8_t>& out, int value)
    {
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }

    void putPalette(std::vector<std::uint8_t>& out, const std::vector<std::uint32_t>& palette, int bits)
    {
        for (int i = 0; i < (1 << bits); ++i) {
            const std::uint32_t rgb = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : 0;
            out.push_back(static_cast<std::uint8_t>(rgb >> 16));
            out.push_back(static_cast<std::uint8_t>(rgb >> 8));
            out.push_back(static_cast<std::uint8_t>(rgb));
        }
    }

    // Splits data into sub-blocks of at most 255 bytes and ends them with an empty block.
    void putSubBlocks(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data)
    {
        while (!data.empty()) {
            const std::size_t length = std::min<std::size_t>(data.size(), 255);
            out.push_back(static_cast<std::uint8_t>(length));
            out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
            data = data.subspan(length);
        }
        out.push_back(0);
    }

    class BitWriter {
    public:
        void put(int code, int width)
        {
            m_buffer |= static_cast<std::uint32_t>(code) << m_count;
            m_count += width;
            while (m_count >= 8) {
                m_bytes.push_back(static_cast<std::uint8_t>(m_buffer & 0xFF));
                m_buffer >>= 8;
                m_count -= 8;
            }
        }
        std::vector<std::uint8_t> finish()
        {
            if (m_count > 0)
                m_bytes.push_back(static_cast<std::uint8_t>(m_buffer & 0xFF));
            return std::move(m_bytes);
        }

    private:
        std::vector<std::uint8_t> m_bytes;
        std::uint32_t m_buffer = 0;
        int m_count = 0;
    };

    // Compresses indexes into a GIF LZW stream. The code width follows the decoder, which
    // learns a new string one code later than the encoder: after the encoder has assigned
    // code 2^n, the decoder is about to assign 2^n - 1 and then reads n + 1 bits. When all
    // 4096 codes are taken, a clear code restarts the table.
    std::vector<std::uint8_t> compressLzw(std::span<const std::uint8_t> pixels, int minCodeSize)
    {
        const int clearCode = 1 << minCodeSize;
        const int endCode = clearCode + 1;
        std::unordered_map<std::uint32_t, int> table;
        int codeSize = minCodeSize + 1;
        int nextCode = endCode + 1;
        BitWriter out;
        out.put(clearCode, codeSize);
        int prefix = pixels.front();
        for (const std::uint8_t pixel : pixels.subspan(1)) {
            const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | pixel;
            if (const auto found = table.find(key); found != table.end()) {
                prefix = found->second;
                continue;
            }
            out.put(prefix, codeSize);
            if (nextCode < maxCodes) {
                table.emplace(key, nextCode++);
                if (nextCode > (1 << codeSize) && codeSize < maxCodeSize)
                    ++codeSize;
            } else {
                out.put(clearCode, codeSize);
                table.clear();
                codeSize = minCodeSize + 1;
                nextCode = endCode + 1;
            }
            prefix = pixel;
        }
        out.put(prefix, codeSize);
        // The decoder assigns one more code on reading the last string, which can widen the
        // end code.
        if (nextCode == (1 << codeSize) && codeSize < maxCodeSize)
            ++codeSize;
        out.put(endCode, codeSize);
        return out.finish();
    }

    // Reads little-endian fields. Reading past the end yields zeros and marks the reader as
    // failed, so the parser can check once per block instead of after every field.
    class Reader {
    public:
        explicit Reader(std::span<const std::uint8_t> bytes)
            : m_bytes(bytes)
        {
        }

        bool failed() const { return m_failed; }

        int byte()
        {
            if (m_pos >= m_bytes.size()) {
                m_failed = true;
                return 0;
            }
            return m_bytes[m_pos++];
        }

        int word()
        {
            const int low = byte();
            return low | byte() << 8;
        }

        std::span<const std::uint8_t> take(std::size_t count)
        {
            if (m_bytes.size() - m_pos < count) {
                m_failed = true;
                m_pos = m_bytes.size();
                return {};
            }
            const auto part = m_bytes.subspan(m_pos, count);
            m_pos += count;
            return part;
        }

        // Reads data sub-blocks up to the empty block that ends them. Each pass consumes at
        // least one byte, so a damaged chain stops at the end of the input.
        std::vector<std::uint8_t> subBlocks()
        {
            std::vector<std::uint8_t> data;
            while (!m_failed) {
                const int length = byte();
                if (length == 0)
                    break;
                const auto part = take(static_cast<std::size_t>(length));
                data.insert(data.end(), part.begin(), part.end());
            }
            return data;
        }

        std::vector<std::uint32_t> palette(int entries)
        {
            const auto raw = take(static_cast<std::size_t>(entries) * 3);
            std::vector<std::uint32_t> colours;
            for (std::size_t i = 0; i + 2 < raw.size(); i += 3)
                colours.push_back(std::uint32_t { raw[i] } << 16 | std::uint32_t { raw[i + 1] } << 8 | raw[i + 2]);
            return colours;
        }

    private:
        std::span<const std::uint8_t> m_bytes;
        std::size_t m_pos = 0;
        bool m_failed = false;
    };

    // Expands a GIF LZW stream into exactly out.size() indexes; pixels beyond that are
    // dropped. Returns false when the stream holds an impossible code or ends too early.
    bool expandLzw(std::span<const std::uint8_t> data, int minCodeSize, std::vector<std::uint8_t>& out)
    {
        const int clearCode = 1 << minCodeSize;
        const int endCode = clearCode + 1;
        // Each string is its prefix string plus one last index; its first index and length
        // are kept so a new string can be formed and written without walking the chain twice.
        std::array<std::uint16_t, maxCodes> prefix {};
        std::array<std::uint8_t, maxCodes> last {};
        std::array<std::uint8_t, maxCodes> first {};
        std::array<std::uint16_t, maxCodes> length {};
        for (int code = 0; code < clearCode; ++code) {
            last[code] = first[code] = static_cast<std::uint8_t>(code);
            length[code] = 1;
        }

        int codeSize = minCodeSize + 1;
        int nextCode = endCode + 1;
        int previous = -1;
        std::uint32_t bits = 0;
        int bitCount = 0;
        std::size_t pos = 0;
        std::size_t written = 0;
        while (written < out.size()) {
            while (bitCount < codeSize) {
                if (pos == data.size())
                    return false;
                bits |= static_cast<std::uint32_t>(data[pos++]) << bitCount;
                bitCount += 8;
            }
            const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
            bits >>= codeSize;
            bitCount -= codeSize;

            if (code == clearCode) {
                codeSize = minCodeSize + 1;
                nextCode = endCode + 1;
                previous = -1;
                continue;
            }
            if (code == endCode || code > nextCode || (previous < 0 && code > clearCode))
                return false;
            if (previous >= 0 && nextCode < maxCodes) {
                // The new string is the previous one plus the first index of this one; when
                // this code is the one being defined, that first index is the previous one's.
                prefix[nextCode] = static_cast<std::uint16_t>(previous);
                last[nextCode] = code < nextCode ? first[code] : first[previous];
                first[nextCode] = first[previous];
                length[nextCode] = static_cast<std::uint16_t>(length[previous] + 1);
                ++nextCode;
                if (nextCode == (1 << codeSize) && codeSize < maxCodeSize)
                    ++codeSize;
            }
            int chain = code;
            for (int i = length[code] - 1; i >= 0; --i) {
                if (written + static_cast<std::size_t>(i) < out.size())
                    out[written + static_cast<std::size_t>(i)] = last[chain];
                chain = prefix[chain];
            }
            written = std::min(out.size(), written + length[code]);
            previous = code;
        }
        return true;
    }

} // namespace

std::vector<std::uint8_t> encodeGif(const GifImage& image, const GifOptions& options)
{
    const auto paletteSize = image.palette.size();
    if (image.width < 1 || image.width > 0xFFFF || image.height < 1 || image.height > 0xFFFF)
        throw std::invalid_argument("GIF size must be within 1..65535");
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        throw std::invalid_argument("GIF pixel count differs from width * height");
    if (paletteSize == 0 || paletteSize > 256)
        throw std::invalid_argument("GIF palette must have 1..256 entries");
    if (image.transparentIndex < -1 || image.transparentIndex >= static_cast<int>(paletteSize))
        throw std::invalid_argument("GIF transparent index is outside the palette");
    if (options.delayCentiseconds < 0 || options.delayCentiseconds > 0xFFFF)
        throw std::invalid_argument("GIF delay must be within 0..65535");
    if (std::any_of(image.pixels.begin(), image.pixels.end(), [&](auto index) { return index >= paletteSize; }))
        throw std::invalid_argument("GIF pixel index is outside the palette");

    const int bits = paletteBits(paletteSize);
    // The palette is stored at 8 bits per primary, which the colour resolution field says.
    constexpr int colourResolution = 7 << 4;
    const int tableFlags = 0x80 | (bits - 1);

    std::vector<std::uint8_t> out;
    for (const char c : std::string_view("GIF89a"))
        out.push_back(static_cast<std::uint8_t>(c));
    putWord(out, image.width);
    putWord(out, image.height);
    out.push_back(static_cast<std::uint8_t>(colourResolution | (options.localColourTable ? 0 : tableFlags)));
    out.push_back(0); // background colour index
    out.push_back(0); // pixels are square
    if (!options.localColourTable)
        putPalette(out, image.palette, bits);

    if (!options.comment.empty()) {
        out.insert(out.end(), { 0x21, 0xFE });
        putSubBlocks(out, { reinterpret_cast<const std::uint8_t*>(options.comment.data()), options.comment.size() });
    }
    if (options.graphicControl || image.transparentIndex >= 0) {
        out.insert(out.end(), { 0x21, 0xF9, 0x04 });
        out.push_back(image.transparentIndex >= 0 ? 0x01 : 0x00); // no disposal, transparency flag
        putWord(out, options.delayCentiseconds);
        out.push_back(static_cast<std::uint8_t>(std::max(image.transparentIndex, 0)));
        out.push_back(0);
    }

    out.push_back(0x2C);
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, image.width);
    putWord(out, image.height);
    out.push_back(
        static_cast<std::uint8_t>((options.interlaced ? 0x40 : 0) | (options.localColourTable ? tableFlags : 0)));
    if (options.localColourTable)
        putPalette(out, image.palette, bits);

    std::vector<std::uint8_t> stored;
    stored.reserve(image.pixels.size());
    const auto width = static_cast<std::size_t>(image.width);
    for (const int y : storedRowOrder(image.height, options.interlaced)) {
        const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width);
        stored.insert(stored.end(), row, row + static_cast<std::ptrdiff_t>(width));
    }
    // Code size 1 is not allowed, so two-colour images use 2.
    const int minCodeSize = std::max(2, bits);
    out.push_back(static_cast<std::uint8_t>(minCodeSize));
    putSubBlocks(out, compressLzw(stored, minCodeSize));
    out.push_back(0x3B);
    return out;
}

std::optional<GifImage> decodeFirstFrame(std::span<const std::uint8_t> bytes, GifFileInfo* info)
{
    Reader in(bytes);
    const auto signature = in.take(6);
    const std::string_view text(reinterpret_cast<const char*>(signature.data()), signature.size());
    if (text != "GIF87a" && text != "GIF89a")
        return std::nullopt;

    GifFileInfo found;
    const int screenWidth = in.word();
    const int screenHeight = in.word();
    const int screenFlags = in.byte();
    const int background = in.byte();
    in.byte(); // pixel proportions, which the program ignores
    std::vector<std::uint32_t> globalPalette;
    if (screenFlags & 0x80) {
        globalPalette = in.palette(2 << (screenFlags & 7));
        found.globalPaletteSize = static_cast<int>(globalPalette.size());
    }

    int transparent = -1;
    for (;;) {
        const int introducer = in.byte();
        if (in.failed())
            return std::nullopt;
        if (introducer == 0x2C)
            break;
        // The trailer, or anything else, before an image means there is nothing to show.
        if (introducer != 0x21)
            return std::nullopt;
        const int label = in.byte();
        const auto data = in.subBlocks();
        if (label == 0xF9) {
            if (data.size() < 4)
                return std::nullopt;
            found.graphicControl = true;
            found.disposalMethod = (data[0] >> 2) & 7;
            found.delayCentiseconds = data[1] | data[2] << 8;
            transparent = (data[0] & 1) ? data[3] : -1;
        } else if (label == 0xFE) {
            found.comment.append(data.begin(), data.end());
        } else if (label == 0x01) {
            // A plain text block is itself a graphic, so it used up the graphic control
            // extension in front of it.
            found.graphicControl = false;
            found.delayCentiseconds = found.disposalMethod = 0;
            transparent = -1;
        }
    }

    const int left = in.word();
    const int top = in.word();
    const int frameWidth = in.word();
    const int frameHeight = in.word();
    const int frameFlags = in.byte();
    std::vector<std::uint32_t> palette = globalPalette;
    if (frameFlags & 0x80) {
        palette = in.palette(2 << (frameFlags & 7));
        found.localPaletteSize = static_cast<int>(palette.size());
    }
    found.interlaced = (frameFlags & 0x40) != 0;
    const int minCodeSize = in.byte();
    const auto data = in.subBlocks();
    const auto screenPixels = static_cast<std::size_t>(screenWidth) * static_cast<std::size_t>(screenHeight);
    const auto framePixels = static_cast<std::size_t>(frameWidth) * static_cast<std::size_t>(frameHeight);
    if (in.failed() || palette.empty() || minCodeSize < 2 || minCodeSize > 8 || screenPixels == 0 || framePixels == 0
        || screenPixels > maxPixels || framePixels > maxPixels)
        return std::nullopt;

    std::vector<std::uint8_t> frame(framePixels);
    if (!expandLzw(data, minCodeSize, frame))
        return std::nullopt;
    const auto paletteSize = palette.size();
    if (std::any_of(frame.begin(), frame.end(), [&](auto index) { return index >= paletteSize; }))
        return std::nullopt;
    // An index past the table cannot match any pixel, so it means no transparency.
    if (transparent >= static_cast<int>(paletteSize))
        transparent = -1;

    GifImage image;
    image.width = screenWidth;
    image.height = screenHeight;
    image.transparentIndex = transparent;
    const int fill = transparent >= 0 ? transparent : (background < static_cast<int>(paletteSize) ? background : 0);
    image.pixels.assign(screenPixels, static_cast<std::uint8_t>(fill));
    const auto rows = storedRowOrder(frameHeight, found.interlaced);
    for (std::size_t stored = 0; stored < rows.size(); ++stored) {
        const int y = top + rows[stored];
        if (y >= screenHeight)
            continue;
        for (int x = 0; x < frameWidth && left + x < screenWidth; ++x) {
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(screenWidth)
                + static_cast<std::size_t>(left + x)]
                = frame[stored * static_cast<std::size_t>(frameWidth) + static_cast<std::size_t>(x)];
        }
    }
    image.palette = std::move(palette);
    if (info)
        *info = std::move(found);
    return image;
}

} // namespace assets
