// The runtime's lifecycle rules, on the tests' own windows: default
// instances, Show, Unload, End, the platform's close command, unhandled
// runtime errors and bindings checked when a window loads.

#include "RuntimeFixture.h"
#include "TestWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <gmock/gmock.h>

#include <csignal>

namespace zvtest {
namespace {

    using testing::ElementsAre;
    using testing::HasSubstr;

    class QtRuntimeLifecycle : public RuntimeTest {
    protected:
        void SetUp() override
        {
            RuntimeTest::SetUp();
            start(lifecycleTable());
            ASSERT_THAT(rt().loadedWindows(), ElementsAre("Main"));
        }
    };

    TEST_F(QtRuntimeLifecycle, StartShowsTheFirstWindowOfTheTableOnly)
    {
        runtime::FormWindow* main = live("Main");
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(live("Other"), nullptr) << "a window is loaded only when shown";
        EXPECT_FALSE(rt().ended());
        EXPECT_EQ(rt().referencesHeld(), 0);
    }

    TEST_F(QtRuntimeLifecycle, ShowingAShownWindowKeepsTheOneWindowAndItsContents)
    {
        click("Main", "btnOther");
        const QPointer<runtime::FormWindow> other = live("Other");
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(other->isVisible());
        type("Other", "txtOther", QStringLiteral("kept"));

        click("Main", "btnOther");
        EXPECT_THAT(rt().loadedWindows(), ElementsAre("Main", "Other"));
        EXPECT_EQ(live("Other"), other.data()) << "the second Show built another window";
        EXPECT_EQ(textOf("Other", "txtOther"), "kept");
        EXPECT_EQ(deliveredClicks().size(), 2u);
    }

    TEST_F(QtRuntimeLifecycle, UnloadDestroysTheWindowAndShowBuildsItAfresh)
    {
        click("Main", "btnOther");
        type("Other", "txtOther", QStringLiteral("typed"));
        const QPointer<runtime::FormWindow> first = live("Other");

        click("Other", "btnUnload");
        EXPECT_THAT(rt().loadedWindows(), ElementsAre("Main"));
        EXPECT_EQ(live("Other"), nullptr);
        EXPECT_TRUE(first.isNull()) << "the unloaded window still exists";
        EXPECT_FALSE(rt().ended()) << "Main is still loaded";

        click("Main", "btnOther");
        ASSERT_NE(live("Other"), nullptr);
        EXPECT_EQ(textOf("Other", "txtOther"), "") << "the text box kept its text across an unload";
    }

    TEST_F(QtRuntimeLifecycle, UnloadingTheLastWindowEndsTheProgramWithZero)
    {
        click("Main", "btnOther");
        live("Main")->close();
        settle();
        EXPECT_FALSE(rt().ended());
        click("Other", "btnUnload");
        EXPECT_TRUE(rt().ended());
        EXPECT_EQ(rt().exitCode(), 0);
    }

    TEST_F(QtRuntimeLifecycle, EndRemovesEveryWindowAtOnce)
    {
        click("Main", "btnOther");
        const QPointer<runtime::FormWindow> main = live("Main");
        const QPointer<runtime::FormWindow> other = live("Other");
        click("Main", "btnEnd");
        EXPECT_TRUE(rt().ended());
        EXPECT_EQ(rt().exitCode(), 0);
        EXPECT_TRUE(rt().loadedWindows().empty());
        EXPECT_TRUE(main.isNull());
        EXPECT_TRUE(other.isNull());
        EXPECT_TRUE(reports().empty());

        // No event runs after End.
        deliveredClicks().clear();
        rt().deliverClick("Main", "btnOther", std::nullopt);
        EXPECT_TRUE(deliveredClicks().empty());
        EXPECT_TRUE(rt().loadedWindows().empty());
    }

    // Runs the runtime's event loop; a guard ends a loop that the runtime
    // fails to leave, and says so.
    struct Exec {
        int status;
        bool stuck;
    };
    Exec execBounded(runtime::QtRuntime& rt)
    {
        bool stuck = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&stuck] {
            stuck = true;
            QCoreApplication::exit(99);
        });
        guard.start(10000);
        const int status = rt.exec();
        return { status, stuck };
    }

    TEST_F(QtRuntimeLifecycle, EndLeavesTheEventLoopWithZero)
    {
        // The click comes from inside the running loop.
        QTimer::singleShot(0, [this] { click("Main", "btnEnd"); });
        const Exec exec = execBounded(rt());
        EXPECT_FALSE(exec.stuck) << "End did not leave the event loop";
        EXPECT_EQ(exec.status, 0);
        EXPECT_TRUE(rt().ended());
    }

    TEST_F(QtRuntimeLifecycle, ExecReturnsAtOnceWhenTheProgramHasEnded)
    {
        click("Main", "btnEnd");
        const Exec exec = execBounded(rt());
        EXPECT_FALSE(exec.stuck) << "the event loop ran after End";
        EXPECT_EQ(exec.status, 0);
    }

    TEST_F(QtRuntimeLifecycle, AnUnhandledErrorInsideTheEventLoopLeavesItWithAFailingStatus)
    {
        QTimer::singleShot(0, [this] { click("Main", "btnFailStatus"); });
        const Exec exec = execBounded(rt());
        EXPECT_FALSE(exec.stuck) << "the error did not leave the event loop";
        EXPECT_NE(exec.status, 0);
        EXPECT_EQ(reports().size(), 1u);
    }

    TEST_F(QtRuntimeLifecycle, ClosingTheLastWindowEndsWithZeroAndRunsNoHandler)
    {
        live("Main")->close();
        settle();
        EXPECT_TRUE(rt().ended());
        EXPECT_EQ(rt().exitCode(), 0);
        EXPECT_TRUE(rt().loadedWindows().empty());
        EXPECT_TRUE(deliveredClicks().empty());
        EXPECT_TRUE(reports().empty());
    }

    TEST_F(QtRuntimeLifecycle, ClosingOneOfTwoWindowsLeavesTheOtherRunning)
    {
        click("Main", "btnOther");
        deliveredClicks().clear();
        live("Main")->close();
        settle();
        EXPECT_FALSE(rt().ended());
        EXPECT_THAT(rt().loadedWindows(), ElementsAre("Other"));
        live("Other")->close();
        settle();
        EXPECT_TRUE(rt().ended());
        EXPECT_EQ(rt().exitCode(), 0);
        EXPECT_TRUE(deliveredClicks().empty());
    }

    TEST_F(QtRuntimeLifecycle, AButtonWithoutHandlerChangesNothing)
    {
        click("Main", "btnQuiet");
        EXPECT_TRUE(deliveredClicks().empty());
        EXPECT_THAT(rt().loadedWindows(), ElementsAre("Main"));
        EXPECT_FALSE(rt().ended());
    }

    struct FailureCase {
        const char* button;
        // What the report must name: object, interface, operation, status.
        std::vector<std::string> named;
    };

    void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.button; }

    // Interfaces and operations as the runtime's messages call them.
    template <typename T> std::string named(T value) { return std::string(forms::nameOf(value)); }

    class QtRuntimeUnhandledError : public QtRuntimeLifecycle, public testing::WithParamInterface<FailureCase> { };

    TEST_P(QtRuntimeUnhandledError, IsReportedAndEndsTheProgramWithAFailingStatus)
    {
        click("Main", "btnOther");
        testing::internal::CaptureStderr();
        click("Main", GetParam().button);
        const std::string stderrText = testing::internal::GetCapturedStderr();

        ASSERT_EQ(reports().size(), 1u);
        for (const std::string& part : GetParam().named) {
            EXPECT_THAT(reports()[0], HasSubstr(part));
            EXPECT_THAT(stderrText, HasSubstr(part));
        }
        EXPECT_TRUE(rt().ended());
        EXPECT_NE(rt().exitCode(), 0);
        EXPECT_TRUE(rt().loadedWindows().empty());

        // Nothing runs after the error, and it is reported once.
        deliveredClicks().clear();
        rt().deliverClick("Main", "btnFailCheck", std::nullopt);
        EXPECT_TRUE(deliveredClicks().empty());
        EXPECT_EQ(reports().size(), 1u);
    }

    INSTANTIATE_TEST_SUITE_P(FailingHandlers, QtRuntimeUnhandledError,
        testing::Values(
            // A handler's runtime call failed and raised the error.
            FailureCase { "btnFailCheck",
                { "Main.txtMain", named(forms::Interface::TextBox), named(forms::Operation::SetText), "0x80004005" } },
            // The runtime refused a reference to a control the window lacks.
            FailureCase { "btnFailWrite",
                { "Main.txtMissing", named(forms::Interface::TextBox), named(forms::Operation::ControlReference),
                    "0x800A01C2" } },
            // A handler returned a failing status.
            FailureCase { "btnFailStatus",
                { "Main", named(forms::Interface::Form), named(forms::Operation::Click), "0x80070057" } }),
        [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.button); });

    TEST_F(QtRuntimeLifecycle, NoReferenceIsLeftAfterAnyClick)
    {
        // click() checks the count after each delivery; this runs every kind
        // of handler that succeeds.
        for (const char* button : { "btnOther", "btnQuiet", "btnOther" })
            click("Main", button);
        click("Other", "btnUnload");
        click("Main", "btnEnd");
        EXPECT_EQ(rt().referencesHeld(), 0);
    }

    // A binding that names a control the window does not have is a mistake in
    // the program; the runtime refuses to load the window and says which name.
    class QtRuntimeBindings : public RuntimeTest { };

    std::string complaintOf(const std::function<void()>& load, const std::vector<std::string>& reports)
    {
        std::string complaint;
        try {
            load();
        } catch (const std::exception& error) {
            complaint = error.what();
        }
        for (const std::string& report : reports)
            complaint += report;
        return complaint;
    }

    TEST_F(QtRuntimeBindings, MissingControlFailsTheStartUpWindow)
    {
        const std::string complaint = complaintOf([this] { start(ghostTable()); }, reports());
        EXPECT_THAT(complaint, HasSubstr("cmdGhost"));
        EXPECT_TRUE(rt().loadedWindows().empty());
    }

    TEST_F(QtRuntimeBindings, MissingControlFailsAWindowShownLater)
    {
        start(lifecycleTable());
        const std::string complaint = complaintOf([this] { click("Main", "btnGhost"); }, reports());
        EXPECT_THAT(complaint, HasSubstr("cmdGhost"));
        EXPECT_EQ(live("Ghost"), nullptr);
        EXPECT_EQ(rt().referencesHeld(), 0);
    }

    // The members of a control array share one name and one handler, which
    // learns from the index which member was clicked.
    TEST_F(QtRuntimeBindings, ControlArrayButtonsShareOneBindingAndDeliverTheirIndex)
    {
        const std::string complaint = complaintOf([this] { start(arrayTable()); }, reports());
        ASSERT_EQ(complaint, "") << "a binding to a control array is refused";
        runtime::FormWindow* window = live("Arrayed");
        ASSERT_NE(window, nullptr);
        for (std::size_t place : { 1u, 0u }) {
            auto* button = qobject_cast<QAbstractButton*>(window->widgetAt(place));
            ASSERT_NE(button, nullptr);
            button->click();
        }
        EXPECT_THAT(deliveredClicks(),
            ElementsAre(DeliveredClick { "Arrayed", "cmdPick", 1 }, DeliveredClick { "Arrayed", "cmdPick", 0 }));
        EXPECT_EQ(rt().referencesHeld(), 0);
    }

    // A start that fails ends the program with status 1 and the error on
    // standard error, and nothing waits for a click: on a platform where
    // nobody sees windows no message box is shown.
    struct StartFailure {
        const char* name;
        std::span<const windows::WindowClass* const> table;
        const char* named;
    };

    void PrintTo(const StartFailure& c, std::ostream* os) { *os << c.name; }

    class QtRuntimeStartFailure : public testing::TestWithParam<StartFailure> { };

    TEST_P(QtRuntimeStartFailure, EndsWithTheErrorAndStatusOneWithoutWaiting)
    {
        // No reporter is set: the runtime decides itself whether to show a
        // message box. One still open after a while is closed and noted.
        runtime::QtRuntime rt(GetParam().table);
        bool waited = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&waited] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                waited = true;
                box->close();
            }
        });
        guard.start(5000);
        testing::internal::CaptureStderr();
        rt.start();
        const std::string stderrText = testing::internal::GetCapturedStderr();
        guard.stop();

        EXPECT_FALSE(waited) << "a message box waited for a click nobody can give";
        EXPECT_THAT(stderrText, HasSubstr("zumo-vellacor: Run-time error: "));
        EXPECT_THAT(stderrText, HasSubstr(GetParam().named));
        EXPECT_TRUE(rt.ended());
        EXPECT_EQ(rt.exitCode(), 1);
        EXPECT_TRUE(rt.loadedWindows().empty());
        const Exec exec = execBounded(rt);
        EXPECT_FALSE(exec.stuck) << "the event loop ran after a failed start";
        EXPECT_EQ(exec.status, 1);
    }

    INSTANTIATE_TEST_SUITE_P(Tables, QtRuntimeStartFailure,
        testing::Values(StartFailure { "Empty", {}, "no window" },
            // The start-up window binds a control it does not have.
            StartFailure { "FailingFirstWindow", ghostTable(), "cmdGhost" }),
        [](const testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.name); });

    // A signal ends the program as End does, with 128 + its number.
    TEST_F(QtRuntimeLifecycle, ASignalLeavesTheEventLoopWithItsStatusAndUnloadsEveryWindow)
    {
        click("Main", "btnOther");
        QTimer::singleShot(0, [this] { rt().endOnSignal(SIGTERM); });
        const Exec exec = execBounded(rt());
        EXPECT_FALSE(exec.stuck) << "the signal did not leave the event loop";
        EXPECT_EQ(exec.status, 128 + SIGTERM);
        EXPECT_TRUE(rt().loadedWindows().empty());
        deliveredClicks().clear();
        rt().deliverClick("Main", "btnOther", std::nullopt);
        EXPECT_TRUE(deliveredClicks().empty());
    }

    // A message box runs an event loop of its own until someone closes it;
    // a signal ends that loop too and its status wins over the error's.
    TEST(QtRuntimeSignal, EndsTheProgramWhileAnErrorMessageWaits)
    {
        runtime::QtRuntime rt(ghostTable());
        bool left = false;
        rt.setErrorReporter([&rt, &left](const std::string&) {
            QEventLoop waitingForTheUser;
            QTimer::singleShot(0, [&rt] { rt.endOnSignal(SIGHUP); });
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(
                &guard, &QTimer::timeout, &waitingForTheUser, [&waitingForTheUser] { waitingForTheUser.exit(99); });
            guard.start(10000);
            left = waitingForTheUser.exec() != 99;
        });
        testing::internal::CaptureStderr();
        rt.start();
        (void)testing::internal::GetCapturedStderr();
        EXPECT_TRUE(left) << "the signal did not end the message's event loop";
        EXPECT_EQ(rt.exitCode(), 128 + SIGHUP);
        EXPECT_EQ(execBounded(rt).status, 128 + SIGHUP);
    }

} // namespace
} // namespace zvtest
