// The catalogue held against a reference data set nobody here wrote: the
// Blue Obelisk Data Repository's elements.xml (Debian package bodr). Every
// record's caption, name and number must name the reference's element, and
// its weight, melting and boiling texts must agree with the reference within
// the tolerances below, or stand in the table of values kept on purpose.

#include "ElementsXml.h"
#include "catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using catalogue::Element;
using reference::Atom;

namespace {

// A weight agrees when it lies within 0.1 % of the reference's, or within
// the reference's own uncertainty where that is wider. A weight in brackets
// is the mass number of one isotope, and the reference gives the same kind
// of number for those elements, so it is compared the same way.
constexpr double weightShare = 0.001;
// A temperature agrees within 50 degrees Celsius. The reference gives
// kelvin; 0 degrees Celsius is 273.15 K.
constexpr double temperatureSpread = 50.0;
constexpr double kelvinAtZeroCelsius = 273.15;

enum class Field { Name, Weight, Melting, Boiling };

const char* nameOf(Field f)
{
    constexpr const char* names[] = { "name", "weight", "melting", "boiling" };
    return names[static_cast<int>(f)];
}

// What a number-bearing text says: nothing readable, no value ("N/A C"), or
// a value.
struct Reading {
    bool readable = false;
    std::optional<double> value;
};

// A decimal at the front of text, with an optional minus sign; what is left
// stays in text.
std::optional<double> leadingDecimal(std::string_view& text)
{
    const std::size_t sign = text.starts_with('-') ? 1 : 0;
    const std::size_t digits = text.find_first_not_of("0123456789.", sign);
    const std::string_view number = text.substr(0, digits);
    if (number.size() == sign || number.front() == '.' || number.back() == '.' || std::ranges::count(number, '.') > 1)
        return std::nullopt;
    double value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    text.remove_prefix(number.size());
    return value;
}

// A text that is a decimal and nothing else.
std::optional<double> wholeNumber(std::string_view text)
{
    const std::optional<double> value = leadingDecimal(text);
    return text.empty() ? value : std::nullopt;
}

bool consume(std::string_view& text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// The catalogue's temperature texts, in degrees Celsius: "N/A C" (no value),
// a number with "C" or "c" after it, with or without a blank ("-259.14C",
// "2807 c", "1535 C"), optionally followed by the pressure the value holds
// under (" @ 28ATM", "-272C @ 26ATM C"), or "Sublimes at " and a number.
// The reference gives those same points (helium's melting point and
// arsenic's under pressure, arsenic's sublimation point as its boiling
// point), so the number alone is compared. Any other form is unreadable.
Reading readTemperature(std::string_view text)
{
    if (text == "N/A C")
        return { true, std::nullopt };
    const bool sublimes = consume(text, "Sublimes at ");
    const std::optional<double> value = leadingDecimal(text);
    if (!value)
        return {};
    if (sublimes)
        return { text.empty(), value };
    consume(text, " ");
    if (!consume(text, "C") && !consume(text, "c"))
        return {};
    if (!text.empty()) {
        if (!consume(text, " @ ") || text.find_first_not_of("0123456789") == 0 || text.empty())
            return {};
        text.remove_prefix(text.find_first_not_of("0123456789"));
        if (!consume(text, "ATM"))
            return {};
        consume(text, " C");
    }
    return { text.empty(), value };
}

// "55.847", or a mass number in brackets, "(261)".
Reading readWeight(std::string_view text)
{
    const bool bracketed = consume(text, "(");
    const std::optional<double> value = leadingDecimal(text);
    if (!value || *value <= 0 || (bracketed && !consume(text, ")")))
        return {};
    return { text.empty(), value };
}

// Values the catalogue keeps although they lie outside the tolerances, each
// with its reason. The reference column is the reference's own value as the
// file gives it (kelvin for temperatures, atomic mass units for weights), or
// empty where it gives none. A row must stay needed: a kept value that comes
// to agree with the reference, or a reference that changes, fails the check
// until the row is looked at again.
struct Kept {
    std::string_view control;
    Field field;
    std::string_view text;
    std::string_view reference;
    std::string_view reason;
};

// clang-format off
constexpr Kept kept[] = {
    // control     field           text           reference     reason
    {"Command49",  Field::Name,    "Aluminum",    "Aluminium",  "the American spelling, which IUPAC also accepts"},
    {"Command6",   Field::Name,    "Cesium",      "Caesium",    "the American spelling, which IUPAC also accepts"},
    {"Command31",  Field::Weight,  "98.9062",     "97",         "the mass of technetium-99, given for the element by the handbooks of its day; the reference gives the mass number of technetium-97"},
    {"Command102", Field::Weight,  "(254)",       "252",        "mass number of einsteinium-254, the isotope the handbooks of its day gave; the reference gives einsteinium-252"},
    {"Command106", Field::Weight,  "(260)",       "262",        "mass number of lawrencium-260, the isotope the handbooks of its day gave; the reference gives lawrencium-262"},
    {"Command21",  Field::Weight,  "(261)",       "267",        "mass number of the isotope known when the table was made; longer-lived ones were made later"},
    {"Command25",  Field::Weight,  "(262)",       "270",        "mass number of the isotope known when the table was made; longer-lived ones were made later"},
    {"Command29",  Field::Weight,  "(263)",       "271",        "mass number of the isotope known when the table was made; longer-lived ones were made later"},
    {"Command109", Field::Weight,  "(262)",       "270",        "mass number of the isotope known when the table was made; longer-lived ones were made later"},
    {"Command110", Field::Weight,  "(265)",       "277",        "mass number of the isotope known when the table was made; longer-lived ones were made later"},
    {"Command111", Field::Weight,  "(267)",       "276",        "mass number of the isotope known when the table was made; longer-lived ones were made later"},
    {"Command48",  Field::Melting, "2300 C",      "2365",       "the handbook value of its day"},
    {"Command53",  Field::Melting, "3500 C",      "3825",       "the handbook value of its day; carbon sublimes near it"},
    {"Command34",  Field::Melting, "2250 C",      "2610",       "the handbook value of its day"},
    {"Command20",  Field::Melting, "2150 C",      "2504",       "the handbook value of its day"},
    {"Command98",  Field::Melting, "994 C",       "1449",       "the handbook value of its day"},
    {"Command48",  Field::Boiling, "2550 C",      "4275",       "the handbook value of its day"},
    {"Command50",  Field::Boiling, "2403 C",      "2478",       "the handbook value of its day"},
    {"Command23",  Field::Boiling, "4927 C",      "5015",       "the handbook value of its day"},
    {"Command31",  Field::Boiling, "4877 C",      "4538",       "the handbook value of its day"},
    {"Command34",  Field::Boiling, "3900 C",      "4425",       "the handbook value of its day"},
    {"Command51",  Field::Boiling, "2000.10 C",   "2350",       "the handbook value of its day, 2000 C with its uncertainty, 10, written as decimals as in \"1890.10 C\""},
    {"Command56",  Field::Boiling, "2270 C",      "2876",       "the handbook value of its day"},
    {"Command61",  Field::Boiling, "1750 C",      "1860",       "the handbook value of its day"},
    {"Command20",  Field::Boiling, "5400 C",      "4875",       "the handbook value of its day"},
    {"Command28",  Field::Boiling, "5660 C",      "5825",       "the handbook value of its day"},
    {"Command38",  Field::Boiling, "4527.100 C",  "4700",       "the handbook value of its day, 4527 C with its uncertainty, 100, written as decimals"},
    {"Command67",  Field::Boiling, "962 C",       "",           "the reference gives no boiling point for polonium; 962 C is the handbook value"},
    {"Command13",  Field::Boiling, "1737 C",      "1413",       "radium's boiling point as other handbooks give it (2010 K); the reference gives 1140 C"},
    {"Command79",  Field::Boiling, "3257 C",      "3715",       "the handbook value of its day"},
    {"Command81",  Field::Boiling, "3127 C",      "3347",       "the handbook value of its day"},
    {"Command83",  Field::Boiling, "1900 C",      "2067",       "the handbook value of its day"},
    {"Command84",  Field::Boiling, "1597 C",      "1800",       "the handbook value of its day"},
    {"Command86",  Field::Boiling, "3041 C",      "3500",       "the handbook value of its day"},
    {"Command89",  Field::Boiling, "2510 C",      "3140",       "the handbook value of its day"},
    {"Command90",  Field::Boiling, "1727 C",      "2223",       "the handbook value of its day"},
    {"Command92",  Field::Boiling, "3315 C",      "3668",       "the handbook value of its day"},
    {"Command95",  Field::Boiling, "3818 C",      "4407",       "the handbook value of its day"},
};
// clang-format on

const Kept* keptFor(std::string_view control, Field field)
{
    const auto found
        = std::ranges::find_if(kept, [&](const Kept& k) { return k.control == control && k.field == field; });
    return found == std::end(kept) ? nullptr : found;
}

std::string_view textOf(const Element& e, Field f)
{
    switch (f) {
    case Field::Name:
        return e.name;
    case Field::Weight:
        return e.weight;
    case Field::Melting:
        return e.melting;
    case Field::Boiling:
        return e.boiling;
    }
    return {};
}

std::string formatted(double value, int digits = 10)
{
    std::ostringstream out;
    out << std::setprecision(digits) << value;
    return out.str();
}

// The reference's value of a field: as the file gives it, as the catalogue's
// texts read (degrees Celsius for temperatures), and as a sentence.
struct ReferenceValue {
    std::optional<double> inFile;
    std::optional<double> value;
    double tolerance = 0;
    std::string described;
};

ReferenceValue referenceValue(const Atom& atom, Field f)
{
    ReferenceValue r;
    if (f == Field::Weight) {
        if (!atom.mass)
            return { std::nullopt, std::nullopt, 0, "no weight" };
        r.inFile = r.value = atom.mass->value;
        r.tolerance = std::max(atom.mass->value * weightShare, atom.mass->uncertainty);
        r.described = "weight " + formatted(*r.value) + " (+- " + formatted(r.tolerance, 2) + ")";
        return r;
    }
    const std::optional<double> kelvin = f == Field::Melting ? atom.meltingKelvin : atom.boilingKelvin;
    if (!kelvin)
        return { std::nullopt, std::nullopt, 0, std::string("no ") + nameOf(f) + " point" };
    r.inFile = kelvin;
    r.value = *kelvin - kelvinAtZeroCelsius;
    r.tolerance = temperatureSpread;
    r.described = std::string(nameOf(f)) + " point " + formatted(*kelvin)
        + " K = " + formatted(std::round(*r.value * 10) / 10) + " C (+- " + formatted(temperatureSpread) + " C)";
    return r;
}

// Everything in which a record departs from the reference and from the kept
// table, one message each, naming the element, the field, the catalogue's
// text and the reference's value.
std::vector<std::string> disagreements(const Element& e, const std::map<int, Atom>& atoms)
{
    std::vector<std::string> found;
    const std::string who
        = std::string(e.control) + " (\"" + std::string(e.symbol) + "\", " + std::string(e.name) + ")";
    int number = 0;
    std::from_chars(e.number.data(), e.number.data() + e.number.size(), number);
    const auto atom = atoms.find(number);
    if (atom == atoms.end())
        return { who + ": number \"" + std::string(e.number) + "\" names no element of the reference" };
    const Atom& a = atom->second;
    const std::string theirs
        = "the reference's element " + std::to_string(a.number) + " is \"" + a.symbol + "\", " + a.name;
    // Values are compared only with the element the record names: a wrong
    // caption or number says all there is to say about the record.
    if (e.symbol != a.symbol)
        return { who + ": caption \"" + std::string(e.symbol) + "\" with number " + std::string(e.number) + ", but "
            + theirs };

    for (Field f : { Field::Name, Field::Weight, Field::Melting, Field::Boiling }) {
        const std::string_view text = textOf(e, f);
        const std::string field = who + ": " + nameOf(f) + " \"" + std::string(text) + "\"";
        const Kept* k = keptFor(e.control, f);
        if (k && k->text != text) {
            found.push_back(field + " is not the kept \"" + std::string(k->text) + "\"");
            continue;
        }
        if (f == Field::Name) {
            if (k && k->reference != a.name)
                found.push_back(field + " is kept against \"" + std::string(k->reference) + "\", but " + theirs);
            else if (k && text == a.name)
                found.push_back(field + " is kept without need: " + theirs);
            else if (!k && text != a.name)
                found.push_back(field + ", but " + theirs);
            continue;
        }
        const Reading reading = f == Field::Weight ? readWeight(text) : readTemperature(text);
        if (!reading.readable) {
            found.push_back(field + " is unreadable");
            continue;
        }
        const ReferenceValue r = referenceValue(a, f);
        if (k) {
            if (k->reference.empty() ? r.inFile.has_value() : r.inFile != wholeNumber(k->reference))
                found.push_back(field + " is kept against \"" + std::string(k->reference)
                    + "\", but the reference gives " + r.described);
            else if (reading.value && r.value && std::abs(*reading.value - *r.value) <= r.tolerance)
                found.push_back(field + " is kept without need: the reference gives " + r.described);
            continue;
        }
        // "N/A C" claims no value, so nothing can disagree with it; a value
        // the reference does not know cannot be checked and must be kept on
        // purpose.
        if (!reading.value)
            continue;
        if (!r.value)
            found.push_back(field + " cannot be checked: the reference gives " + r.described);
        else if (std::abs(*reading.value - *r.value) > r.tolerance)
            found.push_back(field + " reads " + formatted(*reading.value) + ", but the reference gives " + r.described);
    }
    return found;
}

const std::map<int, Atom>& referenceAtoms()
{
    static const std::map<int, Atom> atoms = reference::readElementsFile(ZV_BODR_ELEMENTS);
    return atoms;
}

TEST(Reference, EveryRecordAgreesWithTheReferenceOrIsKeptOnPurpose)
{
    const std::map<int, Atom>& atoms = referenceAtoms();
    ASSERT_GE(atoms.size(), 109u) << ZV_BODR_ELEMENTS;
    for (const Element& e : catalogue::all())
        for (const std::string& message : disagreements(e, atoms))
            ADD_FAILURE() << message;
    for (const Kept& k : kept)
        EXPECT_NE(catalogue::find(k.control), nullptr) << "a kept " << nameOf(k.field) << " for " << k.control;
}

// The check itself must catch the kinds of slip the catalogue once held: a
// record altered in one text yields one message naming the element, the
// text and the reference's value.
struct Slip {
    const char* control;
    std::string_view Element::*member;
    const char* label;
    const char* text;
    const char* expected; // in the message
};

void PrintTo(const Slip& s, std::ostream* os) { *os << s.control << " " << s.label << " \"" << s.text << '"'; }

class ReferenceSlips : public testing::TestWithParam<Slip> { };

TEST_P(ReferenceSlips, AreReportedWithTheReferenceValue)
{
    const Slip& s = GetParam();
    Element e = *catalogue::find(s.control);
    e.*s.member = s.text;
    const std::vector<std::string> found = disagreements(e, referenceAtoms());
    ASSERT_EQ(found.size(), 1u) << testing::PrintToString(found);
    EXPECT_NE(found.front().find(s.control), std::string::npos) << found.front();
    EXPECT_NE(found.front().find(s.text), std::string::npos) << found.front();
    EXPECT_NE(found.front().find(s.expected), std::string::npos) << found.front();
}

INSTANTIATE_TEST_SUITE_P(OneTextAltered, ReferenceSlips,
    testing::Values(Slip { "Command2", &Element::weight, "weight", "22.98977", "weight 6.94" },
        Slip { "Command42", &Element::melting, "melting", "1803 C", "melting point 1356.6 K = 1083.4 C" },
        Slip { "Command12", &Element::boiling, "boiling", "1140 C", "boiling point 2078 K" },
        Slip { "Command71", &Element::boiling, "boiling", "184 C @ 35 atm", "unreadable" },
        Slip { "Command52", &Element::symbol, "caption", "Ti", "element 81 is \"Tl\", Thallium" },
        Slip { "Command28", &Element::number, "number", "47", "element 47 is \"Ag\", Silver" },
        Slip { "Command68", &Element::name, "name", "Flourine", "\"F\", Fluorine" },
        // A kept value that drifts from both its row and the reference.
        Slip { "Command20", &Element::boiling, "boiling", "5500 C", "not the kept \"5400 C\"" },
        // "N/A" claims nothing; a number where the reference has none must be kept.
        Slip { "Command104", &Element::boiling, "boiling", "1000 C", "cannot be checked" }),
    [](const testing::TestParamInfo<Slip>& info) { return std::string(info.param.control) + "_" + info.param.label; });

struct TextReading {
    const char* text;
    bool readable;
    std::optional<double> value;
};

// The catalogue's own forms, and forms the reader must refuse rather than
// guess at.
TEST(Reference, TemperatureTextsReadAsTheirNumberOrNothing)
{
    const TextReading cases[] = {
        { "1535 C", true, 1535 },
        { "-259.14C", true, -259.14 },
        { "-252.87c", true, -252.87 },
        { "2807 c", true, 2807 },
        { "5425.100 C", true, 5425.1 },
        { "-272C @ 26ATM C", true, -272 },
        { "817 C @ 28ATM", true, 817 },
        { "Sublimes at 613", true, 613 },
        { "N/A C", true, std::nullopt },
        { "184 C @ 35 atm", false, std::nullopt },
        { "1535", false, std::nullopt },
        { "1535 K", false, std::nullopt },
        { "1535 C @ ATM", false, std::nullopt },
        { "C", false, std::nullopt },
        { "about 1535 C", false, std::nullopt },
        { "15.3.5 C", false, std::nullopt },
        { "", false, std::nullopt },
    };
    for (const TextReading& c : cases) {
        const Reading r = readTemperature(c.text);
        EXPECT_EQ(r.readable, c.readable) << '"' << c.text << '"';
        if (c.readable) {
            EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(Reference, WeightTextsReadAsTheirNumber)
{
    const TextReading cases[] = {
        { "55.847", true, 55.847 },
        { "(261)", true, 261 },
        { "(261", false, std::nullopt },
        { "261)", false, std::nullopt },
        { "55,847", false, std::nullopt },
        { "-1", false, std::nullopt },
        { "N/A", false, std::nullopt },
    };
    for (const TextReading& c : cases) {
        const Reading r = readWeight(c.text);
        EXPECT_EQ(r.readable, c.readable) << '"' << c.text << '"';
        if (c.readable) {
            EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(Reference, FileReaderTakesItsFieldsAndRefusesOtherUnits)
{
    constexpr std::string_view atom = R"(<list>
  <atom id="Xx"><scalar dictRef="bo:atomicNumber">0</scalar><label dictRef="bo:symbol" value="Xx" /><label dictRef="bo:name" xml:lang="en" value="Dummy" /></atom>
  <atom id="He">
    <scalar dataType="xsd:Integer" dictRef="bo:atomicNumber">2</scalar>
    <label dictRef="bo:symbol" value="He" />
    <label dictRef="bo:name" xml:lang="en" value="Helium" />
    <scalar dataType="xsd:float" dictRef="bo:mass" units="units:atmass" errorValue="2">4.002602</scalar>
    <scalar dataType="xsd:float" dictRef="bo:exactMass" units="units:atmass">4.002603254</scalar>
    <scalar dataType="xsd:float" dictRef="bo:boilingpoint"  units="siUnits:kelvin">4.216</scalar>
  </atom>
</list>)";
    const std::map<int, Atom> atoms = reference::readElements(atom);
    ASSERT_EQ(atoms.size(), 1u);
    const Atom& he = atoms.at(2);
    EXPECT_EQ(he.symbol, "He");
    EXPECT_EQ(he.name, "Helium");
    ASSERT_TRUE(he.mass.has_value());
    EXPECT_DOUBLE_EQ(he.mass->value, 4.002602);
    EXPECT_NEAR(he.mass->uncertainty, 0.000002, 1e-12);
    EXPECT_EQ(he.boilingKelvin, 4.216);
    EXPECT_FALSE(he.meltingKelvin.has_value());

    std::string celsius(atom);
    celsius.replace(celsius.find("siUnits:kelvin"), 14, "siUnits:celsius");
    EXPECT_THROW((void)reference::readElements(celsius), reference::ReadError);
    EXPECT_THROW((void)reference::readElements("<list></list>"), reference::ReadError);
}

} // namespace
