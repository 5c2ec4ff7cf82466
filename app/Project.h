#pragma once

// The project: its window table, in the order Form1, About, Form2, Form3, and
// no start-up procedure, so the runtime starts by showing Form1.

#include "windows/WindowClass.h"

#include <span>

namespace app {

[[nodiscard]] std::span<const windows::WindowClass* const> windowTable();

} // namespace app
