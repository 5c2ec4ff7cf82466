// The text boxes as a screen reader meets them, through the program's own
// accessible text interface on the live windows: whole values, the real
// selection and caret, answers for offsets out of range, and edits cut to
// the text and to the box's maximum length.

#include "RuntimeFixture.h"

#include "accessibility/TextBoxAccessible.h"
#include "app/Project.h"

#include <QAccessible>
#include <QLineEdit>

#include <gmock/gmock.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace zvtest {
namespace {

    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();

    class QtTextBoxAccessible : public RuntimeTest {
    protected:
        void SetUp() override
        {
            RuntimeTest::SetUp();
            start(app::windowTable());
            ASSERT_THAT(rt().loadedWindows(), testing::ElementsAre("Form1"));
            click("Form1", "Command33"); // Fe
            m_box = qobject_cast<QLineEdit*>(live("Form1")->widgetNamed("txt1"));
            ASSERT_NE(m_box, nullptr);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_box);
            ASSERT_NE(iface, nullptr);
            m_iface = iface;
            m_text = iface->textInterface();
            m_edit = iface->editableTextInterface();
            ASSERT_NE(m_text, nullptr);
            ASSERT_NE(m_edit, nullptr);
        }

        void TearDown() override
        {
            EXPECT_TRUE(reports().empty()) << "unexpected runtime error: " << reports().front();
            RuntimeTest::TearDown();
        }

        [[nodiscard]] std::string at(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
        {
            return text(m_text->textAtOffset(offset, boundary, start, end));
        }

        QLineEdit* m_box = nullptr;
        QAccessibleInterface* m_iface = nullptr;
        QAccessibleTextInterface* m_text = nullptr;
        QAccessibleEditableTextInterface* m_edit = nullptr;
    };

    TEST_F(QtTextBoxAccessible, IsAnEditableTextNamedByItsLabel)
    {
        EXPECT_EQ(m_iface->role(), QAccessible::EditableText);
        EXPECT_EQ(text(m_iface->text(QAccessible::Name)), "Name");
        EXPECT_EQ(text(m_iface->text(QAccessible::Value)), "Iron");
        EXPECT_TRUE(m_iface->state().editable);
        EXPECT_TRUE(m_iface->state().selectableText);
    }

    // The word at the end of "Iron" is where the toolkit's own search spins
    // for ever; every boundary answers there and past the end. At the end,
    // where the caret of a filled box stands, the line is the whole text, as
    // the toolkit's own line edits answer, so that a reader asked where the
    // caret is reads the value.
    TEST_F(QtTextBoxAccessible, AnswersEveryBoundaryAtAndPastTheEnd)
    {
        for (auto boundary : { QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                 QAccessible::LineBoundary, QAccessible::ParagraphBoundary }) {
            const bool whole = boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary;
            for (int offset : { 4, 5, 6, highest }) {
                int start = -7;
                int end = -7;
                const bool atEnd = offset == 4;
                EXPECT_EQ(at(offset, boundary, &start, &end), atEnd && whole ? "Iron" : "") << offset;
                EXPECT_EQ(start, atEnd && whole ? 0 : 4);
                EXPECT_EQ(end, 4);
                EXPECT_EQ(text(m_text->textBeforeOffset(offset, boundary, &start, &end)),
                    atEnd && boundary == QAccessible::CharBoundary ? "n"
                        : atEnd && !whole                          ? "Iron"
                                                                   : "")
                    << offset;
                EXPECT_EQ(text(m_text->textAfterOffset(offset, boundary, &start, &end)), "");
                EXPECT_EQ(start, 4);
            }
            int start = -7;
            int end = -7;
            EXPECT_EQ(at(-1, boundary, &start, &end), "");
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, 0);
        }
        int start = 0;
        int end = 0;
        EXPECT_EQ(at(2, QAccessible::WordBoundary, &start, &end), "Iron");
        EXPECT_EQ(at(2, QAccessible::CharBoundary, &start, &end), "o");
    }

    // A screen reader reads a value as one piece from the attribute run
    // around an offset: it covers the whole text, with the text's language.
    TEST_F(QtTextBoxAccessible, OneAttributeRunCoversTheWholeText)
    {
        for (int offset : { -1, 0, 2, 4, 5 }) {
            int start = -7;
            int end = -7;
            EXPECT_EQ(text(m_text->attributes(offset, &start, &end)), "language:en;") << offset;
            EXPECT_EQ(start, 0) << offset;
            EXPECT_EQ(end, 4) << offset;
        }
    }

    TEST_F(QtTextBoxAccessible, ReportsTheRealSelectionAndCaret)
    {
        // Tab into the box selects its whole text.
        m_box->setFocus(Qt::TabFocusReason);
        settle();
        int start = -7;
        int end = -7;
        ASSERT_EQ(m_text->selectionCount(), 1);
        m_text->selection(0, &start, &end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 4);
        EXPECT_EQ(m_text->cursorPosition(), 4);
        m_text->selection(1, &start, &end);
        EXPECT_EQ(start, -1) << "a box has one selection";

        m_text->removeSelection(0);
        EXPECT_EQ(m_text->selectionCount(), 0);
        m_text->selection(0, &start, &end);
        EXPECT_EQ(start, -1);

        // Out-of-range selections and caret moves are clamped to the text.
        m_text->setSelection(0, lowest, highest);
        EXPECT_EQ(text(m_box->selectedText()), "Iron");
        m_text->setSelection(0, 2, highest);
        EXPECT_EQ(text(m_box->selectedText()), "on");
        m_text->setSelection(3, 0, 1);
        EXPECT_EQ(text(m_box->selectedText()), "on") << "only the one selection exists";
        m_text->setCursorPosition(highest);
        EXPECT_EQ(m_text->cursorPosition(), 4);
        m_text->setCursorPosition(lowest);
        EXPECT_EQ(m_text->cursorPosition(), 0);
        m_text->addSelection(-5, 2);
        EXPECT_EQ(text(m_box->selectedText()), "Ir");
        EXPECT_EQ(text(m_text->text(lowest, highest)), "Iron");
        EXPECT_EQ(text(m_text->text(3, 1)), "");
    }

    TEST_F(QtTextBoxAccessible, CharacterRectanglesLieInTheBoxInReadingOrder)
    {
        const QRect box(m_box->mapToGlobal(QPoint(0, 0)), m_box->size());
        int right = box.left();
        for (int offset = 0; offset < 4; ++offset) {
            const QRect r = m_text->characterRect(offset);
            EXPECT_GT(r.width(), 0) << offset;
            EXPECT_GE(r.left(), right) << offset;
            EXPECT_TRUE(box.contains(r.center())) << offset;
            right = r.right();
        }
        for (int offset : { -1, 4, 5, highest, lowest }) {
            const QRect r = m_text->characterRect(offset);
            EXPECT_EQ(r.width(), 0) << offset;
            EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(r.topLeft())) << offset;
        }
        EXPECT_EQ(m_text->offsetAtPoint(box.center() + QPoint(10000, 0)), 4);
    }

    // A range's rectangle, found in one pass, is the one that joining every
    // character's rectangle in it gives, a rounding of a pixel apart; where
    // right-to-left characters lie in it, it holds every character's rectangle.
    TEST_F(QtTextBoxAccessible, RangeRectangleJoinsEveryCharacterOfTheRange)
    {
        auto* box = dynamic_cast<runtime::TextBoxAccessible*>(m_text);
        ASSERT_NE(box, nullptr);
        const QString hebrew = QStringLiteral("ab \u05d0\u05d1\u05d2 cd");
        for (const QString& value :
            { QStringLiteral("Iron 55.847"), QStringLiteral("\u0e40\u0e2b\u0e25\u0e47\u0e01 Fe"), hebrew }) {
            m_box->setText(value);
            const int n = m_text->characterCount();
            for (auto [start, end] : { std::pair { 0, n }, std::pair { 1, n - 1 }, std::pair { 2, 6 },
                     std::pair { 4, n - 1 }, std::pair { 3, 3 }, std::pair { lowest, highest } }) {
                QRect joined = m_text->characterRect(std::clamp(start, 0, n));
                for (int offset = std::clamp(start, 0, n) + 1; offset <= std::clamp(end, 0, n); ++offset)
                    joined |= m_text->characterRect(offset);
                const QRect found = box->rangeRect(start, end);
                const std::string what = text(value) + " " + std::to_string(start) + "-" + std::to_string(end);
                EXPECT_EQ(found.top(), joined.top()) << what;
                EXPECT_EQ(found.height(), joined.height()) << what;
                if (value == hebrew) {
                    EXPECT_TRUE(found.adjusted(-1, 0, 1, 0).contains(joined)) << what;
                    continue;
                }
                EXPECT_NEAR(found.left(), joined.left(), 1) << what;
                EXPECT_NEAR(found.right(), joined.right(), 1) << what;
            }
        }
        // During a walk every offset of the range answers with the range's
        // rectangle, and the walk's end brings the characters' own back.
        const QRect first = m_text->characterRect(0);
        box->beginRangeWalk(0, 4);
        EXPECT_EQ(m_text->characterRect(2), box->rangeRect(0, 4));
        EXPECT_NE(m_text->characterRect(6), box->rangeRect(0, 4));
        box->endRangeWalk();
        EXPECT_EQ(m_text->characterRect(0), first);
    }

    struct Edit {
        const char* name;
        void (*apply)(QAccessibleEditableTextInterface&);
        const char* result;
    };

    void PrintTo(const Edit& e, std::ostream* os) { *os << e.name; }

    class QtTextBoxEdits : public QtTextBoxAccessible, public testing::WithParamInterface<Edit> { };

    // Positions are clamped to the text: an insert far past the end appends
    // instead of padding the text with spaces up to it.
    TEST_P(QtTextBoxEdits, TakePositionsClampedToTheText)
    {
        GetParam().apply(*m_edit);
        EXPECT_EQ(textOf("Form1", "txt1"), GetParam().result);
    }

    INSTANTIATE_TEST_SUITE_P(ExtremePositions, QtTextBoxEdits,
        testing::Values(
            Edit { "InsertPastTheEnd", [](auto& e) { e.insertText(highest, QStringLiteral("Z")); }, "IronZ" },
            Edit { "InsertBeforeTheStart", [](auto& e) { e.insertText(lowest, QStringLiteral("Z")); }, "ZIron" },
            Edit { "InsertInside", [](auto& e) { e.insertText(2, QStringLiteral("Z")); }, "IrZon" },
            Edit { "DeleteEverythingAndMore", [](auto& e) { e.deleteText(lowest, highest); }, "" },
            Edit { "DeleteBackwards", [](auto& e) { e.deleteText(3, 1); }, "In" },
            Edit { "DeletePastTheEnd", [](auto& e) { e.deleteText(5, 9); }, "Iron" },
            Edit { "ReplacePastTheEnd", [](auto& e) { e.replaceText(2, highest, QStringLiteral("ng")); }, "Irng" },
            Edit { "ReplaceNothingOutside", [](auto& e) { e.replaceText(-9, -3, QStringLiteral("<")); }, "<Iron" }),
        [](const testing::TestParamInfo<Edit>& info) { return std::string(info.param.name); });

    // An insert is cut to the room the box's maximum length leaves, and at
    // the padding the bridge adds when a client claims a longer text than it
    // sends.
    TEST_F(QtTextBoxAccessible, InsertsAreCutToTheBoxsMaximumLength)
    {
        const int limit = m_box->maxLength();
        m_edit->insertText(0, QString(limit * 2, QLatin1Char('x')));
        EXPECT_EQ(m_box->text().size(), limit);
        EXPECT_TRUE(m_box->text().endsWith(QStringLiteral("Iron")));
        m_edit->insertText(2, QStringLiteral("more"));
        EXPECT_EQ(m_box->text().size(), limit);

        m_edit->replaceText(0, highest, QStringLiteral("Q") + QString(1000, QChar(u'\0')));
        EXPECT_EQ(textOf("Form1", "txt1"), "Q");
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_box);
        iface->setText(QAccessible::Value, QStringLiteral("Tungsten"));
        EXPECT_EQ(textOf("Form1", "txt1"), "Tungsten");
    }

} // namespace
} // namespace zvtest
