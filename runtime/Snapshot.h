#pragma once

// Renders the program's windows to PNG files, as a user sees them, for the
// README and for people reviewing a change.

#include "windows/WindowClass.h"

#include <span>
#include <string>

namespace runtime {

// Starts the project on Qt's offscreen platform, drives it through Form1,
// Form1 with Fe selected, About, Form2 and Form3, and writes one PNG file for
// each into `directory`. `scale` is the device pixel ratio. Returns 0 on
// success.
int renderWindows(int& argc, char** argv, std::span<const windows::WindowClass* const> table,
    const std::string& directory, double scale = 1.0);

} // namespace runtime
