#include "runtime/QtRuntime.h"

#include "runtime/AccessibilityGuard.h"
#include "runtime/Diagnostics.h"
#include "runtime/DisplaySettings.h"
#include "runtime/FormWindow.h"
#include "runtime/Look.h"
#include "runtime/Memory.h"
#include "runtime/StartUp.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace runtime {

using forms::ObjectId;
using forms::Status;

namespace {

    // On these platforms nobody sees a window, so a message box would wait
    // for a click that never comes.
    bool showsWindows()
    {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }
}

QtRuntime::QtRuntime(std::span<const windows::WindowClass* const> table)
{
    for (const windows::WindowClass* windowClass : table)
        m_instances.push_back(Instance { .windowClass = windowClass, .created = false, .live = {} });
    // The runtime, not Qt, decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
}

QtRuntime::~QtRuntime()
{
    for (Instance& instance : m_instances)
        destroyLive(instance);
    // The event loop may be gone before it deleted the windows unloaded last.
    for (const QPointer<FormWindow>& window : m_unloaded)
        delete window.data();
    for (const std::string& problem : referenceProblems())
        sayOnStandardError(problem);
}

QtRuntime::Instance* QtRuntime::instanceOf(ObjectId id)
{
    const auto kind = forms::ids::placeOf(id);
    if (!kind || *kind >= m_instances.size() || !m_instances[*kind].created)
        return nullptr;
    return &m_instances[*kind];
}

forms::Target QtRuntime::targetOf(ObjectId id) const
{
    const Instance* instance = instanceOf(id);
    if (!instance)
        return {};
    const auto& controls = instance->windowClass->description.controls;
    const std::uint32_t c = forms::ids::controlIdOf(id);
    return { .known = c <= controls.size(),
        .loaded = !instance->live.isNull(),
        .textBox = c != 0 && c <= controls.size() && controls[c - 1].kind == windows::Kind::TextBox };
}

const QtRuntime::Instance* QtRuntime::instanceOf(ObjectId id) const
{
    return const_cast<QtRuntime*>(this)->instanceOf(id);
}

void QtRuntime::start()
{
    try {
        // Without a first window nothing would ever end the program.
        if (m_instances.empty())
            throw std::runtime_error("the project has no window to start with");
        const forms::Ref window = forms::defaultInstance(*this, m_instances.front().windowClass->description.name);
        forms::Show(window);
    } catch (const forms::RuntimeError& error) {
        reportUnhandled(error.what());
    } catch (const std::exception& error) {
        reportUnhandled(std::string("Run-time error: ") + error.what());
    }
}

int QtRuntime::exec()
{
    if (m_contract.ended())
        return m_exitCode;
    m_running = true;
    QApplication::exec();
    m_running = false;
    return m_exitCode;
}

void QtRuntime::endOnSignal(int signal)
{
    finish(128 + signal);
    // Every event loop ends, that of a message box included.
    QCoreApplication::exit(m_exitCode);
}

void QtRuntime::deliverClick(std::string_view window, std::string_view control, std::optional<std::int16_t> index)
{
    for (std::size_t kind = 0; kind < m_instances.size(); ++kind)
        if (m_instances[kind].windowClass->description.name == window)
            deliverClick(kind, control, index);
}

void QtRuntime::deliverClick(std::size_t kind, std::string_view control, std::optional<std::int16_t> index)
{
    if (m_contract.ended() || kind >= m_instances.size() || !m_instances[kind].live)
        return;
    const ObjectId self = forms::ids::window(kind);
    const auto delivery = m_contract.deliverTo(self);
    try {
        (void)forms::deliverClick(*this, self, m_instances[kind].windowClass->bindings, { control, index });
    } catch (const forms::RuntimeError& error) {
        reportUnhandled(error.what());
    } catch (const std::exception& error) {
        reportUnhandled(std::string("Run-time error: ") + error.what());
    }
}

void QtRuntime::closedByPlatform(std::size_t kind)
{
    if (m_contract.ended())
        return;
    Instance& instance = m_instances[kind];
    if (!instance.live)
        return;
    destroyLive(instance);
    endWhenNothingIsLoaded();
}

void QtRuntime::reportUnhandled(const std::string& message)
{
    if (m_contract.ended())
        return;
    // No handler runs from here on, not even while the message is shown.
    m_contract.setEnded();
    m_exitCode = 1;
    sayOnStandardError(message);
    if (m_reportError)
        m_reportError(message);
    else if (showsWindows())
        QMessageBox::critical(nullptr, QStringLiteral("Zumo Vellacor"), QString::fromStdString(message));
    // A signal that ended the program while the message was shown keeps its
    // status.
    finish(m_exitCode);
}

void QtRuntime::destroyLive(Instance& instance)
{
    FormWindow* window = instance.live;
    instance.live = nullptr;
    if (!window)
        return;
    window->detach();
    window->hide();
    // The window as the program knows it (its default instance, and the
    // references to it and its controls) lives on and answers "not loaded";
    // only its widgets go. They go later, from the event loop, because the
    // click that unloads a window is one of its own widgets' events, still on
    // the stack, and Qt must not delete a widget inside its own event.
    window->deleteLater();
    // A window's pixels take about 2 MiB; freed, they would stay with the
    // heap, resident, until something else needed the room. They are freed
    // after the window says it is destroyed, so they are handed back once
    // its deletion is over.
    QObject::connect(
        window, &QObject::destroyed, qApp, [] { releaseFreedMemory(); }, Qt::QueuedConnection);
    std::erase_if(m_unloaded, [](const QPointer<FormWindow>& w) { return w.isNull(); });
    m_unloaded.emplace_back(window);
}

void QtRuntime::endWhenNothingIsLoaded()
{
    for (const Instance& instance : m_instances)
        if (instance.live)
            return;
    finish(0);
}

void QtRuntime::finish(int exitCode)
{
    m_contract.setEnded();
    m_exitCode = exitCode;
    for (Instance& instance : m_instances)
        destroyLive(instance);
    if (m_running)
        QCoreApplication::exit(exitCode);
}

FormWindow* QtRuntime::liveWindow(std::string_view kind) const
{
    for (const Instance& instance : m_instances)
        if (instance.windowClass->description.name == kind)
            return instance.live;
    return nullptr;
}

std::vector<std::string> QtRuntime::loadedWindows() const
{
    std::vector<std::string> names;
    for (const Instance& instance : m_instances)
        if (instance.live)
            names.emplace_back(instance.windowClass->description.name);
    return names;
}

void QtRuntime::addRef(ObjectId id) noexcept { m_contract.addRef(id, targetOf(id).known, *this); }

void QtRuntime::release(ObjectId id) noexcept { m_contract.references().release(id, describe(id)); }

Status QtRuntime::defaultInstance(std::string_view kind, ObjectId& window)
{
    const auto place = std::ranges::find(
        m_instances, kind, [](const Instance& instance) { return instance.windowClass->description.name; });
    if (const auto refused = m_contract.checkDefaultInstance(place != m_instances.end()))
        return *refused;
    place->created = true;
    window = forms::ids::window(static_cast<std::size_t>(place - m_instances.begin()));
    m_contract.references().take(window);
    return forms::status::ok;
}

Status QtRuntime::control(ObjectId window, std::string_view name, ObjectId& control)
{
    if (const auto refused = m_contract.check(forms::Operation::ControlReference, window, targetOf(window)))
        return *refused;
    const auto& description = instanceOf(window)->windowClass->description;
    const windows::Control* found = windows::findControl(description, name);
    if (!found)
        return forms::status::unknownName;
    control = forms::ids::control(window, static_cast<std::uint32_t>(windows::controlId(description, *found)));
    m_contract.references().take(control);
    return forms::status::ok;
}

Status QtRuntime::show(ObjectId window)
{
    if (const auto refused = m_contract.check(forms::Operation::Show, window, targetOf(window)))
        return *refused;
    Instance* instance = instanceOf(window);
    if (instance->live) {
        // Already shown: it keeps its contents; it only comes to the front.
        instance->live->bringToFront();
        return forms::status::ok;
    }
    try {
        instance->live = new FormWindow(*this, *forms::ids::placeOf(window), *instance->windowClass);
    } catch (const std::bad_alloc&) {
        return forms::status::outOfMemory;
    }
    instance->live->showLoaded();
    return forms::status::ok;
}

Status QtRuntime::unload(ObjectId window)
{
    if (const auto refused = m_contract.check(forms::Operation::Unload, window, targetOf(window)))
        return *refused;
    destroyLive(*instanceOf(window));
    endWhenNothingIsLoaded();
    return forms::status::ok;
}

void QtRuntime::end()
{
    m_contract.noteEnd(*this);
    finish(0);
}

Status QtRuntime::setText(ObjectId textBox, std::string_view text)
{
    if (const auto refused = m_contract.check(forms::Operation::SetText, textBox, targetOf(textBox)))
        return *refused;
    auto* box = dynamic_cast<QLineEdit*>(instanceOf(textBox)->live->widgetAt(forms::ids::controlIdOf(textBox) - 1));
    if (!box)
        return forms::status::wrongInterface;
    box->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // A text the program sets shows from its first character, as an edit
    // control's does; the caret at its end would scroll a long one out of the
    // box's start.
    box->setCursorPosition(0);
    return forms::status::ok;
}

std::string QtRuntime::describe(ObjectId id) const
{
    const auto kind = forms::ids::placeOf(id);
    if (!kind || *kind >= m_instances.size())
        return "?";
    const auto& description = m_instances[*kind].windowClass->description;
    std::string name(description.name);
    const std::uint32_t c = forms::ids::controlIdOf(id);
    if (c != 0 && c <= description.controls.size())
        name.append(".").append(description.controls[c - 1].name);
    return name;
}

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
    // it is the first one QT_QPA_PLATFORM asks for, or the X display.
    std::string whyNoDisplay(const std::vector<HeldMessage>& held)
    {
        std::string platform = environment("QT_QPA_PLATFORM");
        platform = platform.substr(0, platform.find_first_of(";:"));
        bool unknown = false;
        for (const HeldMessage& message : held) {
            const std::string text = message.text.toStdString();
            const std::string::size_type quote = text.find("platform plugin \"");
            if (quote == std::string::npos)
                continue;
            const std::string::size_type from = quote + 17;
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

    // The toolkit's messages, as the toolkit formats them, through the same
    // channel as the program's own.
    void toStandardError(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        standardError().say(qFormatLogMessage(type, context, text).toStdString());
    }

    void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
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
    explicit Parts(const char* programName)
        : argv { const_cast<char*>(programName), nullptr }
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
};

Application::Application(const char* programName)
    : m_parts(std::make_unique<Parts>(programName))
{
    QApplication::setApplicationName(QStringLiteral("zumo-vellacor"));
    // The file and product version; people see it as ZV_VERSION_TEXT.
    QApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Pell Studio"));
    QGuiApplication::setDesktopFileName(QStringLiteral("studio.pell.ZumoVellacor"));
    QApplication::setStyle(makeWindowStyle());
    // The descriptions place every control for text read left to right.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // Message boxes carry the program's icon as its windows do, and every
    // widget starts in the windows' own face: a text box lays out its text
    // as it is made, before it gets its font, and would otherwise open the
    // platform's default face for nothing.
    QApplication::setWindowIcon(programIcon());
    QApplication::setFont(defaultUserInterfaceFont());
}

Application::~Application() = default;

int run(const char* programName, std::span<const windows::WindowClass* const> table)
{
    if (const auto refused = refusedDisplaySetting(std::getenv)) {
        sayOnStandardError(*refused);
        return 2;
    }
    int status = 0;
    {
        const Application application(programName);
        QtRuntime runtime(table);
        const SignalWatch watch(runtime);
        runtime.start();
        status = runtime.exec();
    }
    standardError().flushRepeats();
    return status;
}

} // namespace runtime
