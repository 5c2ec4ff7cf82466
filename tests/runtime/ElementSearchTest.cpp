// Typing to find an element on both main windows, through the live widgets:
// letters typed while an element button has the focus move the focus to the
// element they name, a pause starts a new search, and nothing is selected
// until Space or Enter.

#include "ProgramFixture.h"

#include <QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <stdexcept>

namespace zvtest {
namespace {

    class QtElementSearch : public ProgramTest {
    protected:
        // Types each character into whatever has the focus at that moment,
        // as a keyboard does; a '|' is a pause longer than the search keeps
        // its letters.
        void typeKeys(std::string_view window, std::string_view keys)
        {
            for (char key : keys) {
                if (key == '|') {
                    QTest::qWait(1300);
                    continue;
                }
                QWidget* target = live(window)->focusWidget();
                ASSERT_NE(target, nullptr);
                QTest::keyClick(target, key);
                settle();
            }
        }
    };

    struct Search {
        const char* window;
        const char* from; // symbol
        const char* typed;
        const char* to; // symbol
    };

    void PrintTo(const Search& s, std::ostream* os)
    {
        *os << s.window << ": \"" << s.typed << "\" from " << s.from << " to " << s.to;
    }

    class QtTypedSearch : public QtElementSearch, public testing::WithParamInterface<Search> { };

    TEST_P(QtTypedSearch, MovesTheFocusWithoutSelecting)
    {
        const Search& s = GetParam();
        focusOn(s.window, elementControl(s.from));
        typeKeys(s.window, s.typed);
        EXPECT_EQ(focusIn(s.window), elementControl(s.to));
        EXPECT_EQ(panelOf(s.window), emptyPanel) << "typing selected an element";
    }

    INSTANTIATE_TEST_SUITE_P(BothMainWindows, QtTypedSearch,
        testing::Values(
            // A symbol equal to the letters first, in either case.
            Search { "Form1", "H", "fe", "Fe" }, Search { "Form1", "H", "FE", "Fe" }, Search { "Form1", "H", "w", "W" },
            Search { "Form1", "Fe", "o", "O" }, Search { "Form1", "H", "os", "Os" },
            // Then a name that starts with them.
            Search { "Form1", "H", "tu", "W" }, Search { "Form1", "Lr", "iron", "Fe" },
            // A pause starts anew: "o", then "s" alone.
            Search { "Form1", "H", "o|s", "S" },
            // A letter that extends no search starts one of its own; one
            // that names nothing leaves the focus where it is.
            Search { "Form1", "H", "fx", "Xe" }, Search { "Form1", "Fe", "q", "Fe" },
            // The same letter again cycles through what it finds alone: B,
            // then the symbols that start with it; O and Os, and round.
            Search { "Form1", "H", "bb", "Be" }, Search { "Form1", "H", "bbb", "Br" },
            Search { "Form1", "H", "oo", "Os" }, Search { "Form1", "H", "ooo", "O" },
            Search { "Form2", "H", "BB", "Be" }, Search { "Form2", "H", "fe", "Fe" }, Search { "Form2", "H", "w", "W" },
            Search { "Form2", "Fe", "o", "O" }, Search { "Form2", "H", "tu", "W" },
            Search { "Form2", "Ce", "gold", "Au" }),
        [](const testing::TestParamInfo<Search>& info) {
            std::string typed;
            for (const char* c = info.param.typed; *c; ++c)
                typed += *c == '|' ? std::string("_pause_") : std::string(1, *c);
            return std::string(info.param.window) + "_" + info.param.from + "_" + typed;
        });

    // Space and Enter still select, now the element typing reached.
    TEST_F(QtElementSearch, SpaceAndEnterSelectWhatTypingReached)
    {
        focusOn("Form1", elementControl("H"));
        typeKeys("Form1", "fe");
        press("Form1", Qt::Key_Space);
        EXPECT_EQ(textOf("Form1", "txt1"), "Iron");
        focusOn("Form2", elementControl("H"));
        typeKeys("Form2", "w");
        press("Form2", Qt::Key_Return);
        EXPECT_EQ(textOf("Form2", "txt1"), "Tungsten");
    }

    // In a text box letters are text; Alt with a letter keeps to the menu's
    // mnemonics, and Esc selects nothing, also on an element button.
    TEST_F(QtElementSearch, TextBoxesMnemonicsAndEscKeepTheirMeaning)
    {
        focusOn("Form1", "txt1");
        typeKeys("Form1", "fe");
        EXPECT_EQ(textOf("Form1", "txt1"), "fe");
        EXPECT_EQ(focusIn("Form1"), "txt1");

        focusOn("Form1", elementControl("H"));
        press("Form1", Qt::Key_F, Qt::AltModifier);
        EXPECT_NE(focusIn("Form1"), elementControl("F"));
        press("Form1", Qt::Key_Escape);

        focusOn("Form1", elementControl("H"));
        typeKeys("Form1", "fe");
        press("Form1", Qt::Key_Escape);
        EXPECT_EQ(textOf("Form1", "txt1"), "fe");
        EXPECT_EQ(focusIn("Form1"), elementControl("Fe"));
    }

} // namespace
} // namespace zvtest
