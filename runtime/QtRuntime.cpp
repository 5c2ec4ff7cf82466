// The forms contract on Qt Widgets: default instances, Show, Unload, End,
// Text and Click delivery over live windows built from their descriptions.
#include "runtime/QtRuntime.h"

#include "runtime/Diagnostics.h"
#include "runtime/FormWindow.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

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
    QApplication::instance()->installEventFilter(&m_accessKeys);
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

} // namespace runtime
