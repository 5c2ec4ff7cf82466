#include "FakeRuntime.h"
#include "app/Project.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::FakeRuntime;
using Op = FakeRuntime::Op;
using Windows = std::vector<std::string>;

namespace {

// A user action on a running program.
struct Step {
    enum Kind { Click, Close, Type } kind;
    std::string window;
    std::string control;
    std::optional<std::int16_t> index {};
};

Step click(std::string window, std::string control, std::optional<std::int16_t> index = {})
{
    return { Step::Click, std::move(window), std::move(control), index };
}
Step closeWindow(std::string window) { return { Step::Close, std::move(window), {} }; }

void apply(FakeRuntime& runtime, const Step& step)
{
    switch (step.kind) {
    case Step::Click: (void)runtime.click(step.window, step.control, step.index); break;
    case Step::Close: runtime.close(step.window); break;
    case Step::Type: runtime.type(step.window, step.control, "typed"); break;
    }
}

struct Transition {
    const char* name;
    std::vector<Step> before; // from program entry to the start state
    Step event;
    Windows loaded; // afterwards, in window-table order
    bool ended;
};

const std::vector<Transition> transitions = {
    { "EntryShowsForm1", {}, click("Form1", "Command115"), { "Form1" }, false },
    { "ThaiSwitchesToForm2", {}, click("Form1", "Command114"), { "Form2" }, false },
    { "AboutOpensBesideForm1", {}, click("Form1", "mAbout", 1), { "Form1", "About" }, false },
    { "AboutTwiceOpensOne", { click("Form1", "mAbout", 1) }, click("Form1", "mAbout", 1), { "Form1", "About" }, false },
    { "EnglishSwitchesBack", { click("Form1", "Command114") }, click("Form2", "Command115"), { "Form1" }, false },
    { "ThaiOnForm2ChangesNothing", { click("Form1", "Command114") }, click("Form2", "Command114"), { "Form2" }, false },
    { "MakersOpensForm3", { click("Form1", "Command114") }, click("Form2", "mAbout"), { "Form2", "Form3" }, false },
    { "SwitchKeepsAbout", { click("Form1", "mAbout", 1) }, click("Form1", "Command114"), { "About", "Form2" }, false },
    { "SwitchKeepsBoth", { click("Form1", "mAbout", 1), click("Form1", "Command114"), click("Form2", "mAbout") },
        click("Form2", "Command115"), { "Form1", "About", "Form3" }, false },
    { "ExitButtonEnds", { click("Form1", "mAbout", 1) }, click("Form1", "Command78"), {}, true },
    { "FileExitEnds", {}, click("Form1", "mExit"), {}, true },
    { "ThaiExitButtonEndsWithBothAbouts", { click("Form1", "mAbout", 1), click("Form1", "Command114"), click("Form2", "mAbout") },
        click("Form2", "Command78"), {}, true },
    { "ThaiFileExitEnds", { click("Form1", "Command114") }, click("Form2", "mExit"), {}, true },
    { "OkClosesAboutOnly", { click("Form1", "mAbout", 1) }, click("About", "Command1"), { "Form1" }, false },
    { "OkClosesForm3Only", { click("Form1", "mAbout", 1), click("Form1", "Command114"), click("Form2", "mAbout") },
        click("Form3", "Command1"), { "About", "Form2" }, false },
    { "ClosingMainLeavesAbout", { click("Form1", "mAbout", 1) }, closeWindow("Form1"), { "About" }, false },
    { "OkOfTheLastWindowEnds", { click("Form1", "mAbout", 1), closeWindow("Form1") }, click("About", "Command1"), {}, true },
    { "ClosingTheLastWindowEnds", { click("Form1", "Command114") }, closeWindow("Form2"), {}, true },
    { "ClosingAboutLikeOk", { click("Form1", "mAbout", 1) }, closeWindow("About"), { "Form1" }, false },
    { "ClicksAfterTheEndDoNothing", { click("Form1", "mExit") }, click("Form1", "Command114"), {}, true },
};

void PrintTo(const Transition& t, std::ostream* os) { *os << t.name; }

class Lifecycle : public ::testing::TestWithParam<Transition> { };

TEST_P(Lifecycle, Transition)
{
    const Transition& t = GetParam();
    FakeRuntime runtime(app::windowTable());
    runtime.start();
    for (const Step& step : t.before)
        apply(runtime, step);
    apply(runtime, t.event);
    EXPECT_EQ(runtime.loadedWindows(), t.loaded);
    EXPECT_EQ(runtime.ended(), t.ended);
    EXPECT_EQ(runtime.referencesHeld(), 0);
    EXPECT_TRUE(runtime.misuse().empty()) << runtime.misuse().front();
}

INSTANTIATE_TEST_SUITE_P(Navigation, Lifecycle, ::testing::ValuesIn(transitions),
    [](const auto& info) { return std::string(info.param.name); });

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
    ASSERT_EQ(runtime.click("Form2", "Command114"), 0);
    EXPECT_EQ(runtime.text("Form2", "txt1"), "Hydrogen");
    EXPECT_EQ(runtime.loadCount("Form2"), 1);
    ASSERT_EQ(runtime.click("Form2", "Command115"), 0);
    EXPECT_EQ(runtime.text("Form1", "txt1"), "");
    EXPECT_EQ(runtime.loadCount("Form1"), 2);
    // The switch shows the target before it unloads the source.
    const auto& calls = runtime.calls();
    const auto show = std::find(calls.begin(), calls.end(), "Show Form1");
    const auto unload = std::find(calls.begin(), calls.end(), "Unload Form2");
    ASSERT_NE(show, calls.end());
    ASSERT_NE(unload, calls.end());
    EXPECT_LT(show, unload);
}

// Every runtime call of every navigating handler made to fail in turn: the
// handler stops at that step, holds nothing, and raises an error naming what
// failed.
struct Fault {
    const char* name;
    std::vector<Step> before;
    Step event;
    Op op;
    int nth;
    forms::Interface interface;
    forms::Operation operation;
    const char* object;
    Windows loaded;
};

const std::vector<Fault> faults = {
    { "Form1ThaiDefaultInstance", {}, click("Form1", "Command114"), Op::DefaultInstance, 1, forms::Interface::Form, forms::Operation::DefaultInstance, "Form2", { "Form1" } },
    { "Form1ThaiShow", {}, click("Form1", "Command114"), Op::Show, 1, forms::Interface::Form, forms::Operation::Show, "Form2", { "Form1" } },
    { "Form1ThaiUnload", {}, click("Form1", "Command114"), Op::Unload, 1, forms::Interface::Form, forms::Operation::Unload, "Form1", { "Form1", "Form2" } },
    { "Form1AboutDefaultInstance", {}, click("Form1", "mAbout", 1), Op::DefaultInstance, 1, forms::Interface::Form, forms::Operation::DefaultInstance, "About", { "Form1" } },
    { "Form1AboutShow", {}, click("Form1", "mAbout", 1), Op::Show, 1, forms::Interface::Form, forms::Operation::Show, "About", { "Form1" } },
    { "Form2EnglishDefaultInstance", { click("Form1", "Command114") }, click("Form2", "Command115"), Op::DefaultInstance, 1, forms::Interface::Form, forms::Operation::DefaultInstance, "Form1", { "Form2" } },
    { "Form2EnglishShow", { click("Form1", "Command114") }, click("Form2", "Command115"), Op::Show, 1, forms::Interface::Form, forms::Operation::Show, "Form1", { "Form2" } },
    { "Form2EnglishUnload", { click("Form1", "Command114") }, click("Form2", "Command115"), Op::Unload, 1, forms::Interface::Form, forms::Operation::Unload, "Form2", { "Form1", "Form2" } },
    { "Form2ThaiDefaultInstance", { click("Form1", "Command114") }, click("Form2", "Command114"), Op::DefaultInstance, 1, forms::Interface::Form, forms::Operation::DefaultInstance, "Form2", { "Form2" } },
    { "Form2ThaiShow", { click("Form1", "Command114") }, click("Form2", "Command114"), Op::Show, 1, forms::Interface::Form, forms::Operation::Show, "Form2", { "Form2" } },
    { "Form2MakersDefaultInstance", { click("Form1", "Command114") }, click("Form2", "mAbout"), Op::DefaultInstance, 1, forms::Interface::Form, forms::Operation::DefaultInstance, "Form3", { "Form2" } },
    { "Form2MakersShow", { click("Form1", "Command114") }, click("Form2", "mAbout"), Op::Show, 1, forms::Interface::Form, forms::Operation::Show, "Form3", { "Form2" } },
    { "AboutOkUnload", { click("Form1", "mAbout", 1) }, click("About", "Command1"), Op::Unload, 1, forms::Interface::Form, forms::Operation::Unload, "About", { "Form1", "About" } },
    { "Form3OkUnload", { click("Form1", "Command114"), click("Form2", "mAbout") }, click("Form3", "Command1"), Op::Unload, 1, forms::Interface::Form, forms::Operation::Unload, "Form3", { "Form2", "Form3" } },
    { "SelectFirstControl", {}, click("Form1", "Command33"), Op::Control, 1, forms::Interface::TextBox, forms::Operation::ControlReference, "Form1.txt1", { "Form1" } },
    { "SelectFifthWrite", {}, click("Form1", "Command33"), Op::SetText, 5, forms::Interface::TextBox, forms::Operation::SetText, "Form1.txt5", { "Form1" } },
    { "SelectOnForm2ThirdWrite", { click("Form1", "Command114") }, click("Form2", "Command52"), Op::SetText, 3, forms::Interface::TextBox, forms::Operation::SetText, "Form2.txt3", { "Form2" } },
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class Faults : public ::testing::TestWithParam<Fault> { };

TEST_P(Faults, HandlerStopsAtTheFailingStep)
{
    const Fault& f = GetParam();
    FakeRuntime runtime(app::windowTable());
    runtime.start();
    for (const Step& step : f.before)
        apply(runtime, step);
    runtime.failNth(f.op, f.nth, forms::status::failure);
    try {
        apply(runtime, f.event);
        FAIL() << "no runtime error";
    } catch (const forms::RuntimeError& error) {
        EXPECT_EQ(error.interface(), f.interface);
        EXPECT_EQ(error.operation(), f.operation);
        EXPECT_EQ(error.object(), f.object);
        EXPECT_EQ(error.status(), forms::status::failure);
    }
    EXPECT_EQ(runtime.loadedWindows(), f.loaded);
    EXPECT_FALSE(runtime.ended());
    EXPECT_EQ(runtime.referencesHeld(), 0);
    EXPECT_TRUE(runtime.misuse().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryStep, Faults, ::testing::ValuesIn(faults),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
