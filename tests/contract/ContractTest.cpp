// The contract between the program and its forms runtime, written once and
// run against the test double and the Qt runtime: navigation between the
// windows, every runtime call of the handlers made to fail, the order in
// which an operation's checks give their statuses, and the reference rules.

#include "Drivers.h"

#include "app/Project.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace contract {
namespace {

    using forms::Interface;
    using forms::ObjectId;
    using forms::Operation;
    using forms::Status;
    namespace status = forms::status;

    // A user action on a running program.
    struct Step {
        // Click presses a control, passing index to the driver when one is given. Close shuts a
        // window and uses neither control nor index.
        enum Kind { Click, Close } kind;
        std::string window;
        std::string control;
        std::optional<std::int16_t> index {};
    };

    Step click(std::string window, std::string control, std::optional<std::int16_t> index = {})
    {
        return { Step::Click, std::move(window), std::move(control), index };
    }
    // Leaves control empty and index unset; apply ignores both for a Close step.
    Step closeWindow(std::string window) { return { Step::Close, std::move(window), {} }; }

    // Turns a step into exactly one driver call. What a click does after the program has ended is
    // left to the driver; ClicksAfterTheEndDoNothing pins that down.
    void apply(Driver& driver, const Step& step)
    {
        if (step.kind == Step::Click)
            driver.click(step.window, step.control, step.index);
        else
            driver.close(step.window);
    }

    // An unhandled error is the only way the real runtime ends with a
    // status other than 0, so a case without one that ends ends with 0.

    // Every case runs once per runtime; its name says which.
    template <typename Row> class OnBoth : public testing::TestWithParam<std::tuple<Which, Row>> {
    protected:
        // Each case gets a fresh driver for the runtime named in its parameter, started on
        // table(). No window or reference state carries over between cases or between the two
        // runtimes.
        void SetUp() override
        {
            m_driver = makeDriver(std::get<0>(this->GetParam()), table());
            m_driver->start();
        }
        void TearDown() override { m_driver.reset(); }

        // Virtual so that a suite can run the same checks on a window table of its own. References
        // overrides it with the single Careless window.
        virtual std::span<const windows::WindowClass* const> table() const { return app::windowTable(); }
        [[nodiscard]] const Row& row() const { return std::get<1>(this->GetParam()); }
        [[nodiscard]] Driver& driver() { return *m_driver; }

    private:
        std::unique_ptr<Driver> m_driver;
    };

    // The runtime's name, an underscore, then the row's name. Google Test refuses duplicate
    // parameter names, so row names must be unique within a table and usable in a test name.
    template <typename Row> std::string caseName(const testing::TestParamInfo<std::tuple<Which, Row>>& info)
    {
        return std::string(nameOf(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    }

    // Every row paired with each of the two runtimes, so a table of n rows yields 2n cases.
    template <typename Row> auto onBoth(const std::vector<Row>& rows)
    {
        return testing::Combine(testing::Values(Which::Double, Which::Qt), testing::ValuesIn(rows));
    }

    // Navigation: from program entry through `before` to a start state, one
    // more event, and the windows loaded afterwards.
    struct Transition {
        const char* name;
        std::vector<Step> before;
        Step event;
        Windows loaded; // afterwards, in window-table order
        // True when the event ends the program. Every such row expects no window loaded.
        bool ended;
    };

    // Each row replays `before` from a fresh start, so a row depends on no other row. The rows
    // show that: one About and one Form3 at most are open; switching language loads the other main
    // window and unloads the current one while keeping About or Form3; closing Form1 with About
    // open keeps the program running until its last window goes; and any exit ends it whatever is
    // open.
    const std::vector<Transition> transitions = {
        { "EntryShowsForm1", {}, click("Form1", "Command115"), { "Form1" }, false },
        { "ThaiSwitchesToForm2", {}, click("Form1", "Command114"), { "Form2" }, false },
        { "AboutOpensBesideForm1", {}, click("Form1", "mAbout", 1), { "Form1", "About" }, false },
        { "AboutTwiceOpensOne", { click("Form1", "mAbout", 1) }, click("Form1", "mAbout", 1), { "Form1", "About" },
            false },
        { "EnglishSwitchesBack", { click("Form1", "Command114") }, click("Form2", "Command115"), { "Form1" }, false },
        { "ThaiOnForm2ChangesNothing", { click("Form1", "Command114") }, click("Form2", "Command114"), { "Form2" },
            false },
        { "MakersOpensForm3", { click("Form1", "Command114") }, click("Form2", "mAbout"), { "Form2", "Form3" }, false },
        { "MakersTwiceOpensOne", { click("Form1", "Command114"), click("Form2", "mAbout") }, click("Form2", "mAbout"),
            { "Form2", "Form3" }, false },
        { "SwitchKeepsAbout", { click("Form1", "mAbout", 1) }, click("Form1", "Command114"), { "About", "Form2" },
            false },
        { "MakersBesideAbout", { click("Form1", "mAbout", 1), click("Form1", "Command114") }, click("Form2", "mAbout"),
            { "About", "Form2", "Form3" }, false },
        { "SwitchKeepsBoth", { click("Form1", "mAbout", 1), click("Form1", "Command114"), click("Form2", "mAbout") },
            click("Form2", "Command115"), { "Form1", "About", "Form3" }, false },
        { "ExitButtonEnds", {}, click("Form1", "Command78"), {}, true },
        { "ExitButtonEndsWithAbout", { click("Form1", "mAbout", 1) }, click("Form1", "Command78"), {}, true },
        { "FileExitEnds", {}, click("Form1", "mExit"), {}, true },
        { "ThaiExitButtonEnds", { click("Form1", "Command114") }, click("Form2", "Command78"), {}, true },
        { "ThaiExitButtonEndsWithBothAbouts",
            { click("Form1", "mAbout", 1), click("Form1", "Command114"), click("Form2", "mAbout") },
            click("Form2", "Command78"), {}, true },
        { "ThaiFileExitEnds", { click("Form1", "Command114") }, click("Form2", "mExit"), {}, true },
        { "ThaiFileExitEndsWithMakers", { click("Form1", "Command114"), click("Form2", "mAbout") },
            click("Form2", "mExit"), {}, true },
        { "OkClosesAboutOnly", { click("Form1", "mAbout", 1) }, click("About", "Command1"), { "Form1" }, false },
        { "OkClosesAboutBesideForm3",
            { click("Form1", "mAbout", 1), click("Form1", "Command114"), click("Form2", "mAbout") },
            click("About", "Command1"), { "Form2", "Form3" }, false },
        { "OkClosesForm3Only", { click("Form1", "mAbout", 1), click("Form1", "Command114"), click("Form2", "mAbout") },
            click("Form3", "Command1"), { "About", "Form2" }, false },
        { "OkClosesForm3BesideForm2", { click("Form1", "Command114"), click("Form2", "mAbout") },
            click("Form3", "Command1"), { "Form2" }, false },
        { "ClosingMainLeavesAbout", { click("Form1", "mAbout", 1) }, closeWindow("Form1"), { "About" }, false },
        { "OkOfTheLastWindowEnds", { click("Form1", "mAbout", 1), closeWindow("Form1") }, click("About", "Command1"),
            {}, true },
        { "ClosingTheLastAboutEnds", { click("Form1", "mAbout", 1), closeWindow("Form1") }, closeWindow("About"), {},
            true },
        { "ClosingTheLastWindowEnds", { click("Form1", "Command114") }, closeWindow("Form2"), {}, true },
        { "ClosingAboutLikeOk", { click("Form1", "mAbout", 1) }, closeWindow("About"), { "Form1" }, false },
        { "ClicksAfterTheEndDoNothing", { click("Form1", "mExit") }, click("Form1", "Command114"), {}, true },
    };

    void PrintTo(const Transition& t, std::ostream* os) { *os << t.name; }

    using Navigation = OnBoth<Transition>;

    // Only the state after the event is compared; the `before` steps are not checked on their own.
    // The text after << is evaluated only when the expectation fails, so front() is reached only
    // on a non-empty list.
    TEST_P(Navigation, Transition)
    {
        const Transition& t = row();
        for (const Step& step : t.before)
            apply(driver(), step);
        apply(driver(), t.event);
        EXPECT_EQ(driver().loadedWindows(), t.loaded);
        EXPECT_EQ(driver().ended(), t.ended);
        EXPECT_TRUE(driver().unhandled().empty()) << driver().unhandled().front().message;
        EXPECT_EQ(driver().referencesHeld(), 0);
        const auto problems = driver().referenceProblems();
        EXPECT_TRUE(problems.empty()) << problems.front();
    }

    // Cases are named like Double_EntryShowsForm1 through caseName.
    INSTANTIATE_TEST_SUITE_P(Windows, Navigation, onBoth(transitions), caseName<Transition>);

    // Every runtime call of every navigating handler made to fail in turn:
    // the handler stops at that step, holds nothing, and raises an error
    // naming what failed.
    struct Fault {
        const char* name;
        std::vector<Step> before;
        Step event;
        Operation operation;
        int nth;
        Interface interface;
        const char* object;
        Windows loaded; // when the error reaches the runtime
    };

    // Each row names which call of one operation fails, the object and interface the resulting
    // error must name, and the windows loaded when it reaches the runtime, which shows how far the
    // handler got. In Form1ThaiShow the failure comes before Form1 is unloaded, so only Form1 is
    // loaded; in Form1ThaiUnload Form2 has already been shown, so both are. SelectFifthWrite lets
    // four writes through and fails on txt5.
    const std::vector<Fault> faults = {
        { "Form1ThaiDefaultInstance", {}, click("Form1", "Command114"), Operation::DefaultInstance, 1, Interface::Form,
            "Form2", { "Form1" } },
        { "Form1ThaiShow", {}, click("Form1", "Command114"), Operation::Show, 1, Interface::Form, "Form2",
            { "Form1" } },
        { "Form1ThaiUnload", {}, click("Form1", "Command114"), Operation::Unload, 1, Interface::Form, "Form1",
            { "Form1", "Form2" } },
        { "Form1AboutDefaultInstance", {}, click("Form1", "mAbout", 1), Operation::DefaultInstance, 1, Interface::Form,
            "About", { "Form1" } },
        { "Form1AboutShow", {}, click("Form1", "mAbout", 1), Operation::Show, 1, Interface::Form, "About",
            { "Form1" } },
        { "Form2EnglishDefaultInstance", { click("Form1", "Command114") }, click("Form2", "Command115"),
            Operation::DefaultInstance, 1, Interface::Form, "Form1", { "Form2" } },
        { "Form2EnglishShow", { click("Form1", "Command114") }, click("Form2", "Command115"), Operation::Show, 1,
            Interface::Form, "Form1", { "Form2" } },
        { "Form2EnglishUnload", { click("Form1", "Command114") }, click("Form2", "Command115"), Operation::Unload, 1,
            Interface::Form, "Form2", { "Form1", "Form2" } },
        { "Form2ThaiDefaultInstance", { click("Form1", "Command114") }, click("Form2", "Command114"),
            Operation::DefaultInstance, 1, Interface::Form, "Form2", { "Form2" } },
        { "Form2ThaiShow", { click("Form1", "Command114") }, click("Form2", "Command114"), Operation::Show, 1,
            Interface::Form, "Form2", { "Form2" } },
        { "Form2MakersDefaultInstance", { click("Form1", "Command114") }, click("Form2", "mAbout"),
            Operation::DefaultInstance, 1, Interface::Form, "Form3", { "Form2" } },
        { "Form2MakersShow", { click("Form1", "Command114") }, click("Form2", "mAbout"), Operation::Show, 1,
            Interface::Form, "Form3", { "Form2" } },
        { "AboutOkUnload", { click("Form1", "mAbout", 1) }, click("About", "Command1"), Operation::Unload, 1,
            Interface::Form, "About", { "Form1", "About" } },
        { "Form3OkUnload", { click("Form1", "Command114"), click("Form2", "mAbout") }, click("Form3", "Command1"),
            Operation::Unload, 1, Interface::Form, "Form3", { "Form2", "Form3" } },
        { "SelectFirstControl", {}, click("Form1", "Command33"), Operation::ControlReference, 1, Interface::TextBox,
            "Form1.txt1", { "Form1" } },
        { "SelectFifthWrite", {}, click("Form1", "Command33"), Operation::SetText, 5, Interface::TextBox, "Form1.txt5",
            { "Form1" } },
        { "SelectOnForm2ThirdWrite", { click("Form1", "Command114") }, click("Form2", "Command52"), Operation::SetText,
            3, Interface::TextBox, "Form2.txt3", { "Form2" } },
    };

    void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

    using Faults = OnBoth<Fault>;

    TEST_P(Faults, HandlerStopsAtTheFailingStep)
    {
        const Fault& f = row();
        for (const Step& step : f.before)
            apply(driver(), step);
        // The failure is armed only after `before` has run, so nth counts from the event.
        // Form2ThaiDefaultInstance would otherwise fail during the first switch and leave Form1
        // loaded, not Form2.
        driver().failNth(f.operation, f.nth, status::failure);
        apply(driver(), f.event);
        ASSERT_EQ(driver().unhandled().size(), 1u) << "no runtime error, or more than one";
        const Unhandled& error = driver().unhandled().front();
        // The message must equal the text of a RuntimeError built from the row's parts, so both
        // runtimes must report a failure with the same object, interface, operation and status.
        EXPECT_EQ(error.message, forms::RuntimeError(f.object, f.interface, f.operation, status::failure).what());
        EXPECT_EQ(error.loaded, f.loaded);
        // A handler stopped by an error must still have let go of every reference it took by the
        // time the error reaches the runtime.
        EXPECT_EQ(error.referencesHeld, 0);
        const auto problems = driver().referenceProblems();
        EXPECT_TRUE(problems.empty()) << problems.front();
    }

    INSTANTIATE_TEST_SUITE_P(EveryStep, Faults, onBoth(faults), caseName<Fault>);

    // The status an operation returns when more than one of its checks
    // fails: the first in the order the runtime documents.
    struct Order {
        const char* name;
        // Runs on the runtime of a freshly started driver and returns the status of its last call.
        // Earlier calls in it set up the state and are expected to succeed.
        std::function<Status(forms::Runtime&)> call;
        Status expected;
    };

    void PrintTo(const Order& o, std::ostream* os) { *os << o.name; }

    // A reference taken for the case and kept to its end.
    ObjectId held(forms::Runtime& rt, std::string_view kind)
    {
        ObjectId window;
        // Checked with EXPECT rather than ASSERT so that a failing setup is reported while the
        // case still returns the id and reaches the call under test.
        EXPECT_EQ(rt.defaultInstance(kind, window), status::ok) << kind;
        return window;
    }
    ObjectId heldControl(forms::Runtime& rt, ObjectId window, std::string_view name)
    {
        ObjectId control;
        EXPECT_EQ(rt.control(window, name, control), status::ok) << name;
        return control;
    }
    // An object the caller held once and has let go.
    ObjectId released(forms::Runtime& rt, ObjectId id)
    {
        // Returns the same id, now held by nobody; the notHeld cases pass it on unchanged.
        rt.release(id);
        return id;
    }
    // Form1's text box and label, held, with Form1 unloaded while About keeps
    // the program running.
    std::pair<ObjectId, ObjectId> ofUnloadedForm1(forms::Runtime& rt)
    {
        // About is shown first so that unloading Form1 does not end the program. Both controls are
        // taken while Form1 is still loaded and stay held past the unload.
        EXPECT_EQ(rt.show(held(rt, "About")), status::ok);
        const ObjectId form1 = held(rt, "Form1");
        const std::pair controls { heldControl(rt, form1, "txt1"), heldControl(rt, form1, "Label1") };
        EXPECT_EQ(rt.unload(form1), status::ok);
        return controls;
    }
    // Passed where the cases expect invalidArgument for an object id, both before and after end.
    constexpr ObjectId neverHandedOut { 0x7F0000 };

    // The rows fix the order of checks for each operation. For control, a bad id comes before
    // notHeld, notHeld before ended, ended before notLoaded, and notLoaded before an unknown name.
    // For setText, ended comes before wrongInterface and wrongInterface before notLoaded.
    // defaultInstance reports an unknown kind even after end.
    const std::vector<Order> orders = {
        { "DefaultInstanceOfAnUnknownKind",
            [](forms::Runtime& rt) {
                ObjectId w;
                return rt.defaultInstance("Form9", w);
            },
            status::unknownName },
        { "DefaultInstanceAfterEnd",
            [](forms::Runtime& rt) {
                rt.end();
                ObjectId w;
                return rt.defaultInstance("Form1", w);
            },
            status::ended },
        { "UnknownKindBeforeEnd",
            [](forms::Runtime& rt) {
                rt.end();
                ObjectId w;
                return rt.defaultInstance("Form9", w);
            },
            status::unknownName },
        { "ControlOfAnUnknownObject",
            [](forms::Runtime& rt) {
                ObjectId c;
                return rt.control(neverHandedOut, "txt1", c);
            },
            status::invalidArgument },
        { "ControlOfAControl",
            [](forms::Runtime& rt) {
                ObjectId c;
                return rt.control(heldControl(rt, held(rt, "Form1"), "txt1"), "txt1", c);
            },
            status::invalidArgument },
        { "ControlOfAWindowNobodyHolds",
            [](forms::Runtime& rt) {
                ObjectId c;
                return rt.control(released(rt, held(rt, "Form1")), "txt1", c);
            },
            status::notHeld },
        { "UnknownObjectBeforeEnd",
            [](forms::Runtime& rt) {
                rt.end();
                ObjectId c;
                return rt.control(neverHandedOut, "txt1", c);
            },
            status::invalidArgument },
        { "NobodyHoldsBeforeEnd",
            [](forms::Runtime& rt) {
                const ObjectId w = released(rt, held(rt, "Form1"));
                rt.end();
                ObjectId c;
                return rt.control(w, "txt1", c);
            },
            status::notHeld },
        { "ControlAfterEnd",
            [](forms::Runtime& rt) {
                const ObjectId w = held(rt, "Form1");
                rt.end();
                ObjectId c;
                return rt.control(w, "txt1", c);
            },
            status::ended },
        { "ControlOfAWindowNotLoaded",
            [](forms::Runtime& rt) {
                // About is held but never shown, so it is not loaded: taking a default instance
                // loads no window. Form1, loaded at start, serves where a loaded window is needed.
                ObjectId c;
                return rt.control(held(rt, "About"), "Command1", c);
            },
            status::notLoaded },
        { "NotLoadedBeforeUnknownName",
            [](forms::Runtime& rt) {
                ObjectId c;
                return rt.control(held(rt, "About"), "txt9", c);
            },
            status::notLoaded },
        { "ControlByAnUnknownName",
            [](forms::Runtime& rt) {
                ObjectId c;
                return rt.control(held(rt, "Form1"), "txt9", c);
            },
            status::unknownName },
        { "SetTextOfAWindow", [](forms::Runtime& rt) { return rt.setText(held(rt, "Form1"), "x"); },
            status::invalidArgument },
        { "SetTextOfATextBoxNobodyHolds",
            [](forms::Runtime& rt) {
                return rt.setText(released(rt, heldControl(rt, held(rt, "Form1"), "txt1")), "x");
            },
            status::notHeld },
        { "SetTextAfterEnd",
            [](forms::Runtime& rt) {
                const ObjectId c = heldControl(rt, held(rt, "Form1"), "txt1");
                rt.end();
                return rt.setText(c, "x");
            },
            status::ended },
        { "EndedBeforeWrongInterface",
            [](forms::Runtime& rt) {
                const ObjectId c = heldControl(rt, held(rt, "Form1"), "Label1");
                rt.end();
                return rt.setText(c, "x");
            },
            status::ended },
        { "SetTextOfALabel",
            [](forms::Runtime& rt) { return rt.setText(heldControl(rt, held(rt, "Form1"), "Label1"), "x"); },
            status::wrongInterface },
        { "WrongInterfaceBeforeNotLoaded",
            [](forms::Runtime& rt) { return rt.setText(ofUnloadedForm1(rt).second, "x"); }, status::wrongInterface },
        { "SetTextOfAnUnloadedWindow", [](forms::Runtime& rt) { return rt.setText(ofUnloadedForm1(rt).first, "x"); },
            status::notLoaded },
        { "ShowOfAControl", [](forms::Runtime& rt) { return rt.show(heldControl(rt, held(rt, "Form1"), "txt1")); },
            status::invalidArgument },
        { "ShowOfAWindowNobodyHolds", [](forms::Runtime& rt) { return rt.show(released(rt, held(rt, "About"))); },
            status::notHeld },
        { "ShowAfterEnd",
            [](forms::Runtime& rt) {
                const ObjectId w = held(rt, "About");
                rt.end();
                return rt.show(w);
            },
            status::ended },
        { "UnloadOfAnUnknownObject", [](forms::Runtime& rt) { return rt.unload(neverHandedOut); },
            status::invalidArgument },
        { "UnloadOfAWindowNobodyHolds", [](forms::Runtime& rt) { return rt.unload(released(rt, held(rt, "Form1"))); },
            status::notHeld },
        { "UnloadAfterEnd",
            [](forms::Runtime& rt) {
                const ObjectId w = held(rt, "Form1");
                rt.end();
                return rt.unload(w);
            },
            status::ended },
    };

    using StatusOrder = OnBoth<Order>;

    // Only the status returned by the row's call is compared; the expectations inside its setup
    // helpers report separately.
    TEST_P(StatusOrder, FirstFailingCheckGivesTheStatus) { EXPECT_EQ(row().call(driver().runtime()), row().expected); }

    INSTANTIATE_TEST_SUITE_P(Operations, StatusOrder, onBoth(orders), caseName<Order>);

    // Handlers that break the reference rules, each in one way, on a window
    // of the tests' own.
    namespace careless {
        using forms::Click;
        using forms::Ref;
        using forms::Runtime;

        // Ref::share takes a reference that is given back when the handler returns. The addRef
        // after it is never given back, so one reference to Careless remains, as the
        // ForgetsToRelease row expects.
        Status takesItsWindowTwice(Runtime& rt, ObjectId self, const Click&)
        {
            const Ref window = Ref::share(rt, self);
            rt.addRef(self);
            return status::ok;
        }
        // The control call hands out a reference to txtNote that nothing releases. The window's
        // Ref is given back, so only txtNote is reported.
        Status keepsTheTextBox(Runtime& rt, ObjectId self, const Click&)
        {
            const Ref window = Ref::share(rt, self);
            ObjectId box;
            forms::check(
                rt.control(self, "txtNote", box), "Careless.txtNote", Interface::TextBox, Operation::ControlReference);
            return status::ok;
        }
        // The extra release gives back the Ref's reference early. The Ref's own release at return
        // then meets no reference held and is reported.
        Status releasesItsWindowTwice(Runtime& rt, ObjectId self, const Click&)
        {
            const Ref window = Ref::share(rt, self);
            rt.release(self);
            return status::ok;
        }
        // The write goes through a box already released, so setText fails with notHeld and check
        // raises the error the row expects. The window's Ref is still given back as the error
        // leaves, so no count problem remains.
        Status writesAfterRelease(Runtime& rt, ObjectId self, const Click&)
        {
            const Ref window = Ref::share(rt, self);
            ObjectId box;
            forms::check(
                rt.control(self, "txtNote", box), "Careless.txtNote", Interface::TextBox, Operation::ControlReference);
            rt.release(box);
            forms::check(rt.setText(box, "lost"), "Careless.txtNote", Interface::TextBox, Operation::SetText);
            return status::ok;
        }
        // adopt takes over a reference the handler never took, so the window is unheld. The
        // control lookup inside setText fails with notHeld, and the Ref's release as the error
        // leaves is reported as a release without a reference held.
        Status adoptsItsWindow(Runtime& rt, ObjectId self, const Click&)
        {
            const Ref window = Ref::adopt(rt, self);
            forms::setText(window, "txtNote", "lost");
            return status::ok;
        }
        // Without a reference to its own window, even taking the default instance of Careless
        // fails with notHeld, so Show is never reached.
        Status showsWithoutItsWindow(Runtime& rt, ObjectId, const Click&)
        {
            forms::Show(forms::defaultInstance(rt, "Careless"));
            return status::ok;
        }
        // End raises no error here, but the runtime records a problem because the calling handler
        // holds no reference to Careless.
        Status endsWithoutItsWindow(Runtime& rt, ObjectId, const Click&)
        {
            forms::End(rt);
            return status::ok;
        }
        // Holds its window for the whole handler before writing and showing; both runtimes must
        // then raise no error and report no problem.
        Status keepsTheRules(Runtime& rt, ObjectId self, const Click&)
        {
            const Ref window = Ref::share(rt, self);
            forms::setText(window, "txtNote", "kept");
            forms::Show(forms::defaultInstance(rt, "Careless"));
            return status::ok;
        }

        // Scales a pixel count by 15 for the window description; tw(150) is 2250.
        constexpr int tw(int pixels) { return pixels * 15; }
        // Buttons stack down the window one per row, 25 pixels apart below a 5-pixel margin and 20
        // pixels high, with the tab index equal to the row. Row 7 therefore spans 180 to 200.
        constexpr windows::Control button(const char* name, int row)
        {
            return { .name = name,
                .kind = windows::Kind::CommandButton,
                .caption = name,
                .left = tw(5),
                .top = tw(5 + 25 * row),
                .width = tw(150),
                .height = tw(20),
                .tabIndex = row };
        }
        // txtNote starts at 205, just below the last button's bottom at 200, and ends at 225,
        // inside the client height of 230.
        constexpr windows::Control controls[] = {
            button("btnTwice", 0),
            button("btnKeepBox", 1),
            button("btnReleaseTwice", 2),
            button("btnWriteReleased", 3),
            button("btnAdopt", 4),
            button("btnShowUnheld", 5),
            button("btnEndUnheld", 6),
            button("btnCareful", 7),
            { .name = "txtNote",
                .kind = windows::Kind::TextBox,
                .left = tw(5),
                .top = tw(205),
                .width = tw(150),
                .height = tw(20),
                .tabIndex = 8 },
        };
        // Each button is bound to one handler's Click and txtNote to none. The names here must
        // match the control names above for a click to reach its handler.
        constexpr forms::Binding bindings[] = {
            { "btnTwice", forms::Event::Click, &takesItsWindowTwice },
            { "btnKeepBox", forms::Event::Click, &keepsTheTextBox },
            { "btnReleaseTwice", forms::Event::Click, &releasesItsWindowTwice },
            { "btnWriteReleased", forms::Event::Click, &writesAfterRelease },
            { "btnAdopt", forms::Event::Click, &adoptsItsWindow },
            { "btnShowUnheld", forms::Event::Click, &showsWithoutItsWindow },
            { "btnEndUnheld", forms::Event::Click, &endsWithoutItsWindow },
            { "btnCareful", forms::Event::Click, &keepsTheRules },
        };
        constexpr windows::WindowDescription description { .name = "Careless",
            .caption = "Careless",
            .clientWidth = tw(160),
            .clientHeight = tw(230),
            .controls = controls };
        // constinit makes the class constant-initialized, so it is ready before any dynamic
        // initialization in the program runs.
        constinit const windows::WindowClass windowClass { description, bindings };
        // The only window of the References suite; its driver starts on this table instead of the
        // application's.
        const windows::WindowClass* const table[] = { &windowClass };
    }

    struct Misuse {
        const char* name;
        const char* button;
        std::string error; // the runtime error that reached the runtime, or ""
        std::vector<std::string> problems; // what the reference count shows afterwards
    };

    void PrintTo(const Misuse& m, std::ostream* os) { *os << m.name; }

    // The exact text a RuntimeError of these parts carries, so a row states the full message the
    // runtime must give.
    std::string errorText(const char* object, Interface interface, Operation operation, Status status)
    {
        return forms::RuntimeError(object, interface, operation, status).what();
    }

    // A row whose handler is refused carries the runtime's error. A row whose handler returns
    // normally carries only what the reference count shows afterwards.
    // WritesThroughItsWindowUnheld has both.
    const std::vector<Misuse> misuses = {
        { "ForgetsToRelease", "btnTwice", "", { "Careless: 1 reference still held" } },
        { "KeepsAControl", "btnKeepBox", "", { "Careless.txtNote: 1 reference still held" } },
        { "ReleasesTwice", "btnReleaseTwice", "", { "Careless: released without a reference held" } },
        { "WritesThroughAReleasedControl", "btnWriteReleased",
            errorText("Careless.txtNote", Interface::TextBox, Operation::SetText, status::notHeld), {} },
        { "WritesThroughItsWindowUnheld", "btnAdopt",
            errorText("Careless.txtNote", Interface::TextBox, Operation::ControlReference, status::notHeld),
            { "Careless: released without a reference held" } },
        { "ShowsWithoutHoldingItsWindow", "btnShowUnheld",
            errorText("Careless", Interface::Form, Operation::DefaultInstance, status::notHeld), {} },
        { "EndsWithoutHoldingItsWindow", "btnEndUnheld", "",
            { "End called by a handler that does not hold Careless" } },
        { "KeepsEveryRule", "btnCareful", "", {} },
    };

    class References : public OnBoth<Misuse> {
        // Runs the same driver setup on the Careless window alone, so no application handler takes
        // part.
        std::span<const windows::WindowClass* const> table() const override { return careless::table; }
    };

    TEST_P(References, BrokenRulesAreRefusedOrReported)
    {
        // One click per case; the driver keeps what the handler raises, so errors are read back
        // from unhandled() instead of being caught here.
        driver().click("Careless", row().button, std::nullopt);
        std::vector<std::string> errors;
        for (const Unhandled& error : driver().unhandled())
            errors.push_back(error.message);
        // An empty error in the row means no unhandled error at all, not one with an empty
        // message.
        EXPECT_EQ(errors, row().error.empty() ? std::vector<std::string> {} : std::vector<std::string> { row().error });
        EXPECT_EQ(driver().referenceProblems(), row().problems);
    }

    INSTANTIATE_TEST_SUITE_P(Handlers, References, onBoth(misuses), caseName<Misuse>);

} // namespace
} // namespace contract
