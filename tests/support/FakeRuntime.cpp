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
        m_windows.push_back(Window { .windowClass = windowClass, .created = false, .loaded = false, .loads = 0, .texts = {} });
}

void FakeRuntime::failNth(Op op, int n, Status status) { m_failures[op][m_callCounts[op] + n] = status; }

std::optional<Status> FakeRuntime::injected(Op op)
{
    const int call = ++m_callCounts[op];
    auto& failures = m_failures[op];
    if (const auto found = failures.find(call); found != failures.end())
        return found->second;
    return std::nullopt;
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
    // The runtime holds the window for the whole delivery, as the real one does.
    const forms::Ref held = forms::Ref::share(*this, self);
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

int FakeRuntime::referencesHeld() const
{
    int held = 0;
    for (const auto& [id, count] : m_references)
        held += count;
    return held;
}

void FakeRuntime::addRef(ObjectId id) noexcept
{
    if (!windowOf(id)) {
        m_misuse.push_back("addRef of an unknown object");
        return;
    }
    ++m_references[id.value];
}

void FakeRuntime::release(ObjectId id) noexcept
{
    int& count = m_references[id.value];
    if (count <= 0) {
        m_misuse.push_back("release without a reference: " + describe(id));
        return;
    }
    --count;
}

Status FakeRuntime::defaultInstance(std::string_view kind, ObjectId& window)
{
    m_calls.push_back("defaultInstance " + std::string(kind));
    if (const auto status = injected(Op::DefaultInstance))
        return *status;
    if (m_ended)
        return forms::status::ended;
    const int w = indexOf(kind);
    if (w < 0)
        return forms::status::unknownName;
    m_windows[w].created = true;
    window = ObjectId { static_cast<std::uint32_t>(w + 1) << 16 };
    addRef(window);
    return forms::status::ok;
}

Status FakeRuntime::control(ObjectId window, std::string_view name, ObjectId& control)
{
    m_calls.push_back("control " + describe(window) + "." + std::string(name));
    if (const auto status = injected(Op::Control))
        return *status;
    Window* w = windowOf(window);
    if (m_ended)
        return forms::status::ended;
    if (!w || controlPart(window.value) != 0)
        return forms::status::invalidArgument;
    if (!w->loaded)
        return forms::status::notLoaded;
    const auto& description = w->windowClass->description;
    const windows::Control* c = windows::findControl(description, name);
    if (!c)
        return forms::status::unknownName;
    control = ObjectId { window.value | static_cast<std::uint32_t>(windows::controlId(description, *c)) };
    addRef(control);
    return forms::status::ok;
}

Status FakeRuntime::show(ObjectId window)
{
    m_calls.push_back("Show " + describe(window));
    if (const auto status = injected(Op::Show))
        return *status;
    if (m_ended)
        return forms::status::ended;
    Window* w = windowOf(window);
    if (!w || controlPart(window.value) != 0)
        return forms::status::invalidArgument;
    if (!w->loaded)
        load(*w);
    return forms::status::ok;
}

Status FakeRuntime::unload(ObjectId window)
{
    m_calls.push_back("Unload " + describe(window));
    if (const auto status = injected(Op::Unload))
        return *status;
    if (m_ended)
        return forms::status::ended;
    Window* w = windowOf(window);
    if (!w || controlPart(window.value) != 0)
        return forms::status::invalidArgument;
    if (m_references[window.value] <= 0)
        m_misuse.push_back("Unload without a reference to " + describe(window));
    w->loaded = false;
    w->texts.clear();
    if (loadedWindows().empty())
        m_ended = true;
    return forms::status::ok;
}

void FakeRuntime::end()
{
    m_calls.push_back("End");
    m_ended = true;
    for (Window& w : m_windows) {
        w.loaded = false;
        w.texts.clear();
    }
}

Status FakeRuntime::setText(ObjectId textBox, std::string_view text)
{
    m_calls.push_back("Text " + describe(textBox) + " = " + std::string(text));
    if (const auto status = injected(Op::SetText))
        return *status;
    if (m_ended)
        return forms::status::ended;
    Window* w = windowOf(textBox);
    const std::uint32_t c = controlPart(textBox.value);
    if (!w || c == 0 || c > w->windowClass->description.controls.size())
        return forms::status::invalidArgument;
    if (m_references[textBox.value] <= 0)
        m_misuse.push_back("Text written without a reference to " + describe(textBox));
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
