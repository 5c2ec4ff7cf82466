// Characters, words, sentences and lines of a text box's text, by offset.
#include "accessibility/TextUnits.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace runtime {

namespace {
    // Where the units of `text` start, in ascending order, from 0 to the
    // text's length.
    std::vector<int> unitStarts(const QString& text, QAccessible::TextBoundaryType boundary)
    {
        const int length = static_cast<int>(text.size());
        std::vector<int> starts { 0 };
        auto finderStarts = [&](QTextBoundaryFinder::BoundaryType type, bool itemStartsOnly) {
            QTextBoundaryFinder finder(type, text);
            for (qsizetype at = finder.toNextBoundary(); at > 0 && at < length; at = finder.toNextBoundary())
                if (!itemStartsOnly || (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
                    starts.push_back(static_cast<int>(at));
        };
        switch (boundary) {
        case QAccessible::CharBoundary:
            finderStarts(QTextBoundaryFinder::Grapheme, false);
            break;
        case QAccessible::WordBoundary:
            finderStarts(QTextBoundaryFinder::Word, true);
            break;
        case QAccessible::SentenceBoundary:
            finderStarts(QTextBoundaryFinder::Sentence, false);
            break;
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary:
        case QAccessible::NoBoundary:
            break;
        }
        if (length > 0)
            starts.push_back(length);
        return starts;
    }

    // A text box's line and paragraph are its whole text, which also holds
    // the offset at its end: a caret after the last character stands on
    // the line, and a reader asked where it is reads the line whole.
    bool wholeText(QAccessible::TextBoundaryType boundary)
    {
        return boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary
            || boundary == QAccessible::NoBoundary;
    }

    // The unit that holds `offset`, which lies within the text.
    TextRange unitHolding(const std::vector<int>& starts, int offset)
    {
        const auto next = std::ranges::upper_bound(starts, offset);
        return { *(next - 1), *next };
    }
}

TextRange unitAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary)
{
    const int length = static_cast<int>(text.size());
    if (offset < 0)
        return {};
    if (offset == length && length > 0 && wholeText(boundary))
        return { 0, length };
    if (offset >= length)
        return { length, length };
    return unitHolding(unitStarts(text, boundary), offset);
}

TextRange unitBefore(const QString& text, int offset, QAccessible::TextBoundaryType boundary)
{
    const int length = static_cast<int>(text.size());
    if (offset <= 0 || length == 0)
        return {};
    if (offset > length)
        return { length, length };
    if (wholeText(boundary))
        return {};
    const std::vector<int> starts = unitStarts(text, boundary);
    const int start = offset == length ? length : unitHolding(starts, offset).start;
    if (start == 0)
        return {};
    return unitHolding(starts, start - 1);
}

TextRange unitAfter(const QString& text, int offset, QAccessible::TextBoundaryType boundary)
{
    const int length = static_cast<int>(text.size());
    if (offset < 0)
        return {};
    if (offset >= length)
        return { length, length };
    const std::vector<int> starts = unitStarts(text, boundary);
    const int end = unitHolding(starts, offset).end;
    if (end == length)
        return { length, length };
    return unitHolding(starts, end);
}

} // namespace runtime
