// The application the windows live in, the ending signals, the toolkit's
// messages while its platform starts, and the program's run.
#include "process/Application.h"

#include "accessibility/Accessibility.h"
#include "accessibility/AccessibilityGuard.h"
#include "accessibility/RegistryWait.h"
#include "process/DisplayProbe.h"
#include "process/DisplaySettings.h"
#include "process/Limits.h"
#include "process/StartUp.h"
#include "process/TitleBars.h"
#include "runtime/Diagnostics.h"
#include "runtime/Look.h"
#include "runtime/Pictures.h"
#include "runtime/QtRuntime.h"

#include <QApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

namespace {
    // What the toolkit says while it starts its platform is held back until
    // it is known whether the start failed: a failure then ends the process
    // with one line of the program's own instead of the toolkit's advice and
    // an abort.
    struct HeldMessage {
        QtMsgType type;
        std::string file, function, category;
        int line;
        QString text;
    };
    std::vector<HeldMessage>* heldMessages = nullptr;
    // The platform's own threads may speak while it starts.
    std::mutex heldMessagesLock;

    std::string environment(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? value : "";
    }

    // The toolkit names the platform it tried in its messages; without them
    // it is the first one QT_QPA_PLATFORM asks for, or the X display. The
    // name is read out of the toolkit's English text, as Qt 6.4.2 words it
    // ("Could not find the Qt platform plugin "wayland" in """, "Could not
    // load the Qt platform plugin "xcb" ..."), "not find" included; Qt
    // promises no wording. When it changes, the program falls back to
    // QT_QPA_PLATFORM, and the unknown-platform row of
    // tests/program/program_test.py fails.
    std::string whyNoDisplay(const std::vector<HeldMessage>& held)
    {
        std::string platform = environment("QT_QPA_PLATFORM");
        platform = platform.substr(0, platform.find_first_of(";:"));
        bool unknown = false;
        constexpr std::string_view named = "platform plugin \"";
        for (const HeldMessage& message : held) {
            const std::string text = message.text.toStdString();
            const std::string::size_type quote = text.find(named);
            if (quote == std::string::npos)
                continue;
            const std::string::size_type from = quote + named.size();
            platform = text.substr(from, text.find('"', from) - from);
            unknown = text.find("not find") != std::string::npos;
            break;
        }
        if (unknown)
            return "unknown windowing platform \"" + platform + "\" in QT_QPA_PLATFORM";
        if (platform.empty() || platform == "xcb") {
            const std::string display = environment("DISPLAY");
            return display.empty() ? "cannot open display: DISPLAY is not set" : "cannot open display " + display;
        }
        if (platform.starts_with("wayland")) {
            const std::string display = environment("WAYLAND_DISPLAY");
            return "cannot open Wayland display " + (display.empty() ? std::string("wayland-0") : display);
        }
        return "cannot start the windowing platform \"" + platform + "\"";
    }

    // When the toolkit cannot start one of its threads (Qt 6.4, QThread::start)
    // it says so and goes on as if the thread ran, waiting on it forever: the
    // display's event reader, or the session bus's thread, on which the
    // start-up worker and then the main thread wait. The program ends there,
    // from whichever thread asked, with one line of its own. The test of the
    // process limits fails should the toolkit's words change.
    void endWhenNoThread(QtMsgType type, const QString& text)
    {
        const QLatin1String failed("QThread::start: Thread creation error (");
        if ((type != QtWarningMsg && type != QtCriticalMsg) || !text.startsWith(failed)
            || !text.endsWith(QLatin1Char(')')))
            return;
        sayOnStandardError(
            "cannot start a thread: " + text.mid(failed.size(), text.size() - failed.size() - 1).toStdString());
        std::_Exit(1);
    }

    // The toolkit's messages, as the toolkit formats them, through the same
    // channel as the program's own.
    void toStandardError(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        endWhenNoThread(type, text);
        const std::string line = qFormatLogMessage(type, context, text).toStdString();
        // Warnings come from what others send the program (client messages
        // with atoms that do not exist, say) as often as they send it.
        if (type == QtWarningMsg)
            standardError().sayFirstOfShape(line);
        else
            standardError().say(line);
    }

    void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        endWhenNoThread(type, text);
        std::unique_lock lock(heldMessagesLock);
        if (!heldMessages) {
            lock.unlock();
            toStandardError(type, context, text);
            return;
        }
        if (type == QtFatalMsg) {
            sayOnStandardError(whyNoDisplay(*heldMessages));
            // Nothing was shown and nothing needs saving; the half-made
            // application is left to the system.
            std::_Exit(1);
        }
        heldMessages->push_back({ type, context.file ? context.file : "", context.function ? context.function : "",
            context.category ? context.category : "", context.line, text });
    }

    class PlatformStart {
    public:
        PlatformStart()
        {
            heldMessages = &m_held;
            qInstallMessageHandler(holdMessage);
        }
        ~PlatformStart() { started(); }
        PlatformStart(const PlatformStart&) = delete;
        PlatformStart& operator=(const PlatformStart&) = delete;

        // The platform runs: what was held back is said after all, and the
        // toolkit's messages go straight to standard error from now on.
        void started()
        {
            {
                const std::lock_guard lock(heldMessagesLock);
                if (!heldMessages)
                    return;
                qInstallMessageHandler(toStandardError);
                heldMessages = nullptr;
            }
            const auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
            for (const HeldMessage& m : m_held)
                toStandardError(
                    m.type, QMessageLogContext(orNull(m.file), m.line, orNull(m.function), orNull(m.category)), m.text);
            m_held.clear();
        }

    private:
        std::vector<HeldMessage> m_held;
    };

    // SIGTERM, SIGINT and SIGHUP end the program the way End does. Their
    // handler may do next to nothing, so it writes the signal's number into a
    // pipe that the event loop watches. A main thread that is busy elsewhere
    // (inside a long toolkit call, say) never reads the pipe: a program not
    // gone by the end of the grace period is ended from the handler of an
    // alarm, which any thread runs.
    constexpr int endingSignals[] = { SIGTERM, SIGINT, SIGHUP };
    constexpr unsigned graceSeconds = 2;
    int signalPipeInput = -1;
    volatile std::sig_atomic_t signalCaught = 0;

    void onOverdue(int) { ::_exit(128 + signalCaught); }

    void onEndingSignal(int signal)
    {
        if (signalCaught != 0) {
            // The program has not ended since the first signal: the second
            // ends it at once, by the signal's default action.
            struct sigaction fallback { };
            fallback.sa_handler = SIG_DFL;
            ::sigaction(signal, &fallback, nullptr);
            ::raise(signal);
            return;
        }
        signalCaught = signal;
        const int savedErrno = errno;
        struct sigaction overdue { };
        overdue.sa_handler = onOverdue;
        sigemptyset(&overdue.sa_mask);
        ::sigaction(SIGALRM, &overdue, nullptr);
        ::alarm(graceSeconds);
        const auto number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(signalPipeInput, &number, 1);
        errno = savedErrno;
    }

    class SignalWatch {
    public:
        explicit SignalWatch(QtRuntime& runtime)
        {
            // Without the pipe the signals keep their default action.
            if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
                return;
            signalPipeInput = m_pipe[1];
            m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this, &runtime] {
                unsigned char number = 0;
                if (::read(m_pipe[0], &number, 1) == 1)
                    runtime.endOnSignal(number);
            });
            for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
                ::sigaction(endingSignals[i], nullptr, &m_previous[i]);
                // A signal ignored by whoever started the program stays
                // ignored, as nohup expects of SIGHUP.
                if (m_previous[i].sa_handler == SIG_IGN)
                    continue;
                struct sigaction action { };
                action.sa_handler = onEndingSignal;
                sigemptyset(&action.sa_mask);
                action.sa_flags = SA_RESTART;
                m_watched[i] = ::sigaction(endingSignals[i], &action, nullptr) == 0;
            }
        }

        ~SignalWatch()
        {
            for (std::size_t i = 0; i < std::size(endingSignals); ++i)
                if (m_watched[i])
                    ::sigaction(endingSignals[i], &m_previous[i], nullptr);
            m_notifier.reset();
            signalPipeInput = -1;
            for (const int end : m_pipe)
                if (end >= 0)
                    ::close(end);
        }

        SignalWatch(const SignalWatch&) = delete;
        SignalWatch& operator=(const SignalWatch&) = delete;

    private:
        int m_pipe[2] = { -1, -1 };
        std::unique_ptr<QSocketNotifier> m_notifier;
        struct sigaction m_previous[std::size(endingSignals)] {};
        bool m_watched[std::size(endingSignals)] {};
    };
}

struct Application::Parts {
    Parts(const char* programName, xcb_connection_t* display)
        : startUp(display)
        , argv { const_cast<char*>(programName), nullptr }
        , application(argc, argv)
        , helping(started())
    {
    }

    StartUp::Helping started()
    {
        platform.started();
        return startUp.withApplication();
    }

    StartUp startUp;
    PlatformStart platform;
    // The toolkit's own options would change how the windows look, so it
    // sees the program's name only; it still reads the environment.
    int argc = 1;
    char* argv[2];
    QApplication application;
    const StartUp::Helping helping;
    // Before the event loop runs, so that no call on the accessibility bus
    // reaches the toolkit's bridge unchecked.
    const AccessibilityGuard accessibilityGuard;
    // Before the event loop runs too, so that the bridge gets the
    // accessibility bus only once the registry answers.
    const RegistryWait registryWait;
};

Application::Application(const char* programName, xcb_connection_t* display)
    : m_parts(std::make_unique<Parts>(programName, display))
{
    QApplication::setApplicationName(QStringLiteral("zumo-vellacor"));
    // The file and product version; people see it as ZV_VERSION_TEXT.
    QApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Pell Studio"));
    QGuiApplication::setDesktopFileName(QStringLiteral("studio.pell.ZumoVellacor"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The descriptions place every control for text read left to right.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // Message boxes carry the program's icon as its windows do, and every
    // widget starts in the windows' own face: a text box lays out its text
    // as it is made, before it gets its font, and would otherwise open the
    // platform's default face for nothing.
    QApplication::setWindowIcon(programIcon());
    QApplication::setFont(defaultUserInterfaceFont());
    // Before any window is made, so that screen readers meet each widget
    // through the interface chosen for it.
    installAccessibleInterfaces();
}

Application::~Application() = default;

int run(const char* programName, std::span<const windows::WindowClass* const> table)
{
    if (const auto refused = refusedLimit()) {
        sayOnStandardError(*refused);
        return 1;
    }
    if (const auto refused = refusedDisplaySetting(std::getenv)) {
        sayOnStandardError(*refused);
        return 2;
    }
    DisplayProbe display;
    if (display.refusal()) {
        sayOnStandardError(*display.refusal());
        return 1;
    }
    if (const auto refused = refusedDisplaySetting(std::getenv, display.fontResolution())) {
        sayOnStandardError(*refused);
        return 2;
    }
    // Read by the toolkit as it shows the first window, so set before.
    const TitleBars titleBars = chooseTitleBars(std::getenv, display.platform(), display.compositorDecorates());
    if (titleBars == TitleBars::program)
        ::setenv(noToolkitTitleBars[0], noToolkitTitleBars[1], 1);
    int status = 0;
    try {
        const Application application(programName, display.connection());
        display.release();
        QtRuntime runtime(table);
        if (titleBars == TitleBars::program && QGuiApplication::platformName() == QLatin1String("wayland"))
            runtime.drawTitleBars();
        const SignalWatch watch(runtime);
        runtime.start();
        status = runtime.exec();
    } catch (const NoThreads& refused) {
        sayOnStandardError(refused.what());
        status = 1;
    }
    standardError().flushRepeats();
    return status;
}

} // namespace runtime
