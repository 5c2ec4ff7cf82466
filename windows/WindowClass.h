#pragma once

// A window kind as the runtime needs it: its constant description and the
// table that binds its controls' events to the handlers.

#include "forms/Forms.h"
#include "windows/Description.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace windows {

struct WindowClass {
    const WindowDescription& description;
    std::span<const forms::Binding> bindings;
};

// The four windows of the program.
extern const WindowClass Form1;
extern const WindowClass Form2;
extern const WindowClass About;
extern const WindowClass Form3;

namespace detail {
    [[nodiscard]] constexpr bool inMenu(std::span<const MenuItem> items, std::string_view name)
    {
        return std::ranges::any_of(
            items, [&](const MenuItem& item) { return item.name == name || inMenu(item.children, name); });
    }
}

// Every binding names a control or menu item of its window (one binding
// serves every member of a control array). Empty when they all do; otherwise
// the names that are missing. The program's windows are checked as they are
// compiled (a static_assert beside each), so a wrong name fails the build;
// the runtime checks any other window it loads.
[[nodiscard]] constexpr std::vector<std::string_view> unboundNames(const WindowClass& windowClass)
{
    std::vector<std::string_view> missing;
    const WindowDescription& description = windowClass.description;
    for (const forms::Binding& binding : windowClass.bindings) {
        const bool isControl
            = std::ranges::any_of(description.controls, [&](const Control& c) { return c.name == binding.control; });
        if (!isControl && !detail::inMenu(description.menu, binding.control))
            missing.push_back(binding.control);
    }
    return missing;
}

} // namespace windows
