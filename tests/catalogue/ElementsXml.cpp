/*
 * Reads element data from an XML text into a map from atomic number to Atom, using plain string
 * searches rather than a full XML parser. readElements cuts out each atom block and hands it to
 * atom(). atom() walks the block's tags and picks values by their dictRef attribute, checking the
 * units of the mass and of the melting and boiling points. Malformed or missing data raises
 * ReadError. readElementsFile loads the whole file and passes it on.
 */
#include "ElementsXml.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace reference {

namespace {

    // A string made only of blanks trims to an empty view.
    std::string_view trimmed(std::string_view s)
    {
        const auto first = s.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            return {};
        return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
    }

    // The value of ` name="..."` in a start tag, if the tag has it.
    std::optional<std::string_view> attribute(std::string_view tag, std::string_view name)
    {
        // The leading blank keeps a name from matching the end of a longer one; for example, "
        // value=" is not found inside errorValue="2".
        const std::string key = " " + std::string(name) + "=\"";
        const auto at = tag.find(key);
        if (at == std::string_view::npos)
            return std::nullopt;
        const auto start = at + key.size();
        const auto end = tag.find('"', start);
        if (end == std::string_view::npos)
            throw ReadError("unterminated attribute " + std::string(name) + " in " + std::string(tag));
        return tag.substr(start, end - start);
    }

    double decimal(std::string_view text, std::string_view what)
    {
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Trailing characters fail, as in "12a", and so does empty text.
        if (error != std::errc() || end != text.data() + text.size() || text.empty())
            throw ReadError(std::string(what) + " \"" + std::string(text) + "\" is no number");
        return value;
    }

    // The file states an uncertainty in units of the value's last digit, as
    // IUPAC writes 4.002602(2): errorValue="2" on 4.002602 is 0.000002.
    Mass mass(std::string_view text, std::optional<std::string_view> errorValue)
    {
        Mass m { decimal(text, "mass"), 0 };
        if (errorValue) {
            const auto point = text.find('.');
            // The number of decimals scales the uncertainty; for example, "12.011" with errorValue
            // "8" gives 0.008, while a value with no point leaves the uncertainty in whole units.
            const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
            m.uncertainty = decimal(*errorValue, "mass uncertainty") * std::pow(10.0, -decimals);
        }
        return m;
    }

    void requireUnits(std::string_view tag, std::string_view units)
    {
        // A missing units attribute compares unequal as well, so it also throws.
        if (attribute(tag, "units") != units)
            throw ReadError("expected units \"" + std::string(units) + "\" in " + std::string(tag));
    }

    Atom atom(std::string_view block)
    {
        Atom a;
        bool numbered = false;
        // Visits every '<' in the block; closing tags and tags without dictRef carry no data and
        // are skipped.
        for (auto lt = block.find('<'); lt != std::string_view::npos; lt = block.find('<', lt + 1)) {
            const auto gt = block.find('>', lt);
            if (gt == std::string_view::npos)
                throw ReadError("unterminated tag in an atom");
            const std::string_view tag = block.substr(lt, gt - lt + 1);
            const auto dictRef = attribute(tag, "dictRef");
            if (tag.starts_with("</") || !dictRef)
                continue;
            std::string_view value;
            // A self-closing tag carries its value in the value attribute; otherwise the value is
            // the trimmed text up to the next '<', or up to the block's end if there is none.
            if (tag.ends_with("/>")) {
                value = attribute(tag, "value").value_or("");
            } else {
                const auto close = block.find('<', gt);
                value = trimmed(block.substr(gt + 1, close - gt - 1));
            }
            if (*dictRef == "bo:atomicNumber") {
                a.number = static_cast<int>(decimal(value, "atomic number"));
                numbered = true;
            } else if (*dictRef == "bo:symbol") {
                a.symbol = value;
            } else if (*dictRef == "bo:name" && attribute(tag, "xml:lang").value_or("en") == "en") {
                a.name = value;
            } else if (*dictRef == "bo:mass") {
                requireUnits(tag, "units:atmass");
                a.mass = mass(value, attribute(tag, "errorValue"));
            } else if (*dictRef == "bo:meltingpoint") {
                requireUnits(tag, "siUnits:kelvin");
                a.meltingKelvin = decimal(value, "melting point");
            } else if (*dictRef == "bo:boilingpoint") {
                requireUnits(tag, "siUnits:kelvin");
                a.boilingKelvin = decimal(value, "boiling point");
            }
        }
        // A number of 0 still counts as numbered here; readElements drops such atoms afterwards.
        if (!numbered || a.symbol.empty() || a.name.empty())
            throw ReadError("an atom without number, symbol or name: " + std::string(block.substr(0, 80)));
        return a;
    }

} // namespace

std::map<int, Atom> readElements(std::string_view xml)
{
    std::map<int, Atom> atoms;
    // The trailing blank in "<atom " keeps longer tag names from matching.
    for (auto start = xml.find("<atom "); start != std::string_view::npos; start = xml.find("<atom ", start + 1)) {
        const auto end = xml.find("</atom>", start);
        if (end == std::string_view::npos)
            throw ReadError("unterminated atom");
        // The block ends just before "</atom>", so the closing tag is not part of it.
        Atom a = atom(xml.substr(start, end - start));
        if (a.number == 0)
            continue;
        const int number = a.number;
        // A repeated atomic number is rejected rather than overwritten.
        if (!atoms.emplace(number, std::move(a)).second)
            throw ReadError("atomic number " + std::to_string(number) + " twice");
    }
    if (atoms.empty())
        throw ReadError("no atoms");
    return atoms;
}

std::map<int, Atom> readElementsFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ReadError("cannot open " + path);
    std::ostringstream text;
    // Copies the whole stream into the string buffer in one step.
    text << in.rdbuf();
    return readElements(text.str());
}

} // namespace reference
