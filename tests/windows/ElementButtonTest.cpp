#include "windows/ElementButton.h"
#include "catalogue/Catalogue.h"
#include "windows/WindowClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

using namespace windows;

namespace {

// The control of the element with this symbol; a symbol that names no single
// element is refused.
std::string_view control(std::string_view symbol)
{
    const auto all = catalogue::all();
    if (std::ranges::count(all, symbol, &catalogue::Element::symbol) != 1)
        throw std::invalid_argument("no single element has the symbol " + std::string(symbol));
    return std::ranges::find(all, symbol, &catalogue::Element::symbol)->control;
}

const char* nameOf(GridMove m)
{
    constexpr const char* names[] = { "Left", "Right", "Up", "Down", "RowStart", "RowEnd" };
    return names[static_cast<int>(m)];
}

struct Move {
    const WindowClass* window;
    const char* from; // symbols
    GridMove move;
    const char* to;
};

void PrintTo(const Move& m, std::ostream* os)
{
    *os << m.window->description.name << ": " << nameOf(m.move) << " from " << m.from << " to " << m.to;
}

class GridMoves : public testing::TestWithParam<Move> { };

TEST_P(GridMoves, LeadToTheNearestElementButtonInLineOrStay)
{
    const Move& m = GetParam();
    EXPECT_EQ(moveOnGrid(m.window->description, control(m.from), m.move), control(m.to));
}

using enum GridMove;

INSTANTIATE_TEST_SUITE_P(BothMainWindows, GridMoves,
    testing::Values(
        // Along a row, and over the gap between the second and the
        // thirteenth column.
        Move { &Form1, "Fe", Right, "Co" }, Move { &Form1, "Fe", Left, "Mn" }, Move { &Form1, "Mg", Right, "Al" },
        Move { &Form1, "B", Left, "Be" }, Move { &Form1, "H", Right, "He" },
        // Along a column, over the empty seventh-row cell above Lu.
        Move { &Form1, "Mg", Down, "Ca" }, Move { &Form1, "Ca", Up, "Mg" }, Move { &Form1, "Lu", Up, "At" },
        Move { &Form1, "At", Down, "Lu" },
        // Into, within and out of the lanthanide and actinide rows.
        Move { &Form1, "Rf", Down, "Ce" }, Move { &Form1, "Ce", Down, "Th" }, Move { &Form1, "Th", Up, "Ce" },
        Move { &Form1, "Ce", Up, "Rf" },
        // Edges: the move stays.
        Move { &Form1, "B", Up, "B" }, Move { &Form1, "H", Up, "H" }, Move { &Form1, "H", Left, "H" },
        Move { &Form1, "He", Right, "He" }, Move { &Form1, "Lr", Down, "Lr" }, Move { &Form1, "Mt", Right, "Mt" },
        Move { &Form1, "Sc", Up, "Sc" }, Move { &Form1, "Ac", Down, "Ac" },
        // The ends of the row.
        Move { &Form1, "Fe", RowStart, "K" }, Move { &Form1, "Fe", RowEnd, "Kr" },
        Move { &Form1, "Nd", RowStart, "Ce" }, Move { &Form1, "Nd", RowEnd, "Lu" }, Move { &Form1, "K", RowStart, "K" },
        Move { &Form1, "H", RowEnd, "He" },
        // The Thai window shares the grid.
        Move { &Form2, "Mg", Right, "Al" }, Move { &Form2, "Lu", Up, "At" }, Move { &Form2, "Rf", Down, "Ce" },
        Move { &Form2, "B", Up, "B" }, Move { &Form2, "Es", RowEnd, "Lr" }, Move { &Form2, "Es", RowStart, "Th" }),
    [](const testing::TestParamInfo<Move>& info) {
        return std::string(info.param.window->description.name) + "_" + info.param.from + "_" + nameOf(info.param.move);
    });

// Every move from every element button of both windows either stays, where
// no element button lies that way in line, or leads to one in line that way
// with none between, and the opposite move leads back.
TEST(GridMovesEverywhere, StayOnlyAtAnEdgeAndReverse)
{
    const std::pair<GridMove, GridMove> opposite[] = { { Left, Right }, { Right, Left }, { Up, Down }, { Down, Up } };
    for (const WindowClass* window : { &Form1, &Form2 }) {
        const WindowDescription& w = window->description;
        for (const catalogue::Element& e : catalogue::all()) {
            for (const auto& [move, back] : opposite) {
                const bool alongRow = move == Left || move == Right;
                const int sign = move == Left || move == Up ? -1 : 1;
                auto ahead = [&](const catalogue::Element& o) {
                    return alongRow ? o.row == e.row && (o.column - e.column) * sign > 0
                                    : o.column == e.column && (o.row - e.row) * sign > 0;
                };
                const std::string_view to = moveOnGrid(w, e.control, move);
                SCOPED_TRACE(std::string(w.name) + " " + std::string(e.control) + " " + nameOf(move));
                if (to == e.control) {
                    EXPECT_FALSE(std::ranges::any_of(catalogue::all(), ahead));
                    continue;
                }
                const catalogue::Element* target = catalogue::find(to);
                ASSERT_NE(target, nullptr);
                ASSERT_TRUE(ahead(*target));
                const int gap = alongRow ? std::abs(target->column - e.column) : std::abs(target->row - e.row);
                EXPECT_FALSE(std::ranges::any_of(catalogue::all(), [&](const catalogue::Element& o) {
                    const int d = alongRow ? std::abs(o.column - e.column) : std::abs(o.row - e.row);
                    return ahead(o) && d < gap;
                }));
                EXPECT_EQ(moveOnGrid(w, to, back), e.control);
            }
        }
    }
}

struct NotAnElement {
    const WindowClass* window;
    const char* control;
};

class NotElementButtons : public testing::TestWithParam<NotAnElement> { };

TEST_P(NotElementButtons, NeitherMoveNorDescribe)
{
    const WindowDescription& w = GetParam().window->description;
    EXPECT_EQ(elementButton(w, GetParam().control), nullptr);
    for (GridMove move : { Left, Right, Up, Down, RowStart, RowEnd })
        EXPECT_EQ(moveOnGrid(w, GetParam().control, move), "") << nameOf(move);
    EXPECT_EQ(elementDescription(w, GetParam().control), "");
}

// A legend swatch, the Exit and language buttons, a text box, and the About
// windows' OK button, which shares Hydrogen's control name.
INSTANTIATE_TEST_SUITE_P(OtherControls, NotElementButtons,
    testing::Values(NotAnElement { &Form1, "Command107" }, NotAnElement { &Form1, "Command78" },
        NotAnElement { &Form2, "Command114" }, NotAnElement { &Form1, "txt1" }, NotAnElement { &About, "Command1" },
        NotAnElement { &Form3, "Command1" }),
    [](const testing::TestParamInfo<NotAnElement>& info) {
        return std::string(info.param.window->description.name) + "_" + info.param.control;
    });

struct Described {
    const WindowClass* window;
    const char* symbol;
    const char* description;
};

class ElementDescriptions : public testing::TestWithParam<Described> { };

TEST_P(ElementDescriptions, GiveClassPlaceAndThePanelUnderTheWindowsOwnFieldNames)
{
    EXPECT_EQ(elementDescription(GetParam().window->description, control(GetParam().symbol)), GetParam().description);
}

// The class comes first, in the legend's own words, then the place in the
// table and the panel's values; hydrogen and helium, whose colour the legend
// leaves out, have no class words. Period and group follow the grid cell, and
// the two rows below the table are named.
INSTANTIATE_TEST_SUITE_P(BothMainWindows, ElementDescriptions,
    testing::Values(Described { &Form1, "Fe",
                        "Metals, period 4, group 8, Name Iron, Number 26, Weight 55.847, Melts 1535 C, Boils 2750 C" },
        Described { &Form1, "As",
            "Metalloids, period 4, group 15, Name Arsenic, Number 33, Weight 74.9216, Melts 817 C @ 28ATM, Boils "
            "Sublimes at 613" },
        Described { &Form1, "O",
            "Nonmetals, period 2, group 16, Name Oxygen, Number 8, Weight 15.9994, Melts -218.4 C, Boils -183.0 C" },
        Described {
            &Form1, "H", "period 1, group 1, Name Hydrogen, Number 1, Weight 1.0079, Melts -259.14C, Boils -252.87c" },
        Described { &Form1, "He",
            "period 1, group 18, Name Helium, Number 2, Weight 4.0026, Melts -272C @ 26ATM C, Boils -268.6 C" },
        Described {
            &Form1, "Ce", "Metals, lanthanides, Name Cerium, Number 58, Weight 140.12, Melts 795 C, Boils 3257 C" },
        Described { &Form1, "Rf",
            "Metals, period 7, group 4, Name Rutherfordium, Number 104, Weight (261), Melts N/A C, Boils N/A C" },
        // โลหะ (metals), คาบ 4 (period 4), หมู่ 8 (group 8); ชื่อ, เลข,
        // นำหนัก, จุดหลอมเหลว, จุดเดือด: the Thai window's labels.
        Described { &Form2, "Fe",
            "\u0E42\u0E25\u0E2B\u0E30, \u0E04\u0E32\u0E1A 4, \u0E2B\u0E21\u0E39\u0E48 8, "
            "\u0E0A\u0E37\u0E48\u0E2D Iron, \u0E40\u0E25\u0E02 26, \u0E19\u0E33\u0E2B\u0E19\u0E31\u0E01 55.847, "
            "\u0E08\u0E38\u0E14\u0E2B\u0E25\u0E2D\u0E21\u0E40\u0E2B\u0E25\u0E27 1535 C, "
            "\u0E08\u0E38\u0E14\u0E40\u0E14\u0E37\u0E2D\u0E14 2750 C" },
        // กึ่งโลหะ (metalloids), อโลหะ (nonmetals).
        Described { &Form2, "Si",
            "\u0E01\u0E36\u0E48\u0E07\u0E42\u0E25\u0E2B\u0E30, \u0E04\u0E32\u0E1A 3, "
            "\u0E2B\u0E21\u0E39\u0E48 14, \u0E0A\u0E37\u0E48\u0E2D Silicon, "
            "\u0E40\u0E25\u0E02 14, \u0E19\u0E33\u0E2B\u0E19\u0E31\u0E01 28.0855, "
            "\u0E08\u0E38\u0E14\u0E2B\u0E25\u0E2D\u0E21\u0E40\u0E2B\u0E25\u0E27 1410 C, "
            "\u0E08\u0E38\u0E14\u0E40\u0E14\u0E37\u0E2D\u0E14 2355 C" },
        Described { &Form2, "Ne",
            "\u0E2D\u0E42\u0E25\u0E2B\u0E30, \u0E04\u0E32\u0E1A 2, \u0E2B\u0E21\u0E39\u0E48 18, "
            "\u0E0A\u0E37\u0E48\u0E2D Neon, \u0E40\u0E25\u0E02 10, "
            "\u0E19\u0E33\u0E2B\u0E19\u0E31\u0E01 20.17, "
            "\u0E08\u0E38\u0E14\u0E2B\u0E25\u0E2D\u0E21\u0E40\u0E2B\u0E25\u0E27 -248.6 C, "
            "\u0E08\u0E38\u0E14\u0E40\u0E14\u0E37\u0E2D\u0E14 -246.1 C" },
        // แอกทิไนด์: the actinides.
        Described { &Form2, "Th",
            "\u0E42\u0E25\u0E2B\u0E30, \u0E41\u0E2D\u0E01\u0E17\u0E34\u0E44\u0E19\u0E14\u0E4C, "
            "\u0E0A\u0E37\u0E48\u0E2D Thorium, \u0E40\u0E25\u0E02 90, "
            "\u0E19\u0E33\u0E2B\u0E19\u0E31\u0E01 232.0381, "
            "\u0E08\u0E38\u0E14\u0E2B\u0E25\u0E2D\u0E21\u0E40\u0E2B\u0E25\u0E27 1750 C, "
            "\u0E08\u0E38\u0E14\u0E40\u0E14\u0E37\u0E2D\u0E14 4790 C" }),
    [](const testing::TestParamInfo<Described>& info) {
        return std::string(info.param.window->description.name) + "_" + info.param.symbol;
    });

// The element the panel shows says so first, in the window's language
// (เลือกแล้ว, chosen, on the Thai one); the rest stays as it was.
TEST(SelectedElementDescriptions, SaySoFirst)
{
    for (const auto& [window, selected] : { std::pair { &Form1, "Selected, " },
             std::pair { &Form2, "\u0E40\u0E25\u0E37\u0E2D\u0E01\u0E41\u0E25\u0E49\u0E27, " } }) {
        const WindowDescription& w = window->description;
        for (std::string_view symbol : { "Fe", "H", "Ce" })
            EXPECT_EQ(elementDescription(w, control(symbol), true), selected + elementDescription(w, control(symbol)))
                << w.name << " " << symbol;
        EXPECT_EQ(elementDescription(w, "Command78", true), "");
    }
}

// Every element button of both windows starts its description with the
// words of the legend entry in its own colour, and each swatch reads those
// words; the legend labels beside the swatches show the same words.
TEST(LegendWords, NameEachClassAsTheLegendShowsIt)
{
    using enum catalogue::ColourClass;
    struct Legend {
        const WindowClass* window;
        const char* swatch;
        const char* label;
        catalogue::ColourClass colourClass;
    };
    for (const Legend& l : { Legend { &Form1, "Command107", "Label7", Metal },
             Legend { &Form1, "Command108", "Label8", Metalloid }, Legend { &Form1, "Command113", "Label9", Nonmetal },
             Legend { &Form2, "Command107", "Label7", Metal }, Legend { &Form2, "Command108", "Label8", Metalloid },
             Legend { &Form2, "Command113", "Label9", Nonmetal } }) {
        const WindowDescription& w = l.window->description;
        SCOPED_TRACE(std::string(w.name) + " " + l.swatch);
        const Control* label = findControl(w, l.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(legendWords(w, l.colourClass), label->caption);
        EXPECT_EQ(swatchWords(w, l.swatch), label->caption);
        EXPECT_EQ(swatchLabel(w, l.swatch), l.label);
    }
    for (const WindowClass* window : { &Form1, &Form2 }) {
        const WindowDescription& w = window->description;
        EXPECT_EQ(legendWords(w, FirstPeriod), "");
        for (const catalogue::Element& e : catalogue::all()) {
            const std::string words(legendWords(w, e.colourClass));
            const std::string description = elementDescription(w, e.control);
            // Without class words the place comes first: period 1.
            if (words.empty())
                EXPECT_TRUE(
                    description.starts_with(w.language == Language::Thai ? "\u0E04\u0E32\u0E1A 1, " : "period 1, "))
                    << w.name << " " << e.symbol << ": " << description;
            else
                EXPECT_TRUE(description.starts_with(words + ", ")) << w.name << " " << e.symbol << ": " << description;
        }
    }
    // Not swatches: an element button, Exit (red, but not the nonmetals'
    // red), a language button and the About window's OK button.
    for (const char* other : { "Command33", "Command78", "Command114" }) {
        EXPECT_EQ(swatchWords(Form1.description, other), "") << other;
        EXPECT_EQ(swatchLabel(Form1.description, other), "") << other;
    }
    EXPECT_EQ(swatchWords(About.description, "Command1"), "");
    EXPECT_EQ(swatchLabel(About.description, "Command1"), "");
}

struct Typed {
    const char* typed;
    const char* symbol; // of the element reached, or "" for none
};

class TypedSearches : public testing::TestWithParam<Typed> { };

TEST_P(TypedSearches, ReachASymbolFirstThenASymbolStartThenANameStart)
{
    for (const WindowClass* window : { &Form1, &Form2 }) {
        const std::string_view reached = elementTypedTo(window->description, GetParam().typed);
        if (*GetParam().symbol == '\0')
            EXPECT_EQ(reached, "") << window->description.name;
        else
            EXPECT_EQ(reached, control(GetParam().symbol)) << window->description.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothMainWindows, TypedSearches,
    testing::Values(
        // A symbol equal to the letters, in any case.
        Typed { "fe", "Fe" }, Typed { "FE", "Fe" }, Typed { "w", "W" }, Typed { "W", "W" },
        // O, not Os, which only starts with it; C before Ca, Cl and Co.
        Typed { "o", "O" }, Typed { "c", "C" },
        // A symbol that starts with the letters, the first in catalogue order.
        Typed { "r", "Rb" },
        // A name that starts with them.
        Typed { "tu", "W" }, Typed { "tungsten", "W" }, Typed { "iro", "Fe" }, Typed { "Hyd", "H" },
        Typed { "gol", "Au" }, Typed { "x", "Xe" }, Typed { "q", "" }, Typed { "fex", "" }, Typed { "", "" },
        Typed { "ironic", "" }),
    [](const testing::TestParamInfo<Typed>& info) {
        return "Row" + std::to_string(info.index) + "_" + (*info.param.typed ? info.param.typed : "empty");
    });

// A letter typed again steps through what the letter finds alone, in the
// order it ranks them, and round to the first.
TEST(TypedAgain, CyclesThroughWhatTheLetterFinds)
{
    struct Step {
        const char* letter;
        const char* from; // symbol, or "" for no element
        const char* to; // symbol, or "" for none
    };
    for (const Step& s : { Step { "b", "B", "Be" }, Step { "b", "Be", "Br" }, Step { "B", "Bk", "B" },
             Step { "b", "Fe", "B" }, Step { "o", "O", "Os" }, Step { "o", "Os", "O" }, Step { "q", "H", "" } }) {
        const std::string_view from = *s.from ? control(s.from) : std::string_view {};
        const std::string_view to = *s.to ? control(s.to) : std::string_view {};
        for (const WindowClass* window : { &Form1, &Form2 })
            EXPECT_EQ(elementTypedAfter(window->description, s.letter, from), to)
                << window->description.name << ": " << s.letter << " from " << s.from;
    }
}

} // namespace
