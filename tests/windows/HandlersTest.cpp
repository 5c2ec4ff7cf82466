/*
 * Drives the real window table through a fake runtime by clicks alone, checking panel text, load
 * counts and the logged call order, so that switching windows starts with an empty panel while the
 * About menu leaves it alone.
 */
#include "FakeRuntime.h"
#include "app/Project.h"

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::FakeRuntime;

namespace {

TEST(Navigation, SwitchingLoadsAFreshWindowAndAboutKeepsThePanel)
{
    FakeRuntime runtime(app::windowTable());
    runtime.start();
    ASSERT_EQ(runtime.click("Form1", "Command33"), 0);
    ASSERT_EQ(runtime.click("Form1", "mAbout", 1), 0);
    EXPECT_EQ(runtime.text("Form1", "txt1"), "Iron");
    ASSERT_EQ(runtime.click("Form1", "Command114"), 0);
    EXPECT_EQ(runtime.text("Form2", "txt1"), "");
    ASSERT_EQ(runtime.click("Form2", "Command1"), 0);
    // Clicking Command114 on Form2 itself neither reloads Form2 nor clears Hydrogen, so its load
    // count stays 1.
    ASSERT_EQ(runtime.click("Form2", "Command114"), 0);
    EXPECT_EQ(runtime.text("Form2", "txt1"), "Hydrogen");
    EXPECT_EQ(runtime.loadCount("Form2"), 1);
    ASSERT_EQ(runtime.click("Form2", "Command115"), 0);
    EXPECT_EQ(runtime.text("Form1", "txt1"), "");
    // Form1 was loaded once at start and again by this switch.
    EXPECT_EQ(runtime.loadCount("Form1"), 2);
    // The switch shows the target before it unloads the source.
    const auto& calls = runtime.calls();
    const auto show = std::find(calls.begin(), calls.end(), "Show Form1");
    const auto unload = std::find(calls.begin(), calls.end(), "Unload Form2");
    ASSERT_NE(show, calls.end());
    ASSERT_NE(unload, calls.end());
    // Iterator order in the call log gives the call order.
    EXPECT_LT(show, unload);
}

} // namespace
