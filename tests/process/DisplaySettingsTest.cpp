// The scaling settings the program refuses before any window exists, and the
// ones it leaves to the toolkit.

#include "process/DisplaySettings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace {

// One scenario: the environment the lookup sees, the refusal expected, and the X display's font
// resolution, if any.
struct Case {
    // Names missing from this map read as unset. A name set to the empty string is a separate
    // case, and QT_SCALE_FACTOR set to "" is still honoured.
    std::map<std::string, std::string> environment;
    // Empty: the settings are honoured.
    std::string refusal;
    // The X display's own font resolution.
    std::optional<runtime::DisplayFontResolution> display = std::nullopt;
};

// Each Case below becomes its own test instance, so a failing scenario is reported alone.
class DisplaySettings : public testing::TestWithParam<Case> { };

TEST_P(DisplaySettings, AreRefusedInOneLineOrHonoured)
{
    const Case& c = GetParam();
    // The settings are read only through this lookup, so no test touches the real process
    // environment. The display resolution is passed in beside it.
    const auto refused = runtime::refusedDisplaySetting(
        [&c](const char* name) -> const char* {
            // An unset name yields nullptr. A set one yields a pointer into the Case's own string,
            // which outlives the call.
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        },
        c.display);
    // Honoured settings give no refusal, which value_or turns into "", the same as the empty
    // refusal those cases expect.
    EXPECT_EQ(refused.value_or(""), c.refusal);
}

// Each single-setting refusal is the setting's name and its raw value in quotes, then one of these
// three reasons.
const std::string scale = "a scale factor is a number above 0 and at most 16";
const std::string screens = "each screen's factor is a number above 0 and at most 16";
const std::string dpi = "a font resolution is a number above 0 and at most 1536";

// Values at each bound pass (16, 1536) and ones just past them fail. Factors that pass alone can
// fail together. For example, 4 × 4 = 16 is honoured but 4 × 5 = 20 is refused. With QT_FONT_DPI
// at 288 (288 / 96 = 3), 2 × 3 × 3 = 18 is refused. The display's 480 with a scale of 4 gives 4 ×
// 5 = 20.
INSTANTIATE_TEST_SUITE_P(Cases, DisplaySettings,
    testing::Values(Case { {}, "" }, Case { { { "QT_SCALE_FACTOR", "" } }, "" },
        Case { { { "QT_SCALE_FACTOR", "2" } }, "" }, Case { { { "QT_SCALE_FACTOR", " +1.25 " } }, "" },
        Case { { { "QT_SCALE_FACTOR", "16" } }, "" }, Case { { { "QT_SCALE_FACTOR", "0.05" } }, "" },
        Case { { { "QT_SCALE_FACTOR", "0" } }, "QT_SCALE_FACTOR is \"0\": " + scale },
        Case { { { "QT_SCALE_FACTOR", "-0" } }, "QT_SCALE_FACTOR is \"-0\": " + scale },
        Case { { { "QT_SCALE_FACTOR", "NaN" } }, "QT_SCALE_FACTOR is \"NaN\": " + scale },
        Case { { { "QT_SCALE_FACTOR", "infinity" } }, "QT_SCALE_FACTOR is \"infinity\": " + scale },
        Case { { { "QT_SCALE_FACTOR", "16.5" } }, "QT_SCALE_FACTOR is \"16.5\": " + scale },
        Case { { { "QT_SCALE_FACTOR", "1e300" } }, "QT_SCALE_FACTOR is \"1e300\": " + scale },
        Case { { { "QT_SCALE_FACTOR", "2x" } }, "QT_SCALE_FACTOR is \"2x\": " + scale },
        Case { { { "QT_SCREEN_SCALE_FACTORS", "2;1.5" } }, "" },
        Case { { { "QT_SCREEN_SCALE_FACTORS", "HDMI-1=2;DP-1=1.5;" } }, "" },
        Case { { { "QT_SCREEN_SCALE_FACTORS", "HDMI-1=2;DP-1=" } },
            "QT_SCREEN_SCALE_FACTORS is \"HDMI-1=2;DP-1=\": " + screens },
        Case { { { "QT_SCREEN_SCALE_FACTORS", "1;inf" } }, "QT_SCREEN_SCALE_FACTORS is \"1;inf\": " + screens },
        Case { { { "QT_FONT_DPI", "192" } }, "" }, Case { { { "QT_FONT_DPI", "1536" } }, "" },
        Case { { { "QT_FONT_DPI", "1537" } }, "QT_FONT_DPI is \"1537\": " + dpi },
        Case { { { "QT_FONT_DPI", "-96" } }, "QT_FONT_DPI is \"-96\": " + dpi },
        // Within bounds each, they multiply.
        Case { { { "QT_SCALE_FACTOR", "4" }, { "QT_SCREEN_SCALE_FACTORS", "1;4" } }, "" },
        Case { { { "QT_SCALE_FACTOR", "4" }, { "QT_SCREEN_SCALE_FACTORS", "1;5" } },
            "QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS together would draw the windows 20 times their size, more "
            "than 16" },
        Case { { { "QT_SCALE_FACTOR", "2" }, { "QT_SCREEN_SCALE_FACTORS", "3" }, { "QT_FONT_DPI", "288" } },
            "QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS and QT_FONT_DPI together would draw the windows 18 times "
            "their size, more than 16" },
        // The display's resolution: held to QT_FONT_DPI's limits, unused at 0
        // or below as the toolkit leaves it, and overridden by QT_FONT_DPI.
        Case { {}, "", runtime::DisplayFontResolution { "Xft.dpi", "1536", 1536 } },
        Case { {}, "Xft.dpi is \"1537\": " + dpi, runtime::DisplayFontResolution { "Xft.dpi", "1537", 1537 } },
        Case { {}, "Xft/DPI is \"97656\": " + dpi, runtime::DisplayFontResolution { "Xft/DPI", "97656", 97656 } },
        Case { {}, "", runtime::DisplayFontResolution { "Xft.dpi", "-5", -5 } },
        Case { { { "QT_FONT_DPI", "96" } }, "", runtime::DisplayFontResolution { "Xft.dpi", "100000", 100000 } },
        Case { { { "QT_SCALE_FACTOR", "4" } },
            "QT_SCALE_FACTOR and Xft.dpi together would draw the windows 20 times their size, more than 16",
            runtime::DisplayFontResolution { "Xft.dpi", "480", 480 } }));

} // namespace
