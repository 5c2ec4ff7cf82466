#pragma once

// What a screen reader reads and edits in a text box. It stands in for the
// toolkit's own line-edit interface, which hangs on some offsets, reports no
// attribute runs and takes any position or length an assistive tool sends:
// here every offset is answered, out of range ones with an empty unit at the
// nearest end, and every edit is cut to the text and to the box's maximum
// length before anything is allocated for it.

#include <QAccessibleWidget>
#include <QTextLayout>

#include <memory>
#include <optional>

class QLineEdit;

namespace runtime {

class TextBoxAccessible final : public QAccessibleWidget,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(QLineEdit*);

    void* interface_cast(QAccessible::InterfaceType) override;
    [[nodiscard]] QString text(QAccessible::Text) const override;
    void setText(QAccessible::Text, const QString&) override;
    [[nodiscard]] QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    [[nodiscard]] int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    [[nodiscard]] int cursorPosition() const override;
    void setCursorPosition(int position) override;
    [[nodiscard]] QString text(int startOffset, int endOffset) const override;
    [[nodiscard]] QString textBeforeOffset(
        int offset, QAccessible::TextBoundaryType, int* startOffset, int* endOffset) const override;
    [[nodiscard]] QString textAfterOffset(
        int offset, QAccessible::TextBoundaryType, int* startOffset, int* endOffset) const override;
    [[nodiscard]] QString textAtOffset(
        int offset, QAccessible::TextBoundaryType, int* startOffset, int* endOffset) const override;
    [[nodiscard]] int characterCount() const override;
    [[nodiscard]] QRect characterRect(int offset) const override;
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // The rectangle of every character from `start` to `end`, both included
    // and clamped to the text, as characterRect() gives them one by one, found
    // in one pass over the range instead of one pass over the text for each
    // character.
    [[nodiscard]] QRect rangeRect(int start, int end) const;

    // While a walk over the range from `start` to `end` lasts, characterRect()
    // answers each of the range's offsets with the whole range's rectangle,
    // so that a walk that joins every character's rectangle takes as long as
    // one pass over the range. endRangeWalk() ends it.
    void beginRangeWalk(int start, int end);
    void endRangeWalk();

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    [[nodiscard]] QLineEdit* box() const;
    [[nodiscard]] int clamped(int offset) const;
    // The box's text laid out on one line in its font, made again only when
    // either changes: a range's extents ask for every character's rectangle.
    [[nodiscard]] const QTextLayout& layout() const;
    // Replaces the text from `start` to `end`, both within the text, with as
    // much of `text` as the box has room for, the way typing does.
    void edit(int start, int end, const QString& text);

    // The rectangle of the character at `offset`, as characterRect() gives it
    // outside a walk.
    [[nodiscard]] QRect oneCharacterRect(int offset) const;

    struct RangeWalk {
        int start = 0;
        int end = 0;
        QRect rect;
    };

    mutable std::unique_ptr<QTextLayout> m_layout;
    std::optional<RangeWalk> m_walk;
};

} // namespace runtime
