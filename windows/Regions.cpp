/*
 * Sorts a main window's controls into the three F6 regions and chooses where focus lands in each.
 * Both steps consult the element catalogue and the window description; a window counts as having a
 * grid only when some catalogue element has a button on it.
 */
#include "windows/Regions.h"

#include "catalogue/Catalogue.h"
#include "windows/ElementButton.h"

#include <algorithm>

namespace windows {

namespace {
    bool hasGrid(const WindowDescription& window) { return !firstElement(window).empty(); }

    bool isPanelBox(std::string_view control)
    {
        // Only text boxes listed as panel fields qualify; any other text box falls through to no
        // region.
        return std::ranges::find(catalogue::panelFields, control, &catalogue::PanelField::textBox)
            != catalogue::panelFields.end();
    }
}

std::optional<Region> regionOf(const WindowDescription& window, std::string_view control)
{
    const Control* c = findControl(window, control);
    if (!c || !hasGrid(window))
        return std::nullopt;
    if (c->kind == Kind::TextBox && isPanelBox(control))
        return Region::Panel;
    if (c->kind != Kind::CommandButton)
        return std::nullopt;
    if (elementButton(window, control) || !swatchWords(window, control).empty())
        return Region::Grid;
    return Region::Commands;
}

Region nextRegion(std::optional<Region> from, bool back)
{
    constexpr int count = 3;
    if (!from)
        return Region::Grid;
    const int at = static_cast<int>(*from);
    // Stepping back adds count - 1 instead of subtracting 1, so the sum stays non-negative: from
    // Grid (0), back gives (0 + 2) % 3 = 2, Commands.
    return static_cast<Region>((at + (back ? count - 1 : 1)) % count);
}

std::string_view regionEntry(const WindowDescription& window, Region region, std::string_view last)
{
    if (!hasGrid(window))
        return {};
    switch (region) {
    case Region::Grid:
        return elementButton(window, last) ? last : firstElement(window);
    case Region::Panel:
        return catalogue::panelFields.front().textBox;
    case Region::Commands: {
        // An empty or unknown last yields no region here, so it falls through to the scan.
        if (regionOf(window, last) == Region::Commands)
            return last;
        const Control* first = nullptr;
        // Keeps the topmost command, ties going to the leftmost: of buttons at top 10, left 50 and
        // top 10, left 5, the second wins.
        for (const Control& c : window.controls)
            if (regionOf(window, c.name) == Region::Commands
                && (!first || c.top < first->top || (c.top == first->top && c.left < first->left)))
                first = &c;
        return first ? first->name : std::string_view {};
    }
    }
    return {};
}

std::string_view firstElement(const WindowDescription& window)
{
    // The catalogue lists the elements in reading order.
    for (const catalogue::Element& e : catalogue::all())
        if (elementButton(window, e.control))
            return e.control;
    return {};
}

std::string_view lastElement(const WindowDescription& window)
{
    const auto all = catalogue::all();
    // Walking the catalogue backwards makes the first match the last element in reading order.
    for (auto e = all.rbegin(); e != all.rend(); ++e)
        if (elementButton(window, e->control))
            return e->control;
    return {};
}

} // namespace windows
