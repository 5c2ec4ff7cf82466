#include "runtime/QtRuntime.h"

#include "runtime/FormWindow.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace runtime {

using forms::ObjectId;
using forms::Status;

namespace {
    // A window is (its place in the table + 1) << 16; a control adds its
    // control id.
    constexpr ObjectId windowId(std::size_t kind) { return { static_cast<std::uint32_t>(kind + 1) << 16 }; }
    constexpr std::size_t kindOf(ObjectId id) { return (id.value >> 16) - 1; }
    constexpr std::uint32_t controlOf(ObjectId id) { return id.value & 0xFFFFu; }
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
        std::fprintf(stderr, "zumo-vellacor: %s\n", problem.c_str());
}

QtRuntime::Instance* QtRuntime::instanceOf(ObjectId id)
{
    const std::size_t kind = kindOf(id);
    if ((id.value >> 16) == 0 || kind >= m_instances.size() || !m_instances[kind].created)
        return nullptr;
    return &m_instances[kind];
}

const QtRuntime::Instance* QtRuntime::instanceOf(ObjectId id) const
{
    return const_cast<QtRuntime*>(this)->instanceOf(id);
}

void QtRuntime::start()
{
    ObjectId first;
    if (forms::failed(defaultInstance(m_instances.front().windowClass->description.name, first)))
        return;
    const forms::Ref window = forms::Ref::adopt(*this, first);
    try {
        forms::Show(window);
    } catch (const forms::RuntimeError& error) {
        reportUnhandled(error.what());
    } catch (const std::exception& error) {
        reportUnhandled(std::string("Run-time error: ") + error.what());
    }
}

int QtRuntime::exec()
{
    if (m_ended)
        return m_exitCode;
    m_running = true;
    QApplication::exec();
    m_running = false;
    return m_exitCode;
}

void QtRuntime::deliverClick(std::string_view window, std::string_view control, std::optional<std::int16_t> index)
{
    for (std::size_t kind = 0; kind < m_instances.size(); ++kind)
        if (m_instances[kind].windowClass->description.name == window)
            deliverClick(kind, control, index);
}

void QtRuntime::deliverClick(std::size_t kind, std::string_view control, std::optional<std::int16_t> index)
{
    if (m_ended || kind >= m_instances.size() || !m_instances[kind].live)
        return;
    const ObjectId self = windowId(kind);
    // The handler gets its window unheld and takes its own reference.
    m_delivering.push_back(self);
    struct Done {
        std::vector<ObjectId>& delivering;
        ~Done() { delivering.pop_back(); }
    } done { m_delivering };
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
    if (m_ended)
        return;
    Instance& instance = m_instances[kind];
    if (!instance.live)
        return;
    destroyLive(instance);
    endWhenNothingIsLoaded();
}

void QtRuntime::reportUnhandled(const std::string& message)
{
    if (m_ended)
        return;
    // No handler runs from here on, not even while the message is shown.
    m_ended = true;
    std::fprintf(stderr, "zumo-vellacor: %s\n", message.c_str());
    if (m_reportError)
        m_reportError(message);
    else
        QMessageBox::critical(nullptr, QStringLiteral("Zumo Vellacor"), QString::fromStdString(message));
    finish(1);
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
    m_ended = true;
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

bool QtRuntime::handlerHoldsNothing() const
{
    return !m_delivering.empty() && !m_references.held(m_delivering.back());
}

void QtRuntime::addRef(ObjectId id) noexcept
{
    const Instance* instance = instanceOf(id);
    const bool known = instance && controlOf(id) <= instance->windowClass->description.controls.size();
    const bool delivering = !m_delivering.empty() && m_delivering.back() == id;
    if (!known || !(m_references.held(id) || delivering)) {
        m_references.refuse(describe(id) + ": reference taken to an object nobody holds");
        return;
    }
    m_references.take(id);
}

void QtRuntime::release(ObjectId id) noexcept { m_references.release(id, describe(id)); }

Status QtRuntime::defaultInstance(std::string_view kind, ObjectId& window)
{
    if (const auto status = m_failures.next(forms::Operation::DefaultInstance))
        return *status;
    for (std::size_t i = 0; i < m_instances.size(); ++i)
        if (m_instances[i].windowClass->description.name == kind) {
            if (handlerHoldsNothing())
                return forms::status::notHeld;
            if (m_ended)
                return forms::status::ended;
            m_instances[i].created = true;
            window = windowId(i);
            m_references.take(window);
            return forms::status::ok;
        }
    return forms::status::unknownName;
}

Status QtRuntime::control(ObjectId window, std::string_view name, ObjectId& control)
{
    if (const auto status = m_failures.next(forms::Operation::ControlReference))
        return *status;
    const Instance* instance = instanceOf(window);
    if (!instance || controlOf(window) != 0)
        return forms::status::invalidArgument;
    if (!m_references.held(window) || handlerHoldsNothing())
        return forms::status::notHeld;
    if (m_ended)
        return forms::status::ended;
    if (!instance->live)
        return forms::status::notLoaded;
    const auto& description = instance->windowClass->description;
    const windows::Control* found = windows::findControl(description, name);
    if (!found)
        return forms::status::unknownName;
    control = ObjectId { window.value | static_cast<std::uint32_t>(windows::controlId(description, *found)) };
    m_references.take(control);
    return forms::status::ok;
}

Status QtRuntime::show(ObjectId window)
{
    if (const auto status = m_failures.next(forms::Operation::Show))
        return *status;
    Instance* instance = instanceOf(window);
    if (!instance || controlOf(window) != 0)
        return forms::status::invalidArgument;
    if (!m_references.held(window) || handlerHoldsNothing())
        return forms::status::notHeld;
    if (m_ended)
        return forms::status::ended;
    if (instance->live) {
        // Already shown: it keeps its contents; it only comes to the front.
        instance->live->raise();
        instance->live->activateWindow();
        return forms::status::ok;
    }
    try {
        instance->live = new FormWindow(*this, kindOf(window), *instance->windowClass);
    } catch (const std::bad_alloc&) {
        return forms::status::outOfMemory;
    }
    instance->live->showLoaded();
    return forms::status::ok;
}

Status QtRuntime::unload(ObjectId window)
{
    if (const auto status = m_failures.next(forms::Operation::Unload))
        return *status;
    Instance* instance = instanceOf(window);
    if (!instance || controlOf(window) != 0)
        return forms::status::invalidArgument;
    if (!m_references.held(window) || handlerHoldsNothing())
        return forms::status::notHeld;
    if (m_ended)
        return forms::status::ended;
    destroyLive(*instance);
    endWhenNothingIsLoaded();
    return forms::status::ok;
}

void QtRuntime::end()
{
    if (handlerHoldsNothing())
        m_references.refuse("End called by a handler that does not hold " + describe(m_delivering.back()));
    finish(0);
}

Status QtRuntime::setText(ObjectId textBox, std::string_view text)
{
    if (const auto status = m_failures.next(forms::Operation::SetText))
        return *status;
    const Instance* instance = instanceOf(textBox);
    const std::uint32_t id = controlOf(textBox);
    if (!instance || id == 0 || id > instance->windowClass->description.controls.size())
        return forms::status::invalidArgument;
    if (!m_references.held(textBox) || handlerHoldsNothing())
        return forms::status::notHeld;
    if (m_ended)
        return forms::status::ended;
    if (instance->windowClass->description.controls[id - 1].kind != windows::Kind::TextBox)
        return forms::status::wrongInterface;
    if (!instance->live)
        return forms::status::notLoaded;
    auto* box = dynamic_cast<QLineEdit*>(instance->live->widgetAt(id - 1));
    if (!box)
        return forms::status::wrongInterface;
    box->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return forms::status::ok;
}

std::string QtRuntime::describe(ObjectId id) const
{
    const std::size_t kind = kindOf(id);
    if ((id.value >> 16) == 0 || kind >= m_instances.size())
        return "?";
    const auto& description = m_instances[kind].windowClass->description;
    std::string name(description.name);
    const std::uint32_t c = controlOf(id);
    if (c != 0 && c <= description.controls.size())
        name.append(".").append(description.controls[c - 1].name);
    return name;
}

int run(int& argc, char** argv, std::span<const windows::WindowClass* const> table)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zumo-vellacor"));
    // The file and product version; people see it as ZV_VERSION_TEXT.
    QApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Pell Studio"));
    QGuiApplication::setDesktopFileName(QStringLiteral("studio.pell.ZumoVellacor"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QtRuntime runtime(table);
    runtime.start();
    return runtime.exec();
}

} // namespace runtime
