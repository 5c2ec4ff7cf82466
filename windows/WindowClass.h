#pragma once

// A window kind as the runtime needs it: its constant description and the
// table that binds its controls' events to the handlers.

#include "forms/Forms.h"
#include "windows/Description.h"

#include <array>
#include <span>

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

// Every binding names a control or menu item of its window. Empty when they
// all do; otherwise the names that are missing.
[[nodiscard]] std::vector<std::string_view> unboundNames(const WindowClass&);

} // namespace windows
