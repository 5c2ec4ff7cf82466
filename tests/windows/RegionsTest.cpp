#include "windows/Regions.h"
#include "windows/WindowClass.h"

#include <gtest/gtest.h>

using namespace windows;

namespace {

// Every button and text box of both main windows lies in one region: the
// element buttons and swatches in the grid, the five boxes in the panel and
// "Thai", "English" and "Exit" among the commands; labels and shapes, and
// every control of the About windows, in none.
TEST(Regions, CoverEveryFocusableControlOfTheMainWindows)
{
    for (const WindowClass* window : { &Form1, &Form2 }) {
        int grid = 0;
        int panel = 0;
        int commands = 0;
        for (const Control& c : window->description.controls) {
            const auto region = regionOf(window->description, c.name);
            SCOPED_TRACE(std::string(window->description.name) + "." + std::string(c.name));
            EXPECT_EQ(region.has_value(), isChildWidget(c));
            grid += region == Region::Grid;
            panel += region == Region::Panel;
            commands += region == Region::Commands;
            if (region == Region::Commands) {
                EXPECT_TRUE(c.name == "Command78" || c.name == "Command114" || c.name == "Command115");
            }
        }
        EXPECT_EQ(grid, 109 + 3);
        EXPECT_EQ(panel, 5);
        EXPECT_EQ(commands, 3);
    }
    for (const WindowClass* window : { &About, &Form3 })
        for (const Control& c : window->description.controls)
            EXPECT_FALSE(regionOf(window->description, c.name)) << c.name;
}

TEST(Regions, FollowOneAnotherRoundInBothDirections)
{
    EXPECT_EQ(nextRegion(Region::Grid, false), Region::Panel);
    EXPECT_EQ(nextRegion(Region::Panel, false), Region::Commands);
    EXPECT_EQ(nextRegion(Region::Commands, false), Region::Grid);
    EXPECT_EQ(nextRegion(Region::Grid, true), Region::Commands);
    EXPECT_EQ(nextRegion(Region::Commands, true), Region::Panel);
    EXPECT_EQ(nextRegion(Region::Panel, true), Region::Grid);
    EXPECT_EQ(nextRegion(std::nullopt, false), Region::Grid);
    EXPECT_EQ(nextRegion(std::nullopt, true), Region::Grid);
}

struct Entry {
    const WindowClass* window;
    Region region;
    const char* last;
    const char* entry;
};

class RegionEntries : public testing::TestWithParam<Entry> { };

TEST_P(RegionEntries, AreTheLastControlThereOrTheRegionsFirst)
{
    EXPECT_EQ(regionEntry(GetParam().window->description, GetParam().region, GetParam().last), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(BothMainWindows, RegionEntries,
    testing::Values(
        // The grid: the element last focused (Fe), else H; a swatch or a
        // control of another region counts as none.
        Entry { &Form1, Region::Grid, "Command33", "Command33" }, Entry { &Form1, Region::Grid, "", "Command1" },
        Entry { &Form2, Region::Grid, "Command113", "Command1" }, Entry { &Form2, Region::Grid, "txt1", "Command1" },
        // The panel: always its first box, the name.
        Entry { &Form1, Region::Panel, "txt4", "txt1" }, Entry { &Form2, Region::Panel, "", "txt1" },
        // The commands: the last one focused, else "Thai", the topmost.
        Entry { &Form1, Region::Commands, "Command78", "Command78" },
        Entry { &Form1, Region::Commands, "Command33", "Command114" },
        Entry { &Form2, Region::Commands, "", "Command114" }),
    [](const testing::TestParamInfo<Entry>& info) { return "Row" + std::to_string(info.index); });

TEST(Regions, TableEndsAreHydrogenAndLawrencium)
{
    for (const WindowClass* window : { &Form1, &Form2 }) {
        EXPECT_EQ(firstElement(window->description), "Command1");
        EXPECT_EQ(lastElement(window->description), "Command106");
    }
    EXPECT_EQ(firstElement(About.description), "");
    EXPECT_EQ(lastElement(Form3.description), "");
    EXPECT_EQ(regionEntry(About.description, Region::Grid, ""), "");
}

} // namespace
