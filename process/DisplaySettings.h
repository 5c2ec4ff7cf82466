#pragma once

// The toolkit's scaling settings from the environment, checked before any
// window exists. Values the windows cannot be drawn with (no number, zero,
// negative, infinite, or so large that Form1 would be many screens wide) are
// refused in one line instead of leaving the toolkit to hang, grow without
// bound or draw nothing.

#include <functional>
#include <optional>
#include <string>

namespace runtime {

// How much larger than their own size the windows may be drawn, all scaling
// settings together.
inline constexpr double largestScale = 16.0;

// The line that refuses a setting, naming its variable, or nothing when all of
// them can be honoured. `lookUp` reads a variable (nullptr when unset).
[[nodiscard]] std::optional<std::string> refusedDisplaySetting(const std::function<const char*(const char*)>& lookUp);

} // namespace runtime
