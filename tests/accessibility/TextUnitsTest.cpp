// Where the units a screen reader asks for lie in a text box's text: a table
// of (text, offset, boundary) and the unit at, before and after the offset,
// over offsets from below the text to past its end.

#include "accessibility/TextUnits.h"

#include <gtest/gtest.h>

#include <ostream>

namespace runtime {

void PrintTo(const TextRange& r, std::ostream* os) { *os << "[" << r.start << ", " << r.end << ")"; }

} // namespace runtime

namespace {

using runtime::TextRange;

struct Units {
    const char16_t* text;
    int offset;
    QAccessible::TextBoundaryType boundary;
    TextRange at;
    TextRange before;
    TextRange after;
};

const char* boundaryName(QAccessible::TextBoundaryType b)
{
    switch (b) {
    case QAccessible::CharBoundary:
        return "Char";
    case QAccessible::WordBoundary:
        return "Word";
    case QAccessible::SentenceBoundary:
        return "Sentence";
    case QAccessible::ParagraphBoundary:
        return "Paragraph";
    case QAccessible::LineBoundary:
        return "Line";
    case QAccessible::NoBoundary:
        return "None";
    }
    return "other";
}

void PrintTo(const Units& u, std::ostream* os)
{
    *os << QString::fromUtf16(u.text).toStdString() << " at " << u.offset << " by " << boundaryName(u.boundary);
}

class TextUnits : public testing::TestWithParam<Units> { };

TEST_P(TextUnits, AnswerEveryOffsetWithTheUnitOrAnEmptyOneAtTheNearerEnd)
{
    const Units& u = GetParam();
    const QString text = QString::fromUtf16(u.text);
    EXPECT_EQ(runtime::unitAt(text, u.offset, u.boundary), u.at) << "at";
    EXPECT_EQ(runtime::unitBefore(text, u.offset, u.boundary), u.before) << "before";
    EXPECT_EQ(runtime::unitAfter(text, u.offset, u.boundary), u.after) << "after";
}

constexpr auto character = QAccessible::CharBoundary;
constexpr auto word = QAccessible::WordBoundary;
constexpr auto sentence = QAccessible::SentenceBoundary;
constexpr auto line = QAccessible::LineBoundary;
constexpr auto paragraph = QAccessible::ParagraphBoundary;

INSTANTIATE_TEST_SUITE_P(TextBoxTexts, TextUnits,
    testing::Values(
        // "Iron": the word at its end is where the toolkit's own search never
        // returns; below and past the text the unit is empty.
        Units { u"Iron", 4, word, { 4, 4 }, { 0, 4 }, { 4, 4 } },
        Units { u"Iron", 5, word, { 4, 4 }, { 4, 4 }, { 4, 4 } },
        Units { u"Iron", -1, word, { 0, 0 }, { 0, 0 }, { 0, 0 } },
        Units { u"Iron", 0, word, { 0, 4 }, { 0, 0 }, { 4, 4 } },
        Units { u"Iron", 3, word, { 0, 4 }, { 0, 0 }, { 4, 4 } },
        Units { u"Iron", 0, character, { 0, 1 }, { 0, 0 }, { 1, 2 } },
        Units { u"Iron", 3, character, { 3, 4 }, { 2, 3 }, { 4, 4 } },
        Units { u"Iron", 4, character, { 4, 4 }, { 3, 4 }, { 4, 4 } },
        Units { u"Iron", -1, character, { 0, 0 }, { 0, 0 }, { 0, 0 } },
        Units { u"Iron", 2, line, { 0, 4 }, { 0, 0 }, { 4, 4 } },
        // The line and paragraph are the whole text also where a filled
        // box's caret stands, after the last character.
        Units { u"Iron", 4, line, { 0, 4 }, { 0, 0 }, { 4, 4 } },
        Units { u"Iron", 1, paragraph, { 0, 4 }, { 0, 0 }, { 4, 4 } },
        Units { u"Iron", 4, paragraph, { 0, 4 }, { 0, 0 }, { 4, 4 } },
        Units { u"Iron", 5, line, { 4, 4 }, { 4, 4 }, { 4, 4 } }, Units { u"", 0, line, { 0, 0 }, { 0, 0 }, { 0, 0 } },
        // A word runs to the start of the next one, its spaces included.
        Units { u"1535 C", 2, word, { 0, 5 }, { 0, 0 }, { 5, 6 } },
        Units { u"1535 C", 4, word, { 0, 5 }, { 0, 0 }, { 5, 6 } },
        Units { u"1535 C", 5, word, { 5, 6 }, { 0, 5 }, { 6, 6 } },
        Units { u"1535 C", 6, word, { 6, 6 }, { 5, 6 }, { 6, 6 } },
        Units { u"Sublimes at 613", 9, word, { 9, 12 }, { 0, 9 }, { 12, 15 } },
        // A number with its decimal point is one word.
        Units { u"55.847", 3, word, { 0, 6 }, { 0, 0 }, { 6, 6 } },
        // Sentences.
        Units { u"Iron. Hard metal.", 2, sentence, { 0, 6 }, { 0, 0 }, { 6, 17 } },
        Units { u"Iron. Hard metal.", 8, sentence, { 6, 17 }, { 0, 6 }, { 17, 17 } },
        Units { u"Iron. Hard metal.", 17, sentence, { 17, 17 }, { 6, 17 }, { 17, 17 } },
        // An empty box has nothing anywhere.
        Units { u"", 0, word, { 0, 0 }, { 0, 0 }, { 0, 0 } }, Units { u"", 1, character, { 0, 0 }, { 0, 0 }, { 0, 0 } },
        Units { u"", -1, sentence, { 0, 0 }, { 0, 0 }, { 0, 0 } },
        // A Thai letter with its vowel and tone marks is one character, and
        // a letter outside the basic plane is not split in two.
        Units { u"\u0E0A\u0E37\u0E48\u0E2D", 0, character, { 0, 3 }, { 0, 0 }, { 3, 4 } },
        Units { u"\u0E0A\u0E37\u0E48\u0E2D", 2, character, { 0, 3 }, { 0, 0 }, { 3, 4 } },
        Units { u"a\U0001D400b", 1, character, { 1, 3 }, { 0, 1 }, { 3, 4 } },
        Units { u"a\U0001D400b", 2, character, { 1, 3 }, { 0, 1 }, { 3, 4 } }),
    [](const testing::TestParamInfo<Units>& info) {
        return "Row" + std::to_string(info.index) + "_" + boundaryName(info.param.boundary);
    });

// Offsets far outside the text, as a hostile client sends them, answer at
// once with an empty unit at the nearer end.
TEST(TextUnitsExtremes, AnswerAtTheNearerEnd)
{
    const QString iron = QStringLiteral("Iron");
    for (auto boundary : { character, word, sentence, line, paragraph }) {
        for (int offset : { std::numeric_limits<int>::min(), -2 }) {
            EXPECT_EQ(runtime::unitAt(iron, offset, boundary), TextRange {}) << offset;
            EXPECT_EQ(runtime::unitBefore(iron, offset, boundary), TextRange {}) << offset;
            EXPECT_EQ(runtime::unitAfter(iron, offset, boundary), TextRange {}) << offset;
        }
        for (int offset : { 6, std::numeric_limits<int>::max() }) {
            EXPECT_EQ(runtime::unitAt(iron, offset, boundary), (TextRange { 4, 4 })) << offset;
            EXPECT_EQ(runtime::unitBefore(iron, offset, boundary), (TextRange { 4, 4 })) << offset;
            EXPECT_EQ(runtime::unitAfter(iron, offset, boundary), (TextRange { 4, 4 })) << offset;
        }
    }
}

} // namespace
