#include "windows/Handlers.h"

#include "windows/WindowClass.h"

namespace windows {

using forms::Ref;

forms::Status switchMainWindow(forms::Runtime& runtime, forms::ObjectId self, std::string_view target)
{
    const Ref window = Ref::share(runtime, self);
    const Ref other = forms::defaultInstance(runtime, target);
    forms::Show(other);
    forms::Unload(window);
    return forms::status::ok;
}

forms::Status showWindow(forms::Runtime& runtime, forms::ObjectId self, std::string_view kind)
{
    const Ref window = Ref::share(runtime, self);
    const Ref other = forms::defaultInstance(runtime, kind);
    forms::Show(other);
    return forms::status::ok;
}

forms::Status unloadSelf(forms::Runtime& runtime, forms::ObjectId self)
{
    const Ref window = Ref::share(runtime, self);
    forms::Unload(window);
    return forms::status::ok;
}

forms::Status endProgram(forms::Runtime& runtime, forms::ObjectId self)
{
    const Ref window = Ref::share(runtime, self);
    forms::End(runtime);
    return forms::status::ok;
}

std::vector<std::string_view> unboundNames(const WindowClass& windowClass)
{
    std::vector<std::string_view> missing;
    for (const forms::Binding& binding : windowClass.bindings) {
        const auto& description = windowClass.description;
        // One binding serves every member of a control array.
        const bool isControl
            = std::ranges::any_of(description.controls, [&](const Control& c) { return c.name == binding.control; });
        const bool isMenuItem = std::ranges::any_of(
            menuItems(description), [&](const NumberedMenuItem& m) { return m.item->name == binding.control; });
        if (!isControl && !isMenuItem)
            missing.push_back(binding.control);
    }
    return missing;
}

} // namespace windows
