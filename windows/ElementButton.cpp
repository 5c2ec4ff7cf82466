#include "windows/ElementButton.h"

#include "windows/Grid.h"

#include <algorithm>
#include <string>
#include <vector>

namespace windows {

const catalogue::Element* elementButton(const WindowDescription& window, std::string_view control)
{
    const catalogue::Element* element = catalogue::find(control);
    const Control* button = element ? findControl(window, control) : nullptr;
    if (!button || button->kind != Kind::CommandButton || button->caption != element->symbol)
        return nullptr;
    return element;
}

std::string_view moveOnGrid(const WindowDescription& window, std::string_view from, GridMove move)
{
    const catalogue::Element* start = elementButton(window, from);
    if (!start)
        return {};
    const bool alongRow = move != GridMove::Up && move != GridMove::Down;
    // How far a cell lies in the move's direction, or 0 when it lies the
    // other way. RowStart and RowEnd look for the farthest, the others for
    // the nearest.
    auto distance = [&](const catalogue::Element& e) {
        switch (move) {
        case GridMove::Left:
        case GridMove::RowStart:
            return start->column - e.column;
        case GridMove::Right:
        case GridMove::RowEnd:
            return e.column - start->column;
        case GridMove::Up:
            return start->row - e.row;
        case GridMove::Down:
            return e.row - start->row;
        }
        return 0;
    };
    const bool farthest = move == GridMove::RowStart || move == GridMove::RowEnd;
    const catalogue::Element* best = start;
    int bestDistance = 0;
    for (const catalogue::Element& e : catalogue::all()) {
        const bool inLine = alongRow ? e.row == start->row : e.column == start->column;
        const int d = distance(e);
        if (!inLine || d <= 0 || !elementButton(window, e.control))
            continue;
        if (best == start || (farthest ? d > bestDistance : d < bestDistance)) {
            best = &e;
            bestDistance = d;
        }
    }
    return best->control;
}

namespace {
    // The words an element button's description adds to the window's own
    // captions, in each language the windows show.
    struct ElementWords {
        std::string_view selected;
        std::string_view period;
        std::string_view group;
        std::string_view lanthanides;
        std::string_view actinides;
    };

    constexpr ElementWords englishWords { "Selected", "period", "group", "lanthanides", "actinides" };
    // เลือกแล้ว (chosen), คาบ (period), หมู่ (group), แลนทาไนด์ and แอกทิไนด์,
    // the names Thai chemistry gives the two rows.
    constexpr ElementWords thaiWords {
        "\u0E40\u0E25\u0E37\u0E2D\u0E01\u0E41\u0E25\u0E49\u0E27",
        "\u0E04\u0E32\u0E1A",
        "\u0E2B\u0E21\u0E39\u0E48",
        "\u0E41\u0E25\u0E19\u0E17\u0E32\u0E44\u0E19\u0E14\u0E4C",
        "\u0E41\u0E2D\u0E01\u0E17\u0E34\u0E44\u0E19\u0E14\u0E4C",
    };

    const ElementWords& wordsOf(const WindowDescription& window)
    {
        return window.language == Language::Thai ? thaiWords : englishWords;
    }

    // The element's place, from its grid cell: the rows below the table by
    // their names, the others by period (the row) and group (the column).
    std::string placeOf(const catalogue::Element& element, const ElementWords& words)
    {
        if (element.row == 8)
            return std::string(words.lanthanides);
        if (element.row == 9)
            return std::string(words.actinides);
        return std::string(words.period) + ' ' + std::to_string(element.row) + ", " + std::string(words.group) + ' '
            + std::to_string(element.column);
    }
}

std::string elementDescription(const WindowDescription& window, std::string_view control, bool selected)
{
    const catalogue::Element* element = elementButton(window, control);
    if (!element)
        return {};
    const ElementWords& words = wordsOf(window);
    std::string description;
    auto add = [&description](std::string_view part) {
        if (part.empty())
            return;
        if (!description.empty())
            description += ", ";
        description += part;
    };
    if (selected)
        add(words.selected);
    add(legendWords(window, element->colourClass));
    add(placeOf(*element, words));
    for (const catalogue::PanelField& field : catalogue::panelFields) {
        if (!description.empty())
            description += ", ";
        if (const Control* box = findControl(window, field.textBox); box && !box->accessibleName.empty()) {
            description += box->accessibleName;
            description += ' ';
        }
        description += element->*field.text;
    }
    return description;
}

namespace {
    // The legend's words for a swatch of legendSwatches: the accessible name
    // of the window's button of that name, empty when the window has no such
    // legend.
    std::string_view wordsOf(const WindowDescription& window, const LegendSwatch& swatch)
    {
        const Control* c = findControl(window, swatch.name);
        return c && c->kind == Kind::CommandButton && c->caption.empty() ? c->accessibleName : std::string_view {};
    }

    bool startsWithIgnoringCase(std::string_view text, std::string_view start)
    {
        auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
        return start.size() <= text.size() && std::ranges::equal(text.substr(0, start.size()), start, {}, lower, lower);
    }
}

std::string_view legendWords(const WindowDescription& window, catalogue::ColourClass colourClass)
{
    for (const LegendSwatch& swatch : legendSwatches)
        if (swatch.colourClass == colourClass)
            return wordsOf(window, swatch);
    return {};
}

std::string_view swatchWords(const WindowDescription& window, std::string_view control)
{
    for (const LegendSwatch& swatch : legendSwatches)
        if (swatch.name == control)
            return wordsOf(window, swatch);
    return {};
}

std::string_view swatchLabel(const WindowDescription& window, std::string_view control)
{
    const std::string_view words = swatchWords(window, control);
    if (words.empty())
        return {};
    for (const Control& c : window.controls)
        if (c.kind == Kind::Label && c.caption == words)
            return c.name;
    return {};
}

namespace {
    // The element buttons `typed` finds, from the closest match to the
    // loosest: the symbol is the letters, the symbol starts with them, the
    // name does; each once, in catalogue order within a pass.
    std::vector<std::string_view> typedMatches(const WindowDescription& window, std::string_view typed)
    {
        std::vector<std::string_view> found;
        if (typed.empty())
            return found;
        for (int pass = 0; pass < 3; ++pass) {
            for (const catalogue::Element& e : catalogue::all()) {
                const bool matches = pass == 0
                    ? e.symbol.size() == typed.size() && startsWithIgnoringCase(e.symbol, typed)
                    : pass == 1 ? startsWithIgnoringCase(e.symbol, typed)
                                : startsWithIgnoringCase(e.name, typed);
                if (matches && elementButton(window, e.control) && std::ranges::find(found, e.control) == found.end())
                    found.push_back(e.control);
            }
        }
        return found;
    }
}

std::string_view elementTypedTo(const WindowDescription& window, std::string_view typed)
{
    const auto found = typedMatches(window, typed);
    return found.empty() ? std::string_view {} : found.front();
}

std::string_view elementTypedAfter(const WindowDescription& window, std::string_view letter, std::string_view from)
{
    const auto found = typedMatches(window, letter);
    if (found.empty())
        return {};
    const auto at = std::ranges::find(found, from);
    return at == found.end() || at + 1 == found.end() ? found.front() : *(at + 1);
}

} // namespace windows
