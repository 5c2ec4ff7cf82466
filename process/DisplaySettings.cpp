// The scaling settings the program refuses before any window exists.
#include "process/DisplaySettings.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace runtime {

namespace {
    // The resolution the windows are laid out for; a larger one scales them.
    constexpr double layoutDpi = 96.0;

    // A decimal number, with blanks around it as the toolkit allows.
    std::optional<double> numberIn(std::string_view text)
    {
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
        if (text.starts_with('+'))
            text.remove_prefix(1);
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return value;
    }

    bool usable(std::optional<double> value, double largest)
    {
        return value && std::isfinite(*value) && *value > 0 && *value <= largest;
    }

    std::string bound(double value)
    {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }

    std::string refusal(const char* name, std::string_view value, std::string_view what, double largest)
    {
        return std::string(name) + " is \"" + std::string(value) + "\": " + std::string(what)
            + " is a number above 0 and at most " + bound(largest);
    }
}

std::optional<std::string> refusedDisplaySetting(
    const std::function<const char*(const char*)>& lookUp, const std::optional<DisplayFontResolution>& display)
{
    struct Factor {
        const char* name;
        double value;
    };
    std::vector<Factor> factors;

    if (const char* value = lookUp("QT_SCALE_FACTOR"); value && *value) {
        const auto factor = numberIn(value);
        if (!usable(factor, largestScale))
            return refusal("QT_SCALE_FACTOR", value, "a scale factor", largestScale);
        factors.push_back({ "QT_SCALE_FACTOR", *factor });
    }

    // One factor for each screen, "2;1.5", or named, "HDMI-1=2;DP-1=1.5".
    if (const char* value = lookUp("QT_SCREEN_SCALE_FACTORS"); value && *value) {
        double largest = 0;
        std::string_view rest = value;
        while (!rest.empty()) {
            const std::string_view item = rest.substr(0, rest.find(';'));
            rest.remove_prefix(std::min(rest.size(), item.size() + 1));
            if (item.empty())
                continue;
            const std::string_view::size_type named = item.rfind('=');
            const auto factor = numberIn(named == std::string_view::npos ? item : item.substr(named + 1));
            if (!usable(factor, largestScale))
                return refusal("QT_SCREEN_SCALE_FACTORS", value, "each screen's factor", largestScale);
            largest = std::max(largest, *factor);
        }
        if (largest > 0)
            factors.push_back({ "QT_SCREEN_SCALE_FACTORS", largest });
    }

    if (const char* value = lookUp("QT_FONT_DPI"); value && *value) {
        const auto dpi = numberIn(value);
        if (!usable(dpi, largestScale * layoutDpi))
            return refusal("QT_FONT_DPI", value, "a font resolution", largestScale * layoutDpi);
        factors.push_back({ "QT_FONT_DPI", *dpi / layoutDpi });
    } else if (display && display->dotsPerInch > 0) {
        // Unless QT_FONT_DPI overrides it, the toolkit draws at the display's
        // resolution: a very large one would keep it busy for minutes on
        // one window, or fail to make the images it draws into.
        if (!usable(display->dotsPerInch, largestScale * layoutDpi))
            return refusal(display->name.c_str(), display->value, "a font resolution", largestScale * layoutDpi);
        factors.push_back({ display->name.c_str(), display->dotsPerInch / layoutDpi });
    }

    // Each is within bounds; together they multiply.
    double scale = 1;
    std::string names;
    for (const Factor& factor : factors) {
        scale *= factor.value;
        names += (names.empty() ? "" : " and ") + std::string(factor.name);
    }
    if (scale > largestScale)
        return names + " together would draw the windows " + bound(std::round(scale * 10) / 10)
            + " times their size, more than " + bound(largestScale);
    return std::nullopt;
}

} // namespace runtime
