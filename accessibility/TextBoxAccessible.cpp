// The text interface screen readers read and edit a text box through.
#include "accessibility/TextBoxAccessible.h"

#include "accessibility/Languages.h"
#include "accessibility/TextUnits.h"

#include <QGlyphRun>
#include <QLineEdit>
#include <QRawFont>

#include <algorithm>
#include <limits>

namespace runtime {

TextBoxAccessible::TextBoxAccessible(QLineEdit* box)
    : QAccessibleWidget(box, QAccessible::EditableText)
{
}

QLineEdit* TextBoxAccessible::box() const { return static_cast<QLineEdit*>(widget()); }

int TextBoxAccessible::clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

void* TextBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TextBoxAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return box()->text();
    return QAccessibleWidget::text(t);
}

void TextBoxAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    edit(0, characterCount(), text);
}

QAccessible::State TextBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (box()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    state.selectableText = true;
    return state;
}

void TextBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    // A box has one selection at most; without one the caret stands for it.
    *startOffset = *endOffset = -1;
    if (selectionIndex != 0 || !box()->hasSelectedText())
        return;
    *startOffset = box()->selectionStart();
    *endOffset = box()->selectionEnd();
}

int TextBoxAccessible::selectionCount() const { return box()->hasSelectedText() ? 1 : 0; }

void TextBoxAccessible::addSelection(int startOffset, int endOffset)
{
    if (!box()->hasSelectedText())
        setSelection(0, startOffset, endOffset);
}

void TextBoxAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        box()->deselect();
}

void TextBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int start = clamped(startOffset);
    const int end = clamped(endOffset);
    if (start == end) {
        box()->deselect();
        box()->setCursorPosition(start);
        return;
    }
    box()->setSelection(start, end - start);
}

int TextBoxAccessible::cursorPosition() const { return box()->cursorPosition(); }

void TextBoxAccessible::setCursorPosition(int position) { box()->setCursorPosition(clamped(position)); }

QString TextBoxAccessible::text(int startOffset, int endOffset) const
{
    const int start = clamped(startOffset);
    const int end = clamped(endOffset);
    if (end <= start)
        return {};
    return box()->text().mid(start, end - start);
}

namespace {
    QString answer(const QString& text, TextRange range, int* startOffset, int* endOffset)
    {
        *startOffset = range.start;
        *endOffset = range.end;
        return text.mid(range.start, range.end - range.start);
    }
}

QString TextBoxAccessible::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const
{
    const QString text = box()->text();
    return answer(text, unitBefore(text, offset, boundary), startOffset, endOffset);
}

QString TextBoxAccessible::textAfterOffset(
    int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const
{
    const QString text = box()->text();
    return answer(text, unitAfter(text, offset, boundary), startOffset, endOffset);
}

QString TextBoxAccessible::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const
{
    const QString text = box()->text();
    return answer(text, unitAt(text, offset, boundary), startOffset, endOffset);
}

int TextBoxAccessible::characterCount() const { return static_cast<int>(box()->text().size()); }

const QTextLayout& TextBoxAccessible::layout() const
{
    const QString text = box()->text();
    if (!m_layout || m_layout->text() != text || m_layout->font() != box()->font()) {
        m_layout = std::make_unique<QTextLayout>(text, box()->font());
        m_layout->beginLayout();
        m_layout->createLine();
        m_layout->endLayout();
    }
    return *m_layout;
}

QRect TextBoxAccessible::characterRect(int offset) const
{
    if (m_walk && offset >= m_walk->start && offset <= m_walk->end)
        return m_walk->rect;
    return oneCharacterRect(offset);
}

QRect TextBoxAccessible::oneCharacterRect(int offset) const
{
    // The caret's rectangle tells where the box has scrolled its text to;
    // each character lies as far from it as the text between them is wide.
    // Offsets outside the text get an empty rectangle at the nearer end.
    const QTextLayout& line = layout();
    const int length = static_cast<int>(line.text().size());
    const int at = clamped(offset);
    const QRect caret = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretX = caret.x() + caret.width() / 2;
    const auto xOf = [&line](int position) { return qRound(line.lineAt(0).cursorToX(position)); };
    const int x = caretX + xOf(at) - xOf(box()->cursorPosition());
    const int width = offset >= 0 && offset < length ? xOf(line.nextCursorPosition(offset)) - xOf(offset) : 0;
    const QRect local(x, caret.y(), width, caret.height());
    return QRect(box()->mapToGlobal(local.topLeft()), local.size());
}

QRect TextBoxAccessible::rangeRect(int start, int end) const
{
    const int first = clamped(start);
    const int last = clamped(end);
    if (last < first)
        return {};
    // Each character's own rectangle costs a pass over the text, so only the
    // two ends are asked for theirs. In text of one direction the characters
    // between lie between them. Text that mixes directions may draw them
    // beyond either end, so the glyphs of the range count too: there the
    // rectangle is where the range is drawn, which may reach further than
    // the characters' own rectangles, which run from one caret position to
    // the next.
    QRect rect = oneCharacterRect(first) | oneCharacterRect(last);
    if (last == first)
        return rect;
    const QTextLayout& line = layout();
    const QRect caret = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int origin = caret.x() + caret.width() / 2 - qRound(line.lineAt(0).cursorToX(box()->cursorPosition()));
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    for (const QGlyphRun& run : line.glyphRuns(first, std::min(last + 1, characterCount()) - first)) {
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype i = 0; i < positions.size() && i < advances.size(); ++i) {
            left = std::min(left, qRound(positions.at(i).x()));
            right = std::max(right, qRound(positions.at(i).x() + advances.at(i).x()));
        }
    }
    if (left > right)
        return rect;
    const QRect local(origin + left, caret.y(), right - left, caret.height());
    return rect | QRect(box()->mapToGlobal(local.topLeft()), local.size());
}

void TextBoxAccessible::beginRangeWalk(int start, int end) { m_walk = RangeWalk { start, end, rangeRect(start, end) }; }

void TextBoxAccessible::endRangeWalk() { m_walk.reset(); }

int TextBoxAccessible::offsetAtPoint(const QPoint& point) const
{
    return clamped(box()->cursorPositionAt(box()->mapFromGlobal(point)));
}

void TextBoxAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    box()->setCursorPosition(clamped(endIndex));
    box()->setCursorPosition(clamped(startIndex));
}

QString TextBoxAccessible::attributes(int /*offset*/, int* startOffset, int* endOffset) const
{
    // Plain text: one run over the whole text, which a screen reader reads
    // as one piece, with no attribute but the text's language where its
    // letters tell one (Languages.h).
    *startOffset = 0;
    *endOffset = characterCount();
    const QString language = languageOfText(box()->text());
    return language.isEmpty() ? QString() : QStringLiteral("language:%1;").arg(language);
}

void TextBoxAccessible::deleteText(int startOffset, int endOffset)
{
    const int start = clamped(startOffset);
    const int end = clamped(endOffset);
    edit(std::min(start, end), std::max(start, end), QString());
}

void TextBoxAccessible::insertText(int offset, const QString& text)
{
    const int at = clamped(offset);
    edit(at, at, text);
}

void TextBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    const int start = clamped(startOffset);
    const int end = clamped(endOffset);
    edit(std::min(start, end), std::max(start, end), text);
}

void TextBoxAccessible::edit(int start, int end, const QString& text)
{
    QLineEdit* const b = box();
    if (b->isReadOnly())
        return;
    // A D-Bus string holds no NUL character, so one here is padding that the
    // bridge added to reach a length the caller claimed (Qt 6.4.2's bridge
    // pads InsertText so); the text ends there. The guard on the bus already
    // bounds that length to the text sent (AccessibilityGuard.cpp, bound);
    // this cut holds for a bridge reached without the guard. Only as much as
    // fits is looked at.
    const qsizetype room = std::max<qsizetype>(0, b->maxLength() - (characterCount() - (end - start)));
    const QStringView fitting = QStringView(text).left(room);
    const qsizetype nul = fitting.indexOf(QChar(u'\0'));
    const QString inserted = (nul < 0 ? fitting : fitting.left(nul)).toString();
    if (start == end) {
        b->deselect();
        b->setCursorPosition(start);
    } else {
        b->setSelection(start, end - start);
    }
    b->insert(inserted);
}

} // namespace runtime
