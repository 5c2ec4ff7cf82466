// The element grid from the keyboard on both main windows, through the live
// widgets: the arrow keys, Home and End move the focus across the grid, and
// each element button describes its element to a screen reader.

#include "ProgramFixture.h"

#include <QAccessible>
#include <QLineEdit>

#include <gmock/gmock.h>

#include <algorithm>
#include <stdexcept>

namespace zvtest {
namespace {

    class QtElementKeys : public ProgramTest { };

    struct ArrowMove {
        const char* window;
        const char* from; // symbols
        Qt::Key key;
        const char* to;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };

    const char* keyName(Qt::Key key)
    {
        switch (key) {
        case Qt::Key_Left:
            return "Left";
        case Qt::Key_Right:
            return "Right";
        case Qt::Key_Up:
            return "Up";
        case Qt::Key_Down:
            return "Down";
        case Qt::Key_Home:
            return "Home";
        case Qt::Key_End:
            return "End";
        default:
            return "other";
        }
    }

    void PrintTo(const ArrowMove& m, std::ostream* os)
    {
        *os << m.window << ": " << keyName(m.key) << " from " << m.from;
    }

    class QtElementArrows : public QtElementKeys, public testing::WithParamInterface<ArrowMove> { };

    TEST_P(QtElementArrows, MoveTheFocusAcrossTheGridWithoutSelecting)
    {
        const ArrowMove& m = GetParam();
        focusOn(m.window, elementControl(m.from));
        press(m.window, m.key, m.modifiers);
        EXPECT_EQ(focusIn(m.window), elementControl(m.to));
        EXPECT_EQ(panelOf(m.window), emptyPanel) << "a move clicked a button";
    }

    INSTANTIATE_TEST_SUITE_P(BothMainWindows, QtElementArrows,
        testing::Values(
            // Along a row, also over the gap between the second and the
            // thirteenth column.
            ArrowMove { "Form1", "Fe", Qt::Key_Right, "Co" }, ArrowMove { "Form1", "Fe", Qt::Key_Left, "Mn" },
            ArrowMove { "Form1", "Mg", Qt::Key_Right, "Al" }, ArrowMove { "Form1", "B", Qt::Key_Left, "Be" },
            // Along a column; above Lu the seventh row is empty.
            ArrowMove { "Form1", "Mg", Qt::Key_Down, "Ca" }, ArrowMove { "Form1", "Lu", Qt::Key_Up, "At" },
            ArrowMove { "Form1", "At", Qt::Key_Down, "Lu" },
            // Into and out of the lanthanide row.
            ArrowMove { "Form1", "Rf", Qt::Key_Down, "Ce" }, ArrowMove { "Form1", "Ce", Qt::Key_Up, "Rf" },
            ArrowMove { "Form1", "Ce", Qt::Key_Down, "Th" },
            // Edges keep the focus.
            ArrowMove { "Form1", "B", Qt::Key_Up, "B" }, ArrowMove { "Form1", "H", Qt::Key_Left, "H" },
            ArrowMove { "Form1", "He", Qt::Key_Right, "He" }, ArrowMove { "Form1", "Lr", Qt::Key_Down, "Lr" },
            // The ends of a row.
            ArrowMove { "Form1", "Fe", Qt::Key_Home, "K" }, ArrowMove { "Form1", "Fe", Qt::Key_End, "Kr" },
            ArrowMove { "Form1", "Nd", Qt::Key_Home, "Ce" },
            // The keypad's arrows move alike; with Shift an arrow steps
            // through the focus order as before, here from Fe to Ru.
            ArrowMove { "Form1", "Mg", Qt::Key_Right, "Al", Qt::KeypadModifier },
            ArrowMove { "Form1", "Fe", Qt::Key_Right, "Ru", Qt::ShiftModifier },
            ArrowMove { "Form2", "Fe", Qt::Key_Right, "Co" }, ArrowMove { "Form2", "Mg", Qt::Key_Right, "Al" },
            ArrowMove { "Form2", "Mg", Qt::Key_Down, "Ca" }, ArrowMove { "Form2", "Lu", Qt::Key_Up, "At" },
            ArrowMove { "Form2", "Rf", Qt::Key_Down, "Ce" }, ArrowMove { "Form2", "Ce", Qt::Key_Up, "Rf" },
            ArrowMove { "Form2", "B", Qt::Key_Up, "B" }, ArrowMove { "Form2", "H", Qt::Key_Left, "H" },
            ArrowMove { "Form2", "Lr", Qt::Key_End, "Lr" }, ArrowMove { "Form2", "Lr", Qt::Key_Home, "Th" }),
        [](const testing::TestParamInfo<ArrowMove>& info) {
            const char* with = info.param.modifiers == Qt::KeypadModifier ? "_Keypad"
                : info.param.modifiers == Qt::ShiftModifier               ? "_Shift"
                                                                          : "";
            return std::string(info.param.window) + "_" + info.param.from + "_" + keyName(info.param.key) + with;
        });

    // โลหะ (metals), the Thai legend's words for iron's class, คาบ 4, หมู่ 8
    // (period 4, group 8), then ชื่อ, เลข, นำหนัก, จุดหลอมเหลว, จุดเดือด:
    // the Thai window's field labels.
    constexpr const char* thaiIron = "\u0E42\u0E25\u0E2B\u0E30, \u0E04\u0E32\u0E1A 4, \u0E2B\u0E21\u0E39\u0E48 8, "
                                     "\u0E0A\u0E37\u0E48\u0E2D Iron, \u0E40\u0E25\u0E02 26, "
                                     "\u0E19\u0E33\u0E2B\u0E19\u0E31\u0E01 55.847, "
                                     "\u0E08\u0E38\u0E14\u0E2B\u0E25\u0E2D\u0E21\u0E40\u0E2B\u0E25\u0E27 1535 C, "
                                     "\u0E08\u0E38\u0E14\u0E40\u0E14\u0E37\u0E2D\u0E14 2750 C";

    struct Path {
        const char* window;
        const char* ironDescription;
        const char* selected; // what a selected element's description starts with
    };

    void PrintTo(const Path& p, std::ostream* os) { *os << p.window; }

    class QtElementPath : public QtElementKeys, public testing::WithParamInterface<Path> { };

    // From H, ten presses reach Fe, whose button then tells a screen reader
    // its class, its place and its five values under the window's field
    // labels while it keeps the focus; Space selects it as before, and its
    // description then says first that it is selected, until Enter on Co
    // selects that one.
    TEST_P(QtElementPath, TenArrowPressesFromHydrogenReachIron)
    {
        const char* window = GetParam().window;
        focusOn(window, elementControl("H"));
        for (int i = 0; i < 3; ++i)
            press(window, Qt::Key_Down);
        for (int i = 0; i < 7; ++i)
            press(window, Qt::Key_Right);
        ASSERT_EQ(focusIn(window), elementControl("Fe"));
        QAccessibleInterface* iron = QAccessible::queryAccessibleInterface(live(window)->focusWidget());
        ASSERT_NE(iron, nullptr);
        EXPECT_EQ(text(iron->text(QAccessible::Name)), "Iron (Fe)");
        EXPECT_EQ(text(iron->text(QAccessible::Description)), GetParam().ironDescription);
        EXPECT_EQ(focusIn(window), elementControl("Fe"));
        press(window, Qt::Key_Space);
        EXPECT_EQ(textOf(window, "txt1"), "Iron");
        const std::string selected = GetParam().selected;
        EXPECT_EQ(text(iron->text(QAccessible::Description)), selected + GetParam().ironDescription);
        press(window, Qt::Key_Right);
        press(window, Qt::Key_Return);
        EXPECT_EQ(textOf(window, "txt1"), "Cobalt");
        EXPECT_EQ(text(iron->text(QAccessible::Description)), GetParam().ironDescription);
        QAccessibleInterface* cobalt = QAccessible::queryAccessibleInterface(live(window)->focusWidget());
        ASSERT_NE(cobalt, nullptr);
        EXPECT_TRUE(text(cobalt->text(QAccessible::Description)).starts_with(selected));
    }

    INSTANTIATE_TEST_SUITE_P(BothMainWindows, QtElementPath,
        testing::Values(
            Path { "Form1",
                "Metals, period 4, group 8, Name Iron, Number 26, Weight 55.847, Melts 1535 C, Boils 2750 C",
                "Selected, " },
            Path { "Form2", thaiIron, "\u0E40\u0E25\u0E37\u0E2D\u0E01\u0E41\u0E25\u0E49\u0E27, " }),
        [](const testing::TestParamInfo<Path>& info) { return std::string(info.param.window); });

    struct OtherControl {
        const char* window;
        const char* control;
        Qt::Key key;
        const char* focus; // where the key leaves the focus
    };

    void PrintTo(const OtherControl& o, std::ostream* os)
    {
        *os << o.window << "." << o.control << " " << keyName(o.key);
    }

    class QtOtherControlKeys : public QtElementKeys, public testing::WithParamInterface<OtherControl> { };

    // Off the grid the keys do what they did before: on the legend swatches
    // and the other buttons Right and Down step forward through the focus
    // order, Left and Up back, Home does nothing, and a text box keeps the
    // focus. None of them has a description: none describes an element, nor
    // a swatch its class, which the legend label beside it names.
    TEST_P(QtOtherControlKeys, KeepTheirBehaviourAndHaveNoElementDescription)
    {
        const OtherControl& o = GetParam();
        focusOn(o.window, o.control);
        press(o.window, o.key);
        EXPECT_EQ(focusIn(o.window), o.focus);
        QAccessibleInterface* other = QAccessible::queryAccessibleInterface(live(o.window)->widgetNamed(o.control));
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(text(other->text(QAccessible::Description)), "");
    }

    INSTANTIATE_TEST_SUITE_P(BothMainWindows, QtOtherControlKeys,
        testing::Values(OtherControl { "Form1", "Command107", Qt::Key_Right, "Command108" },
            OtherControl { "Form1", "Command107", Qt::Key_Left, "Command112" },
            OtherControl { "Form1", "Command107", Qt::Key_Up, "Command112" },
            OtherControl { "Form1", "Command107", Qt::Key_Down, "Command108" },
            OtherControl { "Form1", "Command78", Qt::Key_Home, "Command78" },
            OtherControl { "Form2", "Command113", Qt::Key_Down, "Command108" },
            OtherControl { "Form2", "Command114", Qt::Key_Left, "Command1" },
            OtherControl { "Form1", "txt1", Qt::Key_Down, "txt1" },
            OtherControl { "Form2", "txt3", Qt::Key_Left, "txt3" }),
        [](const testing::TestParamInfo<OtherControl>& info) {
            return std::string(info.param.window) + "_" + info.param.control + "_" + keyName(info.param.key);
        });

    TEST_F(QtElementKeys, ArrowsInATextBoxMoveTheCaret)
    {
        type("Form1", "txt1", QStringLiteral("note"));
        focusOn("Form1", "txt1");
        auto* box = qobject_cast<QLineEdit*>(live("Form1")->widgetNamed("txt1"));
        ASSERT_NE(box, nullptr);
        box->setCursorPosition(4);
        press("Form1", Qt::Key_Left);
        EXPECT_EQ(box->cursorPosition(), 3);
        press("Form1", Qt::Key_Home);
        EXPECT_EQ(box->cursorPosition(), 0);
        press("Form1", Qt::Key_End);
        EXPECT_EQ(box->cursorPosition(), 4);
        EXPECT_EQ(focusIn("Form1"), "txt1");
    }

    class QtRegionKeys : public QtElementKeys, public testing::WithParamInterface<const char*> { };

    // F6 goes from the grid to the panel's first box, to "Thai" and back to
    // the element the user left, Shift+F6 the other way round; each region
    // keeps the control last focused in it, but the panel always starts at
    // its first box. Nothing is clicked on the way.
    TEST_P(QtRegionKeys, F6CyclesGridPanelAndCommandsAndBackToTheElementLeft)
    {
        const char* window = GetParam();
        focusOn(window, elementControl("Fe"));
        const std::pair<Qt::KeyboardModifiers, std::string> steps[] = {
            { Qt::NoModifier, "txt1" },
            { Qt::NoModifier, "Command114" },
            { Qt::NoModifier, elementControl("Fe") },
            { Qt::ShiftModifier, "Command114" },
            { Qt::ShiftModifier, "txt1" },
            { Qt::ShiftModifier, elementControl("Fe") },
        };
        for (const auto& [modifiers, to] : steps) {
            press(window, Qt::Key_F6, modifiers);
            EXPECT_EQ(focusIn(window), to);
        }
        // Elsewhere in a region: the panel's fourth box, then "English".
        live(window)->widgetNamed("txt4")->setFocus(Qt::TabFocusReason);
        press(window, Qt::Key_F6);
        EXPECT_EQ(focusIn(window), "Command114");
        live(window)->widgetNamed("Command115")->setFocus(Qt::TabFocusReason);
        press(window, Qt::Key_F6);
        EXPECT_EQ(focusIn(window), elementControl("Fe"));
        press(window, Qt::Key_F6, Qt::ShiftModifier);
        EXPECT_EQ(focusIn(window), "Command115");
        EXPECT_EQ(panelOf(window), emptyPanel) << "a region key clicked a button";
    }

    // Ctrl+Home and Ctrl+End go to the table's first and last element, from
    // an element or any other button; in a text box they move the caret to
    // the ends of the text.
    TEST_P(QtRegionKeys, CtrlHomeAndCtrlEndGoToTheEndsOfTheTable)
    {
        const char* window = GetParam();
        focusOn(window, elementControl("Fe"));
        press(window, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(focusIn(window), elementControl("Lr"));
        press(window, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(focusIn(window), elementControl("H"));
        live(window)->widgetNamed("Command78")->setFocus(Qt::TabFocusReason);
        press(window, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(focusIn(window), elementControl("Lr"));
        type(window, "txt2", QStringLiteral("note"));
        auto* box = qobject_cast<QLineEdit*>(live(window)->widgetNamed("txt2"));
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::TabFocusReason);
        box->setCursorPosition(2);
        press(window, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(box->cursorPosition(), 0);
        press(window, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(box->cursorPosition(), 4);
        EXPECT_EQ(focusIn(window), "txt2");
    }

    INSTANTIATE_TEST_SUITE_P(BothMainWindows, QtRegionKeys, testing::Values("Form1", "Form2"),
        [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace zvtest
