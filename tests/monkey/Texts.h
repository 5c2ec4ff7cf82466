#pragma once

// Random text for the monkey to type and paste: plain ASCII mixed with Thai,
// combining marks stacked on anything, control and formatting characters,
// characters outside the Basic Multilingual Plane and lone or reversed
// surrogate halves, which a QString holds but no valid UTF-16 has.

#include <QString>

#include <concepts>
#include <cstdint>
#include <random>

namespace monkey {

// The one source of randomness of a run, so that its seed replays it exactly.
// Plain modulo keeps the sequence the same on every standard library.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_engine(seed)
    {
    }

    // A number in [0, n), of n's type; n must be positive.
    template <std::integral T> T below(T n) { return static_cast<T>(m_engine() % static_cast<std::uint64_t>(n)); }
    // True in `percent` cases out of a hundred.
    bool percent(int percent) { return below(100) < percent; }

private:
    std::mt19937_64 m_engine;
};

// One keystroke's worth of text: a single character, or a surrogate pair for
// a character beyond U+FFFF.
QString randomCharacter(Random&);

// `length` UTF-16 code units of mixed text.
QString randomText(Random&, qsizetype length);

// A length for a paste: mostly short, sometimes a few thousand code units,
// now and then a whole mebibyte.
qsizetype randomPasteLength(Random&);

} // namespace monkey
