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

// The font resolution an X display gives every program, which the toolkit
// takes for its own when QT_FONT_DPI is not set: Xft.dpi in the display's
// resources, or Xft/DPI from its XSETTINGS manager, which wins over it.
struct DisplayFontResolution {
    std::string name;
    // As given; for Xft/DPI the dots per inch the manager's value stands for.
    std::string value;
    // Used by the toolkit when above 0.
    double dotsPerInch;
};

// The line that refuses a setting, naming its variable, or nothing when all of
// them can be honoured. `lookUp` reads a variable (nullptr when unset);
// `display` is the display's own font resolution, held to QT_FONT_DPI's
// limits.
[[nodiscard]] std::optional<std::string> refusedDisplaySetting(
    const std::function<const char*(const char*)>& lookUp, const std::optional<DisplayFontResolution>& display = {});

} // namespace runtime
