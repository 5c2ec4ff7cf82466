#pragma once

// The limits the process is started under, checked before anything else.
// Below what the program needs, the toolkit and the libraries under it fail
// in ways that say nothing true: a trap in GLib with too few open files, a
// platform called unknown, a screen-reader bus silently not joined; with too
// little address space a segmentation fault, a broken X connection or fonts
// called missing.

#include <optional>
#include <string>

namespace runtime {

// Open files the program needs: about 13 are open at once with a screen
// reader's bus, and up to 16 while the toolkit loads its plugins and fonts.
inline constexpr unsigned long filesNeeded = 32;
// Address space the program needs: about 300 MiB are mapped once a window
// shows (the libraries, thread stacks and heap arenas).
inline constexpr unsigned long long addressSpaceNeeded = 512ull << 20;

// The line that says which limit is below the program's needs, or nothing.
[[nodiscard]] std::optional<std::string> refusedLimit();

} // namespace runtime
