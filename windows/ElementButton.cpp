#include "windows/ElementButton.h"

#include "windows/Grid.h"

#include <algorithm>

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

std::string elementDescription(const WindowDescription& window, std::string_view control)
{
    const catalogue::Element* element = elementButton(window, control);
    if (!element)
        return {};
    std::string description(legendWords(window, element->colourClass));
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

std::string_view elementTypedTo(const WindowDescription& window, std::string_view typed)
{
    if (typed.empty())
        return {};
    // Three passes, from the closest match to the loosest.
    for (int pass = 0; pass < 3; ++pass) {
        for (const catalogue::Element& e : catalogue::all()) {
            const bool matches = pass == 0 ? e.symbol.size() == typed.size() && startsWithIgnoringCase(e.symbol, typed)
                : pass == 1                ? startsWithIgnoringCase(e.symbol, typed)
                                           : startsWithIgnoringCase(e.name, typed);
            if (matches && elementButton(window, e.control))
                return e.control;
        }
    }
    return {};
}

} // namespace windows
