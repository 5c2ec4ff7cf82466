#include "Texts.h"

#include <array>

namespace monkey {

namespace {

    struct Range {
        char32_t first;
        char32_t last;
    };

    constexpr std::array ascii { Range { 0x20, 0x7E } };
    constexpr std::array thai { Range { 0x0E01, 0x0E3A }, Range { 0x0E3F, 0x0E5B } };
    // Marks that attach to the character before them, Thai vowel and tone
    // marks among them, so that they pile up on whatever precedes.
    constexpr std::array combining {
        Range { 0x0300, 0x036F },
        Range { 0x0E31, 0x0E31 },
        Range { 0x0E34, 0x0E3A },
        Range { 0x0E47, 0x0E4E },
        Range { 0x20D0, 0x20F0 },
    };
    // C0 and C1 controls including NUL, bidirectional overrides and
    // isolates, zero-width characters, line and paragraph separators, the
    // byte order mark and the noncharacters at the end of the plane.
    constexpr std::array control {
        Range { 0x0000, 0x001F },
        Range { 0x007F, 0x009F },
        Range { 0x200B, 0x200F },
        Range { 0x2028, 0x202E },
        Range { 0x2066, 0x2069 },
        Range { 0xFEFF, 0xFEFF },
        Range { 0xFFFD, 0xFFFF },
    };
    constexpr std::array surrogate { Range { 0xD800, 0xDFFF } };
    constexpr std::array astral { Range { 0x1F300, 0x1F64F }, Range { 0x10FFFD, 0x10FFFF } };

    template <std::size_t N> char32_t pick(Random& random, const std::array<Range, N>& ranges)
    {
        const Range& r = ranges[random.below(N)];
        return r.first + static_cast<char32_t>(random.below(static_cast<std::uint64_t>(r.last - r.first + 1)));
    }

    void append(QString& text, char32_t c)
    {
        if (c > 0xFFFF) {
            text.append(QChar::highSurrogate(c));
            text.append(QChar::lowSurrogate(c));
        } else {
            text.append(QChar(static_cast<char16_t>(c)));
        }
    }

    void appendRandom(Random& random, QString& text)
    {
        const int roll = random.below(100);
        if (roll < 30)
            append(text, pick(random, ascii));
        else if (roll < 60)
            append(text, pick(random, thai));
        else if (roll < 75)
            append(text, pick(random, combining));
        else if (roll < 85)
            append(text, pick(random, control));
        else if (roll < 90)
            append(text, pick(random, surrogate)); // a lone half
        else if (roll < 93) {
            // Halves in the wrong order.
            const char32_t c = pick(random, astral);
            text.append(QChar::lowSurrogate(c));
            text.append(QChar::highSurrogate(c));
        } else
            append(text, pick(random, astral));
    }

} // namespace

QString randomCharacter(Random& random)
{
    QString text;
    appendRandom(random, text);
    return text;
}

QString randomText(Random& random, qsizetype length)
{
    QString text;
    text.reserve(length + 1);
    while (text.size() < length)
        appendRandom(random, text);
    // A pair can overshoot by one unit; cutting it leaves a lone half, which
    // is just as welcome.
    text.truncate(length);
    return text;
}

qsizetype randomPasteLength(Random& random)
{
    // A line edit keeps at most 32767 units; pasting beyond that costs Qt
    // most of a second under the sanitizers, so the mebibyte stays rare.
    const int roll = random.below(1000);
    if (roll < 700)
        return 1 + random.below(64);
    if (roll < 950)
        return 65 + random.below(1984);
    if (roll < 995)
        return 2049 + random.below(14336);
    return qsizetype { 1 } << 20;
}

} // namespace monkey
