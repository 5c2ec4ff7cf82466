#pragma once

// The steps the navigating handlers of the four windows share. Each takes its
// own window for its whole run and tests every runtime call at once.

#include "catalogue/Catalogue.h"
#include "catalogue/Selection.h"
#include "forms/Forms.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace windows {

// Shows the target main window, then unloads the window whose button was
// clicked, so a main window is loaded at every moment.
forms::Status switchMainWindow(forms::Runtime&, forms::ObjectId self, std::string_view target);
// Shows the default instance of a window kind, modeless and without owner.
forms::Status showWindow(forms::Runtime&, forms::ObjectId self, std::string_view kind);
// Unloads the handler's own window.
forms::Status unloadSelf(forms::Runtime&, forms::ObjectId self);
// Ends the program.
forms::Status endProgram(forms::Runtime&, forms::ObjectId self);

// A main window's bindings: every element button to the one selection
// handler, followed by the window's own bindings.
template <std::size_t N>
consteval std::array<forms::Binding, catalogue::elementCount + N> withElementButtons(const forms::Binding (&own)[N])
{
    std::array<forms::Binding, catalogue::elementCount + N> all {};
    std::size_t i = 0;
    for (const catalogue::Element& e : catalogue::all())
        all[i++] = { e.control, forms::Event::Click, &catalogue::elementClick };
    for (const forms::Binding& b : own)
        all[i++] = b;
    return all;
}

} // namespace windows
