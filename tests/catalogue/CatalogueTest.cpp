/*
 * Checks the element catalogue against the shape of a periodic table laid out on an 18-column
 * grid. It tests that there is one record per occupied cell, the colour class totals, the order of
 * the button numbers, the format rules for the texts, some records verbatim, unique symbols and
 * numbers, and lookup by control name. occupied() encodes the grid shape and is shared by the
 * placement and numbering tests.
 */
#include "catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using catalogue::ColourClass;
using catalogue::Element;

namespace {

std::string commandName(int n) { return "Command" + std::to_string(n); }

// The occupied cells per row are 2 in row 1, 8 in rows 2 and 3, 18 in rows 4 to 6, and 9 in row 7.
// Any other row holds columns 4 to 17. With rows 8 and 9 that gives 2 + 16 + 54 + 9 + 28 = 109.
bool occupied(int column, int row)
{
    switch (row) {
    case 1:
        return column == 1 || column == 18;
    case 2:
    case 3:
        return column <= 2 || column >= 13;
    case 4:
    case 5:
    case 6:
        return true;
    case 7:
        return column <= 9;
    default:
        return column >= 4 && column <= 17;
    }
}

TEST(Catalogue, HoldsOneRecordForEachOccupiedCellAndNoOther)
{
    ASSERT_EQ(catalogue::all().size(), 109u);
    std::set<std::pair<int, int>> cells;
    for (const Element& e : catalogue::all()) {
        // A record outside the grid shape fails here, and the cell set below catches two records
        // sharing a cell.
        EXPECT_TRUE(occupied(e.column, e.row)) << e.control << " at column " << e.column << ", row " << e.row;
        cells.insert({ e.column, e.row });
    }
    EXPECT_EQ(cells.size(), 109u);
}

TEST(Catalogue, ColourClassesHaveTheirCounts)
{
    std::map<ColourClass, int> counts;
    for (const Element& e : catalogue::all())
        ++counts[e.colourClass];
    EXPECT_EQ(counts[ColourClass::Metal], 85);
    EXPECT_EQ(counts[ColourClass::Nonmetal], 15);
    EXPECT_EQ(counts[ColourClass::Metalloid], 7);
    EXPECT_EQ(counts[ColourClass::FirstPeriod], 2);
    // The FirstPeriod class must be used exactly for row 1.
    for (const Element& e : catalogue::all())
        EXPECT_EQ(e.colourClass == ColourClass::FirstPeriod, e.row == 1) << e.control;
}

TEST(Catalogue, ButtonsAreNumberedColumnByColumnWithFourCellsPassedOver)
{
    auto at = [](int column, int row) -> std::string {
        for (const Element& e : catalogue::all())
            if (e.column == column && e.row == row)
                return std::string(e.control);
        return {};
    };
    // These four cells are numbered 109 to 112 instead of taking their place in the sequence.
    const std::map<std::pair<int, int>, int> passedOver
        = { { { 7, 7 }, 109 }, { { 8, 7 }, 110 }, { { 9, 7 }, 111 }, { { 18, 1 }, 112 } };
    // Rows 1 to 7 are walked column by column, top to bottom, and each occupied cell takes the
    // next number.
    int next = 1;
    for (int column = 1; column <= 18; ++column)
        for (int row = 1; row <= 7; ++row) {
            if (!occupied(column, row))
                continue;
            if (const auto found = passedOver.find({ column, row }); found != passedOver.end())
                EXPECT_EQ(at(column, row), commandName(found->second));
            else
                EXPECT_EQ(at(column, row), commandName(next++)) << "column " << column << ", row " << row;
        }
    // Rows 1 to 7 have 81 occupied cells; 81 minus the 4 passed over is 77, so the counter ends at
    // 78 and Command78 is never used.
    EXPECT_EQ(next, 78);
    // Rows 8 and 9 run left to right from 79 and 93; for example, column 17 of row 9 is Command93
    // + 13 = Command106.
    for (int column = 4; column <= 17; ++column) {
        EXPECT_EQ(at(column, 8), commandName(79 + column - 4));
        EXPECT_EQ(at(column, 9), commandName(93 + column - 4));
    }
}

TEST(Catalogue, TextsArePrintableAsciiWithoutEdgeOrDoubledBlanks)
{
    for (const Element& e : catalogue::all()) {
        const std::string_view texts[] = { e.control, e.symbol, e.name, e.number, e.weight, e.melting, e.boiling };
        for (std::string_view t : texts) {
            ASSERT_FALSE(t.empty()) << e.control;
            EXPECT_NE(t.front(), ' ') << e.control << ": \"" << t << '"';
            EXPECT_NE(t.back(), ' ') << e.control << ": \"" << t << '"';
            EXPECT_EQ(t.find("  "), std::string_view::npos) << e.control << ": \"" << t << '"';
            for (char c : t)
                EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << e.control << ": \"" << t << '"';
        }
        EXPECT_LE(e.symbol.size(), 3u);
        EXPECT_LE(e.name.size(), 13u);
        EXPECT_LE(e.number.size(), 3u);
        // Numbers must be digits only, which is also what later parsing with std::stoi relies on.
        EXPECT_EQ(e.number.find_first_not_of("0123456789"), std::string_view::npos) << e.control;
        EXPECT_LE(e.weight.size(), 9u);
        EXPECT_LE(e.melting.size(), 15u);
        EXPECT_LE(e.boiling.size(), 15u);
    }
}

// The expected texts for one record, compared field by field with what find returns.
struct Record {
    const char* control;
    const char* symbol;
    const char* name;
    const char* number;
    const char* weight;
    const char* melting;
    const char* boiling;
};

// Records whose texts keep their own forms: unit marks, case, pressures and
// the handbook's uncertainty written as decimals.
const Record edgeRecords[] = {
    { "Command52", "Tl", "Thallium", "81", "204.37", "303.5 C", "1457.10 C" },
    { "Command18", "Ti", "Titanium", "22", "47.90", "1660 C", "3287 C" },
    { "Command1", "H", "Hydrogen", "1", "1.0079", "-259.14C", "-252.87c" },
    { "Command112", "He", "Helium", "2", "4.0026", "-272C @ 26ATM C", "-268.6 C" },
    { "Command60", "As", "Arsenic", "33", "74.9216", "817 C @ 28ATM", "Sublimes at 613" },
    { "Command71", "I", "Iodine", "53", "126.9045", "113.5 C", "184.35 C" },
    { "Command24", "Ta", "Tantalum", "73", "180.947", "2996 C", "5425.100 C" },
    { "Command28", "W", "Tungsten", "74", "183.85", "3410.20 C", "5660 C" },
    { "Command43", "Ag", "Silver", "47", "107.868", "961.93 C", "2212 C" },
    { "Command96", "Np", "Neptunium", "93", "237.0482", "640 C", "3902 C" },
    { "Command101", "Cf", "Californium", "98", "(251)", "N/A C", "N/A C" },
    { "Command2", "Li", "Lithium", "3", "6.94", "180.54 C", "1347 C" },
    { "Command3", "Na", "Sodium", "11", "22.98977", "97.8 C", "882.9 C" },
    { "Command44", "Au", "Gold", "79", "196.9665", "1064.43 C", "2807 c" },
};

TEST(Catalogue, EdgeRecordsComeBackCharacterForCharacter)
{
    for (const Record& r : edgeRecords) {
        // Tags each failure with its control name.
        SCOPED_TRACE(r.control);
        const Element* e = catalogue::find(r.control);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->control, r.control);
        EXPECT_EQ(e->symbol, r.symbol);
        EXPECT_EQ(e->name, r.name);
        EXPECT_EQ(e->number, r.number);
        EXPECT_EQ(e->weight, r.weight);
        EXPECT_EQ(e->melting, r.melting);
        EXPECT_EQ(e->boiling, r.boiling);
    }
}

TEST(Catalogue, SymbolsAndNumbersNameOneElementEach)
{
    std::set<std::string_view> symbols;
    std::set<int> numbers;
    for (const Element& e : catalogue::all()) {
        EXPECT_TRUE(symbols.insert(e.symbol).second) << e.control << ": \"" << e.symbol << "\" twice";
        EXPECT_TRUE(numbers.insert(std::stoi(std::string(e.number))).second)
            << e.control << ": " << e.number << " twice";
    }
    // There are 109 distinct numbers and they lie between 1 and 109, so every number from 1 to 109
    // occurs exactly once.
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 109);
}

TEST(Catalogue, SharedTextsBelongToTheRecordsThatShareThem)
{
    std::map<std::string_view, int> melting, boiling;
    for (const Element& e : catalogue::all()) {
        melting[e.melting]++;
        boiling[e.boiling]++;
    }
    EXPECT_EQ(melting["N/A C"], 14);
    EXPECT_EQ(boiling["N/A C"], 16);
    // These record pairs carry identical weight texts.
    EXPECT_EQ(catalogue::find("Command100")->weight, catalogue::find("Command99")->weight);
    EXPECT_EQ(catalogue::find("Command25")->weight, catalogue::find("Command109")->weight);
}

TEST(Catalogue, OnlyElementButtonsHaveRecords)
{
    // Near misses must not match: wrong case, a leading zero, a trailing blank, the empty string,
    // an element's name or symbol, and button numbers that have no element.
    for (const char* name : { "Command78", "Command107", "Command108", "Command113", "Command114", "Command115",
             "Command0", "Command116", "command1", "Command01", "Command1 ", "txt1", "Label1", "", "Iron", "Fe" })
        EXPECT_EQ(catalogue::find(name), nullptr) << '"' << name << '"';
    // find must return a pointer into the same storage that all() walks, not a separate copy.
    for (const Element& e : catalogue::all())
        EXPECT_EQ(catalogue::find(e.control), &e);
}

} // namespace
