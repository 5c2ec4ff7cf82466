#pragma once

// A reader of the few fields the catalogue is checked against in the Blue
// Obelisk Data Repository's elements.xml (Debian package bodr): each atom's
// number, symbol, English name, atomic mass with its uncertainty, and
// melting and boiling point. It reads that one file's layout and nothing
// more; anything it does not expect is an error, so that a changed file
// fails the check instead of passing it with missing values.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace reference {

struct Mass {
    double value; // unified atomic mass units
    double uncertainty; // 0 when the file gives none
};

struct Atom {
    int number = 0;
    std::string symbol;
    std::string name;
    std::optional<Mass> mass;
    std::optional<double> meltingKelvin;
    std::optional<double> boilingKelvin;
};

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The atoms of the file's text by atomic number; the placeholder atom 0 is
// left out. Throws ReadError naming what it could not read.
[[nodiscard]] std::map<int, Atom> readElements(std::string_view xml);

// The same, read from a file.
[[nodiscard]] std::map<int, Atom> readElementsFile(const std::string& path);

} // namespace reference
