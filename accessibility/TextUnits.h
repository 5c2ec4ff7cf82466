#pragma once

// Where the unit a screen reader asks for (a character, a word, a sentence,
// a line) lies in a text box's text, for any offset it may send, in range or
// not. The toolkit's own search loops forever when asked for the word at the
// end of a text, so the text boxes answer from here instead.

#include <QAccessible>
#include <QString>

namespace runtime {

struct TextRange {
    int start = 0;
    int end = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The unit of `text` that holds `offset`, the one before it and the one
// after it. Characters are what a reader takes for one (a base letter with
// its marks), words and sentences run from the start of one to the start of
// the next, and a text box's one line and paragraph is its whole text, also
// at the offset just past its last character, where the caret of a filled
// box stands. Otherwise an offset below the text gives the empty range at 0
// and one at or past its end the empty range at its end; at the end itself
// the character, word or sentence before is the last one.
[[nodiscard]] TextRange unitAt(const QString& text, int offset, QAccessible::TextBoundaryType);
[[nodiscard]] TextRange unitBefore(const QString& text, int offset, QAccessible::TextBoundaryType);
[[nodiscard]] TextRange unitAfter(const QString& text, int offset, QAccessible::TextBoundaryType);

} // namespace runtime
