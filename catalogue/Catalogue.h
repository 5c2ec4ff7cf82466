/*
 * Holds the element records as one constexpr array, checked at compile time, and the table that
 * maps each record's five texts to the info-panel text boxes. Two consteval functions walk the
 * array, one pair by pair and one record after record, and static_asserts turn any duplicate
 * control name, duplicate element name, off-grid cell or out-of-order record into a build error.
 * find() scans the array by control name and hands back a pointer into it. selectElement then
 * writes the record's texts through panelFields, in that table's order. Nothing here allocates or
 * changes once the program is built.
 */
#pragma once

// The element catalogue: one constant record for each of the 109 element
// buttons of the periodic-table grid. The texts are display strings, shown
// exactly as stored: their unit marks, case and spacing, and the handbook
// values of their day, are the catalogue's own. tests/catalogue holds every
// record against a reference data set and lists the values kept on purpose.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace catalogue {

// One of four values per record, held in one byte. Inside namespace detail the table names the
// values bare through the using-enum declaration; outside it they need the ColourClass:: prefix.
enum class ColourClass : std::uint8_t { Metal, Metalloid, Nonmetal, FirstPeriod };

// Every field is a string_view into a string literal or a plain int, so the record is a literal
// type that the constexpr array and the consteval checks can hold. Each view stays valid for the
// whole program. The record owns no memory, so copying it copies only the views.
struct Element {
    // find() compares this exactly and case-sensitively, so a lookup must use the control's name
    // as passed in the Click. controlsAndCellsUnique() stops the build if two records share it.
    std::string_view control; // the button's name in both main windows, and the key
    // Nothing in this header reads it beyond storing it, and neither consteval check compares it.
    std::string_view symbol; // the button's caption
    // cellsInRangeAndOrdered() fails the build for any value outside this range, such as 0 or 19.
    int column; // 1 to 18
    // Because rows 8 and 9 come after the seven periods, grid order puts the lanthanide and
    // actinide records last in the array, as the table shows.
    int row; // 1 to 7 the periods, 8 the lanthanide row, 9 the actinide row
    // Neither consteval check looks at this field. Every record must still name one of the four
    // values.
    ColourClass colourClass;
    // This is the only text field checked for duplicates. The other four texts may repeat freely,
    // as the many "N/A C" entries do.
    std::string_view name; // written to txt1
    // Kept as text, not a number, so it reaches the text box unchanged. The array is ordered by
    // cell, not by this value, so Hf ("72") follows La ("57").
    std::string_view number; // txt2
    // Written to the panel exactly as stored; parenthesised entries such as "(209)" pass through
    // unchanged, since nothing here parses them.
    std::string_view weight; // txt3
    // Free text, not always a plain temperature: entries such as "817 C @ 28ATM" or "N/A C" are
    // written to the panel verbatim.
    std::string_view melting; // txt4
    // Free text like the melting field, so "Sublimes at 613" is as valid here as "1347 C".
    std::string_view boiling; // txt5
};

namespace detail {
    using enum ColourClass;

    // In grid order: grid row, then grid column.
    // clang-format off
    inline constexpr std::array<Element, 109> elements { {
        // control     symbol col row class        name            number weight       melting            boiling
        {"Command1",   "H",    1, 1, FirstPeriod, "Hydrogen",     "1",   "1.0079",    "-259.14C",        "-252.87c"},
        {"Command112", "He",  18, 1, FirstPeriod, "Helium",       "2",   "4.0026",    "-272C @ 26ATM C", "-268.6 C"},
        {"Command2",   "Li",   1, 2, Metal,       "Lithium",      "3",   "6.94",      "180.54 C",        "1347 C"},
        {"Command8",   "Be",   2, 2, Metal,       "Beryllium",    "4",   "9.01218",   "1278 C",          "2970 C"},
        {"Command48",  "B",   13, 2, Metalloid,   "Boron",        "5",   "10.81",     "2300 C",          "2550 C"},
        {"Command53",  "C",   14, 2, Nonmetal,    "Carbon",       "6",   "12.011",    "3500 C",          "4827 C"},
        {"Command58",  "N",   15, 2, Nonmetal,    "Nitrogen",     "7",   "14.0067",   "-209.9 C",        "-195.8 C"},
        {"Command63",  "O",   16, 2, Nonmetal,    "Oxygen",       "8",   "15.9994",   "-218.4 C",        "-183.0 C"},
        {"Command68",  "F",   17, 2, Nonmetal,    "Fluorine",     "9",   "18.998403", "-219.62 C",       "-188.14C"},
        {"Command73",  "Ne",  18, 2, Nonmetal,    "Neon",         "10",  "20.17",     "-248.6 C",        "-246.1 C"},
        {"Command3",   "Na",   1, 3, Metal,       "Sodium",       "11",  "22.98977",  "97.8 C",          "882.9 C"},
        {"Command9",   "Mg",   2, 3, Metal,       "Magnesium",    "12",  "24.305",    "638.8 C",         "1090 C"},
        {"Command49",  "Al",  13, 3, Metal,       "Aluminum",     "13",  "26.98154",  "660.37 C",        "2467 C"},
        {"Command54",  "Si",  14, 3, Metalloid,   "Silicon",      "14",  "28.0855",   "1410 C",          "2355 C"},
        {"Command59",  "P",   15, 3, Nonmetal,    "Phosphorus",   "15",  "30.97376",  "44.1 C",          "280 C"},
        {"Command64",  "S",   16, 3, Nonmetal,    "Sulfur",       "16",  "32.06",     "112.8 C",         "444.6 C"},
        {"Command69",  "Cl",  17, 3, Nonmetal,    "Chlorine",     "17",  "35.453",    "-100.98 C",       "-34.6 C"},
        {"Command74",  "Ar",  18, 3, Nonmetal,    "Argon",        "18",  "39.948",    "-189.3 C",        "-186 C"},
        {"Command4",   "K",    1, 4, Metal,       "Potassium",    "19",  "39.0983",   "63.65 C",         "774 C"},
        {"Command10",  "Ca",   2, 4, Metal,       "Calcium",      "20",  "40.08",     "839 C",           "1484.4 C"},
        {"Command14",  "Sc",   3, 4, Metal,       "Scandium",     "21",  "44.9559",   "1539 C",          "2832 C"},
        {"Command18",  "Ti",   4, 4, Metal,       "Titanium",     "22",  "47.90",     "1660 C",          "3287 C"},
        {"Command22",  "V",    5, 4, Metal,       "Vanadium",     "23",  "50.9415",   "1890.10 C",       "3380 C"},
        {"Command26",  "Cr",   6, 4, Metal,       "Chromium",     "24",  "51.996",    "1857 C",          "2672 C"},
        {"Command30",  "Mn",   7, 4, Metal,       "Manganese",    "25",  "54.9380",   "1245 C",          "1962 C"},
        {"Command33",  "Fe",   8, 4, Metal,       "Iron",         "26",  "55.847",    "1535 C",          "2750 C"},
        {"Command36",  "Co",   9, 4, Metal,       "Cobalt",       "27",  "58.9332",   "1495 C",          "2870 C"},
        {"Command39",  "Ni",  10, 4, Metal,       "Nickel",       "28",  "58.71",     "1453 C",          "2732 C"},
        {"Command42",  "Cu",  11, 4, Metal,       "Copper",       "29",  "63.546",    "1083 C",          "2567 C"},
        {"Command45",  "Zn",  12, 4, Metal,       "Zinc",         "30",  "65.38",     "419.58 C",        "907 C"},
        {"Command50",  "Ga",  13, 4, Metal,       "Gallium",      "31",  "69.735",    "29.78 C",         "2403 C"},
        {"Command55",  "Ge",  14, 4, Metalloid,   "Germanium",    "32",  "72.59",     "937.4 C",         "2830 C"},
        {"Command60",  "As",  15, 4, Metalloid,   "Arsenic",      "33",  "74.9216",   "817 C @ 28ATM",   "Sublimes at 613"},
        {"Command65",  "Se",  16, 4, Nonmetal,    "Selenium",     "34",  "78.96",     "217 C",           "684.9 C"},
        {"Command70",  "Br",  17, 4, Nonmetal,    "Bromine",      "35",  "79.904",    "-7.2 C",          "58.78 C"},
        {"Command75",  "Kr",  18, 4, Nonmetal,    "Krypton",      "36",  "83.80",     "-157.2 C",        "-153.4 C"},
        {"Command5",   "Rb",   1, 5, Metal,       "Rubidium",     "37",  "85.467",    "38.89 C",         "688 C"},
        {"Command11",  "Sr",   2, 5, Metal,       "Strontium",    "38",  "87.62",     "769 C",           "1384 C"},
        {"Command15",  "Y",    3, 5, Metal,       "Yttrium",      "39",  "88.9059",   "1523 C",          "3337 C"},
        {"Command19",  "Zr",   4, 5, Metal,       "Zirconium",    "40",  "91.22",     "1852.2 C",        "4377 C"},
        {"Command23",  "Nb",   5, 5, Metal,       "Niobium",      "41",  "92.9064",   "2468.10 C",       "4927 C"},
        {"Command27",  "Mo",   6, 5, Metal,       "Molybdenum",   "42",  "95.94",     "2617 C",          "4612 C"},
        {"Command31",  "Tc",   7, 5, Metal,       "Technetium",   "43",  "98.9062",   "2200.50 C",       "4877 C"},
        {"Command34",  "Ru",   8, 5, Metal,       "Ruthenium",    "44",  "101.07",    "2250 C",          "3900 C"},
        {"Command37",  "Rh",   9, 5, Metal,       "Rhodium",      "45",  "102.9055",  "1966.3 C",        "3727 C"},
        {"Command40",  "Pd",  10, 5, Metal,       "Palladium",    "46",  "106.4",     "1552 C",          "2927 C"},
        {"Command43",  "Ag",  11, 5, Metal,       "Silver",       "47",  "107.868",   "961.93 C",        "2212 C"},
        {"Command46",  "Cd",  12, 5, Metal,       "Cadmium",      "48",  "112.41",    "320.9 C",         "765 C"},
        {"Command51",  "In",  13, 5, Metal,       "Indium",       "49",  "114.82",    "156.61 C",        "2000.10 C"},
        {"Command56",  "Sn",  14, 5, Metal,       "Tin",          "50",  "118.69",    "231.9 C",         "2270 C"},
        {"Command61",  "Sb",  15, 5, Metalloid,   "Antimony",     "51",  "121.75",    "630 C",           "1750 C"},
        {"Command66",  "Te",  16, 5, Metalloid,   "Tellurium",    "52",  "127.60",    "449.5 C",         "989.8 C"},
        {"Command71",  "I",   17, 5, Nonmetal,    "Iodine",       "53",  "126.9045",  "113.5 C",         "184.35 C"},
        {"Command76",  "Xe",  18, 5, Nonmetal,    "Xenon",        "54",  "131.30",    "-119 C",          "-108.1 C"},
        {"Command6",   "Cs",   1, 6, Metal,       "Cesium",       "55",  "132.9054",  "28.5 C",          "678.4 C"},
        {"Command12",  "Ba",   2, 6, Metal,       "Barium",       "56",  "137.33",    "725 C",           "1805 C"},
        {"Command16",  "La",   3, 6, Metal,       "Lanthanum",    "57",  "138.9055",  "920 C",           "3469 C"},
        {"Command20",  "Hf",   4, 6, Metal,       "Hafnium",      "72",  "178.49",    "2150 C",          "5400 C"},
        {"Command24",  "Ta",   5, 6, Metal,       "Tantalum",     "73",  "180.947",   "2996 C",          "5425.100 C"},
        {"Command28",  "W",    6, 6, Metal,       "Tungsten",     "74",  "183.85",    "3410.20 C",       "5660 C"},
        {"Command32",  "Re",   7, 6, Metal,       "Rhenium",      "75",  "186.207",   "3180 C",          "5627 C"},
        {"Command35",  "Os",   8, 6, Metal,       "Osmium",       "76",  "190.2",     "3045 C",          "5027 C"},
        {"Command38",  "Ir",   9, 6, Metal,       "Iridium",      "77",  "192.22",    "2410 C",          "4527.100 C"},
        {"Command41",  "Pt",  10, 6, Metal,       "Platinum",     "78",  "195.09",    "1772 C",          "3827 C"},
        {"Command44",  "Au",  11, 6, Metal,       "Gold",         "79",  "196.9665",  "1064.43 C",       "2807 c"},
        {"Command47",  "Hg",  12, 6, Metal,       "Mercury",      "80",  "200.59",    "-38.87 C",        "356.58 C"},
        {"Command52",  "Tl",  13, 6, Metal,       "Thallium",     "81",  "204.37",    "303.5 C",         "1457.10 C"},
        {"Command57",  "Pb",  14, 6, Metal,       "Lead",         "82",  "207.2",     "327.5 C",         "1740 C"},
        {"Command62",  "Bi",  15, 6, Metal,       "Bismuth",      "83",  "208.9804",  "271.3 C",         "1560.5 C"},
        {"Command67",  "Po",  16, 6, Metal,       "Polonium",     "84",  "(209)",     "254 C",           "962 C"},
        {"Command72",  "At",  17, 6, Metalloid,   "Astatine",     "85",  "(210)",     "302 C",           "337 C"},
        {"Command77",  "Rn",  18, 6, Nonmetal,    "Radon",        "86",  "(222)",     "-71 C",           "-61.8 C"},
        {"Command7",   "Fr",   1, 7, Metal,       "Francium",     "87",  "(223)",     "27 C",            "677 C"},
        {"Command13",  "Ra",   2, 7, Metal,       "Radium",       "88",  "(226)",     "700 C",           "1737 C"},
        {"Command17",  "Ac",   3, 7, Metal,       "Actinium",     "89",  "(227)",     "1050 C",          "3200 C"},
        {"Command21",  "Rf",   4, 7, Metal,       "Rutherfordium", "104", "(261)",     "N/A C",           "N/A C"},
        {"Command25",  "Db",   5, 7, Metal,       "Dubnium",      "105", "(262)",     "N/A C",           "N/A C"},
        {"Command29",  "Sg",   6, 7, Metal,       "Seaborgium",   "106", "(263)",     "N/A C",           "N/A C"},
        {"Command109", "Bh",   7, 7, Metal,       "Bohrium",      "107", "(262)",     "N/A C",           "N/A C"},
        {"Command110", "Hs",   8, 7, Metal,       "Hassium",      "108", "(265)",     "N/A C",           "N/A C"},
        {"Command111", "Mt",   9, 7, Metal,       "Meitnerium",   "109", "(267)",     "N/A C",           "N/A C"},
        {"Command79",  "Ce",   4, 8, Metal,       "Cerium",       "58",  "140.12",    "795 C",           "3257 C"},
        {"Command80",  "Pr",   5, 8, Metal,       "Praseodymium", "59",  "140.9077",  "935 C",           "3512 C"},
        {"Command81",  "Nd",   6, 8, Metal,       "Neodymium",    "60",  "144.24",    "1010 C",          "3127 C"},
        {"Command82",  "Pm",   7, 8, Metal,       "Promethium",   "61",  "(145)",     "N/A C",           "N/A C"},
        {"Command83",  "Sm",   8, 8, Metal,       "Samarium",     "62",  "150.4",     "1072 C",          "1900 C"},
        {"Command84",  "Eu",   9, 8, Metal,       "Europium",     "63",  "151.96",    "822 C",           "1597 C"},
        {"Command85",  "Gd",  10, 8, Metal,       "Gadolinium",   "64",  "157.25",    "1311 C",          "3233 C"},
        {"Command86",  "Tb",  11, 8, Metal,       "Terbium",      "65",  "158.9254",  "1360 C",          "3041 C"},
        {"Command87",  "Dy",  12, 8, Metal,       "Dysprosium",   "66",  "162.50",    "1412 C",          "2562 C"},
        {"Command88",  "Ho",  13, 8, Metal,       "Holmium",      "67",  "164.9304",  "1470 C",          "2720 C"},
        {"Command89",  "Er",  14, 8, Metal,       "Erbium",       "68",  "167.26",    "1522 C",          "2510 C"},
        {"Command90",  "Tm",  15, 8, Metal,       "Thulium",      "69",  "168.9342",  "1545 C",          "1727 C"},
        {"Command91",  "Yb",  16, 8, Metal,       "Ytterbium",    "70",  "173.04",    "824 C",           "1193 C"},
        {"Command92",  "Lu",  17, 8, Metal,       "Lutetium",     "71",  "174.96",    "1656 C",          "3315 C"},
        {"Command93",  "Th",   4, 9, Metal,       "Thorium",      "90",  "232.0381",  "1750 C",          "4790 C"},
        {"Command94",  "Pa",   5, 9, Metal,       "Protactinium", "91",  "231.0359",  "1600 C",          "N/A C"},
        {"Command95",  "U",    6, 9, Metal,       "Uranium",      "92",  "238.029",   "1132 C",          "3818 C"},
        {"Command96",  "Np",   7, 9, Metal,       "Neptunium",    "93",  "237.0482",  "640 C",           "3902 C"},
        {"Command97",  "Pu",   8, 9, Metal,       "Plutonium",    "94",  "(244)",     "639.5 C",         "3235 C"},
        {"Command98",  "Am",   9, 9, Metal,       "Americium",    "95",  "(243)",     "994 C",           "2607 C"},
        {"Command99",  "Cm",  10, 9, Metal,       "Curium",       "96",  "(247)",     "1340 C",          "N/A C"},
        {"Command100", "Bk",  11, 9, Metal,       "Berkelium",    "97",  "(247)",     "N/A C",           "N/A C"},
        {"Command101", "Cf",  12, 9, Metal,       "Californium",  "98",  "(251)",     "N/A C",           "N/A C"},
        {"Command102", "Es",  13, 9, Metal,       "Einsteinium",  "99",  "(254)",     "N/A C",           "N/A C"},
        {"Command103", "Fm",  14, 9, Metal,       "Fermium",      "100", "(257)",     "N/A C",           "N/A C"},
        {"Command104", "Md",  15, 9, Metal,       "Mendelevium",  "101", "(258)",     "N/A C",           "N/A C"},
        {"Command105", "No",  16, 9, Metal,       "Nobelium",     "102", "(259)",     "N/A C",           "N/A C"},
        {"Command106", "Lr",  17, 9, Metal,       "Lawrencium",   "103", "(260)",     "N/A C",           "N/A C"},
    } };
    // clang-format on

    consteval bool controlsAndCellsUnique()
    {
        // Compares every unordered pair once: for 109 records that is 109 × 108 / 2 = 5886 pairs.
        // The compiler evaluates all of them, so the quadratic cost falls on the build and not on
        // the running program.
        for (std::size_t i = 0; i < elements.size(); ++i)
            for (std::size_t j = i + 1; j < elements.size(); ++j) {
                // Control names and element names are compared here, but symbols and number texts
                // are not, so a repeated symbol or number passes this check.
                if (elements[i].control == elements[j].control || elements[i].name == elements[j].name)
                    return false;
                // A shared (column, row) pair fails the check. The first collision found ends the
                // walk with false.
                if (elements[i].column == elements[j].column && elements[i].row == elements[j].row)
                    return false;
            }
        // Reached only when no pair collides, which includes an array of zero or one records.
        return true;
    }

    // Checks each record against its range and against the record before it, in one pass. A record
    // inserted at the wrong place anywhere in the table therefore stops the build.
    consteval bool cellsInRangeAndOrdered()
    {
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Element& e = elements[i];
            // Same bounds as the field comments: columns 1 to 18, rows 1 to 9.
            if (e.column < 1 || e.column > 18 || e.row < 1 || e.row > 9)
                return false;
            // The first record has no predecessor, so only its range is checked.
            if (i > 0) {
                const Element& p = elements[i - 1];
                // Requires strict order: a later row, or the same row with a greater column.
                // Example: He at (18, 1) then Li at (1, 2) passes because the row rises. Columns 5
                // then 5 on one row fail, and so do columns 6 then 5.
                if (p.row > e.row || (p.row == e.row && p.column >= e.column))
                    return false;
            }
        }
        return true;
    }

    // Evaluated during compilation, so a bad table gives this message as a build error, never a
    // fault at run time.
    static_assert(controlsAndCellsUnique(), "every control name, element name and grid cell appears once");
    // This assertion is what makes the grid order promised by all() hold.
    static_assert(cellsInRangeAndOrdered(), "cells lie on the grid and the table is in grid order");
}

// The info panel: the text box each of a record's five texts is written to,
// in the order a selection writes them.
struct PanelField {
    // Passed to forms::setText as the name of the control to write in the target window.
    std::string_view textBox;
    // A pointer to a string_view member of Element. element->*text reads that field from any
    // record, so one loop can write all five texts.
    std::string_view Element::*text;
};

// Its order is the write order: selectElement walks it front to back, so txt1 is written first and
// txt5 last.
inline constexpr std::array<PanelField, 5> panelFields { {
    { "txt1", &Element::name },
    { "txt2", &Element::number },
    { "txt3", &Element::weight },
    { "txt4", &Element::melting },
    { "txt5", &Element::boiling },
} };

// All records in grid order (grid row, then grid column).
[[nodiscard]] constexpr std::span<const Element> all() { return detail::elements; }
// One button for each element on each main window.
inline constexpr std::size_t elementCount = detail::elements.size();

// The record of an element button, or nullptr for any other control name.
[[nodiscard]] constexpr const Element* find(std::string_view control)
{
    // A linear scan with a projection onto Element::control: at most 109 exact, case-sensitive
    // string comparisons. Being constexpr, it can also run at compile time.
    const auto found = std::ranges::find(detail::elements, control, &Element::control);
    // The pointer is the address inside the static array and stays valid for the whole program.
    // Callers must check for nullptr, which any name outside the table yields, for example "txt1"
    // or "Command78".
    return found == detail::elements.end() ? nullptr : &*found;
}

} // namespace catalogue
