#include "FakeRuntime.h"

#include <algorithm>

namespace testing_support {

using forms::ObjectId;
using forms::Status;

namespace {
    // A window is (index + 1) << 16; a control adds its place in the control
    // list plus one.
    constexpr std::uint32_t windowPart(std::uint32_t id) { return id >> 16; }
    constexpr std::uint32_t controlPart(std::uint32_t id) { return id & 0xFFFFu; }
}

FakeRuntime::FakeRuntime(std::span<const windows::WindowClass* const> table)
{
    for (const windows::WindowClass* windowClass : table)
        m_windows.push_back(
            Window { .windowClass = windowClass, .created = false, .loaded = false, .loads = 0, .texts = {} });
}

int FakeRuntime::indexOf(std::string_view window) const
{
    for (std::size_t i = 0; i < m_windows.size(); ++i)
        if (m_windows[i].windowClass->description.name == window)
            return static_cast<int>(i);
    return -1;
}

FakeRuntime::Window* FakeRuntime::windowOf(ObjectId id)
{
    const std::uint32_t w = windowPart(id.value);
    if (w == 0 || w > m_windows.size() || !m_windows[w - 1].created)
        return nullptr;
    return &m_windows[w - 1];
}

const FakeRuntime::Window* FakeRuntime::windowOf(ObjectId id) const
{
    return const_cast<FakeRuntime*>(this)->windowOf(id);
}

void FakeRuntime::load(Window& window)
{
    window.loaded = true;
    ++window.loads;
    window.texts.clear();
    for (const windows::Control& c : window.windowClass->description.controls)
        if (c.kind == windows::Kind::TextBox)
            window.texts.emplace(std::string(c.name), std::string());
}

void FakeRuntime::start()
{
    m_windows.front().created = true;
    load(m_windows.front());
}

Status FakeRuntime::click(std::string_view window, std::string_view control, std::optional<std::int16_t> index)
{
    const int w = indexOf(window);
    if (m_ended || w < 0 || !m_windows[w].loaded)
        return forms::status::ok;
    const ObjectId self { static_cast<std::uint32_t>(w + 1) << 16 };
    // The handler gets its window unheld, as from the real runtime.
    m_delivering.push_back(self);
    struct Done {
        std::vector<ObjectId>& delivering;
        ~Done() { delivering.pop_back(); }
    } done { m_delivering };
    return forms::deliverClick(*this, self, m_windows[w].windowClass->bindings, { control, index });
}

void FakeRuntime::close(std::string_view window)
{
    const int w = indexOf(window);
    if (m_ended || w < 0 || !m_windows[w].loaded)
        return;
    m_calls.push_back("close " + std::string(window));
    m_windows[w].loaded = false;
    m_windows[w].texts.clear();
    if (loadedWindows().empty())
        m_ended = true;
}

void FakeRuntime::type(std::string_view window, std::string_view textBox, std::string_view text)
{
    const int w = indexOf(window);
    if (w >= 0 && m_windows[w].loaded)
        if (auto found = m_windows[w].texts.find(textBox); found != m_windows[w].texts.end())
            found->second = text;
}

bool FakeRuntime::isLoaded(std::string_view window) const
{
    const int w = indexOf(window);
    return w >= 0 && m_windows[w].loaded;
}

std::vector<std::string> FakeRuntime::loadedWindows() const
{
    std::vector<std::string> names;
    for (const Window& w : m_windows)
        if (w.loaded)
            names.emplace_back(w.windowClass->description.name);
    return names;
}

int FakeRuntime::loadCount(std::string_view window) const
{
    const int w = indexOf(window);
    return w < 0 ? 0 : m_windows[w].loads;
}

std::string FakeRuntime::text(std::string_view window, std::string_view textBox) const
{
    const int w = indexOf(window);
    if (w < 0)
        return {};
    const auto found = m_windows[w].texts.find(textBox);
    return found == m_windows[w].texts.end() ? std::string() : found->second;
}

bool FakeRuntime::handlerHoldsNothing() const
{
    return !m_delivering.empty() && !m_references.held(m_delivering.back());
}

void FakeRuntime::addRef(ObjectId id) noexcept
{
    const Window* w = windowOf(id);
    const std::uint32_t c = controlPart(id.value);
    const bool known = w && c <= w->windowClass->description.controls.size();
    const bool delivering = !m_delivering.empty() && m_delivering.back() == id;
    if (!known || !(m_references.held(id) || delivering)) {
        m_references.refuse(describe(id) + ": reference taken to an object nobody holds");
        return;
    }
    m_references.take(id);
}

void FakeRuntime::release(ObjectId id) noexcept { m_references.release(id, describe(id)); }

Status FakeRuntime::defaultInstance(std::string_view kind, ObjectId& window)
{
    m_calls.push_back("defaultInstance " + std::string(kind));
    if (const auto status = m_failures.next(forms::Operation::DefaultInstance))
        return *status;
    const int w = indexOf(kind);
    if (w < 0)
        return forms::status::unknownName;
    if (handlerHoldsNothing())
        return forms::status::notHeld;
    if (m_ended)
        return forms::status::ended;
    m_windows[w].created = true;
    window = ObjectId { static_cast<std::uint32_t>(w + 1) << 16 };
    m_references.take(window);
    return forms::status::ok;
}

Status FakeRuntime::control(ObjectId window, std::string_view name, ObjectId& control)
{
    m_calls.push_back("control " + describe(window) + "." + std::string(name));
    if (const auto status = m_failures.next(forms::Operation::ControlReference))
        return *status;
    Window* w = windowOf(window);
    if (!w || controlPart(window.value) != 0)
        return forms::status::invalidArgument;
    if (!m_references.held(window) || handlerHoldsNothing())
        return forms::status::notHeld;
    if (m_ended)
        return forms::status::ended;
    if (!w->loaded)
        return forms::status::notLoaded;
    const auto& description = w->windowClass->description;
    const windows::Control* c = windows::findControl(description, name);
    if (!c)
        return forms::status::unknownName;
    control = ObjectId { window.value | static_cast<std::uint32_t>(windows::controlId(description, *c)) };
    m_references.take(control);
    return forms::status::ok;
}

Status FakeRuntime::show(ObjectId window)
{
    m_calls.push_back("Show " + describe(window));
    if (const auto status = m_failures.next(forms::Operation::Show))
        return *status;
    Window* w = windowOf(window);
    if (!w || controlPart(window.value) != 0)
        return forms::status::invalidArgument;
    if (!m_references.held(window) || handlerHoldsNothing())
        return forms::status::notHeld;
    if (m_ended)
        return forms::status::ended;
    if (!w->loaded)
        load(*w);
    return forms::status::ok;
}

Status FakeRuntime::unload(ObjectId window)
{
    m_calls.push_back("Unload " + describe(window));
    if (const auto status = m_failures.next(forms::Operation::Unload))
        return *status;
    Window* w = windowOf(window);
    if (!w || controlPart(window.value) != 0)
        return forms::status::invalidArgument;
    if (!m_references.held(window) || handlerHoldsNothing())
        return forms::status::notHeld;
    if (m_ended)
        return forms::status::ended;
    m_heldAtLastUnload = m_references.count(window);
    w->loaded = false;
    w->texts.clear();
    if (loadedWindows().empty())
        m_ended = true;
    return forms::status::ok;
}

void FakeRuntime::end()
{
    m_calls.push_back("End");
    if (handlerHoldsNothing())
        m_references.refuse("End called by a handler that does not hold " + describe(m_delivering.back()));
    m_ended = true;
    for (Window& w : m_windows) {
        w.loaded = false;
        w.texts.clear();
    }
}

Status FakeRuntime::setText(ObjectId textBox, std::string_view text)
{
    m_calls.push_back("Text " + describe(textBox) + " = " + std::string(text));
    if (const auto status = m_failures.next(forms::Operation::SetText))
        return *status;
    Window* w = windowOf(textBox);
    const std::uint32_t c = controlPart(textBox.value);
    if (!w || c == 0 || c > w->windowClass->description.controls.size())
        return forms::status::invalidArgument;
    if (!m_references.held(textBox) || handlerHoldsNothing())
        return forms::status::notHeld;
    if (m_ended)
        return forms::status::ended;
    const windows::Control& control = w->windowClass->description.controls[c - 1];
    if (control.kind != windows::Kind::TextBox)
        return forms::status::wrongInterface;
    if (!w->loaded)
        return forms::status::notLoaded;
    w->texts[std::string(control.name)] = text;
    return forms::status::ok;
}

std::string FakeRuntime::describe(ObjectId id) const
{
    const std::uint32_t w = windowPart(id.value);
    if (w == 0 || w > m_windows.size())
        return "?";
    const auto& description = m_windows[w - 1].windowClass->description;
    std::string name(description.name);
    const std::uint32_t c = controlPart(id.value);
    if (c != 0 && c <= description.controls.size())
        name.append(".").append(description.controls[c - 1].name);
    return name;
}

} // namespace testing_support
