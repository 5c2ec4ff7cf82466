/*
 * Looks up a description's controls and menu items by name and array index, numbers menu items
 * after the controls, strips access-key markers from captions, and joins a dialog's label captions
 * into the text a screen reader reads.
 */
#include "windows/Description.h"

#include <algorithm>
#include <utility>

namespace windows {

// Returns the first match; the index must match too, so the default nullopt finds only controls
// outside a control array.
const Control* findControl(const WindowDescription& window, std::string_view name, std::optional<std::int16_t> index)
{
    for (const Control& control : window.controls)
        if (control.name == name && control.index == index)
            return &control;
    return nullptr;
}

namespace {
    // Pre-order walk: each item takes the next id before its children, and id is shared by
    // reference so numbering runs on across siblings and subtrees.
    void collect(std::span<const MenuItem> items, int depth, int& id, std::vector<NumberedMenuItem>& out)
    {
        for (const MenuItem& item : items) {
            out.push_back({ &item, id++, depth });
            collect(item.children, depth + 1, id, out);
        }
    }
}

std::vector<NumberedMenuItem> menuItems(const WindowDescription& window)
{
    std::vector<NumberedMenuItem> out;
    // Ids follow the controls: with three controls the first menu item gets 4.
    int id = static_cast<int>(window.controls.size()) + 1;
    collect(window.menu, 0, id, out);
    return out;
}

// Rebuilds the whole numbered list on every call.
const MenuItem* findMenuItem(const WindowDescription& window, std::string_view name, std::optional<std::int16_t> index)
{
    for (const NumberedMenuItem& entry : menuItems(window))
        if (entry.item->name == name && entry.item->index == index)
            return entry.item;
    return nullptr;
}

ShownCaption showCaption(std::string_view caption)
{
    ShownCaption shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // A lone trailing '&' is kept: "Save&" shows "Save&", "&File" shows "File" and "A&&B"
        // shows "A&B".
        if (caption[i] != '&' || i + 1 == caption.size()) {
            shown.text.push_back(caption[i]);
            continue;
        }
        ++i;
        if (caption[i] == '&') {
            shown.text.push_back('&');
            continue;
        }
        shown.text.push_back(caption[i]);
    }
    return shown;
}

std::string dialogText(const WindowDescription& window)
{
    std::vector<const Control*> labels;
    for (const Control& control : window.controls)
        if (control.kind == Kind::Label && !control.caption.empty())
            labels.push_back(&control);
    // Sorted as the eye reads them, which in the About windows is neither
    // the control list's order nor the tab order.
    std::ranges::stable_sort(labels, {}, [](const Control* c) { return std::pair(c->top, c->left); });
    std::string text;
    for (const Control* label : labels) {
        if (!text.empty())
            text += ". ";
        text += showCaption(label->caption).text;
    }
    return text;
}

} // namespace windows
