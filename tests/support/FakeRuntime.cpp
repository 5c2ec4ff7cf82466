/*
 * Implements a test runtime over a table of window classes, keeping one Window record per entry in
 * table order, so a record's index is the window place that forms::ids encodes into every
 * ObjectId. Each runtime call made by program code (defaultInstance, control, show, unload,
 * setText, end) first appends a line to m_calls and then asks the ContractKeeper whether to refuse
 * it, and only then touches window state. The test-side drivers (start, click, close, type) act as
 * the platform or the user, and of these only close is logged. Within an id, control id 0 names
 * the window itself and n names controls[n-1]. Once the contract has ended, click and close do
 * nothing.
 */
#include "FakeRuntime.h"

#include <algorithm>

namespace testing_support {

using forms::ObjectId;
using forms::Status;

// Every window starts neither created nor loaded; start or defaultInstance creates one, and load
// (through start or show) loads it.
FakeRuntime::FakeRuntime(std::span<const windows::WindowClass* const> table)
{
    for (const windows::WindowClass* windowClass : table)
        m_windows.push_back(
            Window { .windowClass = windowClass, .created = false, .loaded = false, .loads = 0, .texts = {} });
}

int FakeRuntime::indexOf(std::string_view window) const
{
    // Linear search by description name. The first match wins, and -1 means no window in the table
    // has that name.
    for (std::size_t i = 0; i < m_windows.size(); ++i)
        if (m_windows[i].windowClass->description.name == window)
            return static_cast<int>(i);
    return -1;
}

FakeRuntime::Window* FakeRuntime::windowOf(ObjectId id)
{
    // An id resolves only when its place decodes, lies inside the table and names a window already
    // created; otherwise the result is null.
    const auto w = forms::ids::placeOf(id);
    if (!w || *w >= m_windows.size() || !m_windows[*w].created)
        return nullptr;
    return &m_windows[*w];
}

const FakeRuntime::Window* FakeRuntime::windowOf(ObjectId id) const
{
    // The const overload reuses the non-const lookup, which only reads the records.
    return const_cast<FakeRuntime*>(this)->windowOf(id);
}

forms::Target FakeRuntime::targetOf(ObjectId id) const
{
    const Window* w = windowOf(id);
    if (!w)
        return {};
    // With no created window the Target is value-initialised. Otherwise control id 0 (the window
    // itself) and ids 1..size are known, and textBox holds only for 1..size where that control is
    // a TextBox. For example, on a window with 3 controls, id 3 is known and id 4 is not.
    const auto& controls = w->windowClass->description.controls;
    const std::uint32_t c = forms::ids::controlIdOf(id);
    return { .known = c <= controls.size(),
        .loaded = w->loaded,
        .textBox = c != 0 && c <= controls.size() && controls[c - 1].kind == windows::Kind::TextBox };
}

void FakeRuntime::load(Window& window)
{
    window.loaded = true;
    ++window.loads;
    // Each load resets the texts to one empty entry per text box, so text typed before an unload
    // is gone after the next Show. Only text boxes get keys, and type and setText write to those
    // keys.
    window.texts.clear();
    for (const windows::Control& c : window.windowClass->description.controls)
        if (c.kind == windows::Kind::TextBox)
            window.texts.emplace(std::string(c.name), std::string());
}

void FakeRuntime::start()
{
    // The table is taken to be non-empty, since front() is called without a check.
    m_windows.front().created = true;
    load(m_windows.front());
}

Status FakeRuntime::click(std::string_view window, std::string_view control, std::optional<std::int16_t> index)
{
    const int w = indexOf(window);
    // Clicks after End, on an unknown name or on an unloaded window are dropped and report ok.
    if (m_contract.ended() || w < 0 || !m_windows[w].loaded)
        return forms::status::ok;
    const ObjectId self = forms::ids::window(static_cast<std::size_t>(w));
    // The delivery object lives until the click returns, so it spans the whole handler run inside
    // deliverClick.
    const auto delivery = m_contract.deliverTo(self);
    return forms::deliverClick(*this, self, m_windows[w].windowClass->bindings, { control, index });
}

void FakeRuntime::close(std::string_view window)
{
    const int w = indexOf(window);
    if (m_contract.ended() || w < 0 || !m_windows[w].loaded)
        return;
    m_calls.push_back("close " + std::string(window));
    m_windows[w].loaded = false;
    m_windows[w].texts.clear();
    // Closing the last loaded window ends the contract, just as an Unload of the last one does.
    if (loadedWindows().empty())
        m_contract.setEnded();
}

void FakeRuntime::type(std::string_view window, std::string_view textBox, std::string_view text)
{
    const int w = indexOf(window);
    // Typing into an unloaded window, or into a name with no text-box entry, changes nothing. No
    // new key is ever added.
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
    // Reads even an unloaded window's map, which unload, close and end have emptied, so the result
    // is then "".
    const int w = indexOf(window);
    if (w < 0)
        return {};
    const auto found = m_windows[w].texts.find(textBox);
    return found == m_windows[w].texts.end() ? std::string() : found->second;
}

void FakeRuntime::addRef(ObjectId id) noexcept { m_contract.addRef(id, targetOf(id).known, *this); }

void FakeRuntime::release(ObjectId id) noexcept { m_contract.references().release(id, describe(id)); }

Status FakeRuntime::defaultInstance(std::string_view kind, ObjectId& window)
{
    // The call is logged before the contract can refuse it, so refused calls still show in
    // calls().
    m_calls.push_back("defaultInstance " + std::string(kind));
    const int w = indexOf(kind);
    if (const auto refused = m_contract.checkDefaultInstance(w >= 0))
        return *refused;
    // Creating does not load; a later Show does that.
    m_windows[w].created = true;
    window = forms::ids::window(static_cast<std::size_t>(w));
    // The id handed back carries one reference that the caller must release.
    m_contract.references().take(window);
    return forms::status::ok;
}

Status FakeRuntime::control(ObjectId window, std::string_view name, ObjectId& control)
{
    m_calls.push_back("control " + describe(window) + "." + std::string(name));
    if (const auto refused = m_contract.check(forms::Operation::ControlReference, window, targetOf(window)))
        return *refused;
    const auto& description = windowOf(window)->windowClass->description;
    const windows::Control* c = windows::findControl(description, name);
    if (!c)
        return forms::status::unknownName;
    control = forms::ids::control(window, static_cast<std::uint32_t>(windows::controlId(description, *c)));
    m_contract.references().take(control);
    return forms::status::ok;
}

Status FakeRuntime::show(ObjectId window)
{
    m_calls.push_back("Show " + describe(window));
    if (const auto refused = m_contract.check(forms::Operation::Show, window, targetOf(window)))
        return *refused;
    // Show on a window that is already loaded does not reload it, so loadCount counts loads, not
    // Show calls.
    if (Window* w = windowOf(window); !w->loaded)
        load(*w);
    return forms::status::ok;
}

Status FakeRuntime::unload(ObjectId window)
{
    m_calls.push_back("Unload " + describe(window));
    if (const auto refused = m_contract.check(forms::Operation::Unload, window, targetOf(window)))
        return *refused;
    // The count is taken before the window is unloaded, so it reflects the references held at the
    // moment of Unload.
    m_heldAtLastUnload = m_contract.references().count(window);
    Window* w = windowOf(window);
    // created stays true, so the same id can be shown again.
    w->loaded = false;
    w->texts.clear();
    if (loadedWindows().empty())
        m_contract.setEnded();
    return forms::status::ok;
}

void FakeRuntime::end()
{
    m_calls.push_back("End");
    // noteEnd runs before the contract is marked ended and before any window is unloaded, so it
    // sees the state as it was when End was called.
    m_contract.noteEnd(*this);
    m_contract.setEnded();
    for (Window& w : m_windows) {
        w.loaded = false;
        w.texts.clear();
    }
}

Status FakeRuntime::setText(ObjectId textBox, std::string_view text)
{
    m_calls.push_back("Text " + describe(textBox) + " = " + std::string(text));
    if (const auto refused = m_contract.check(forms::Operation::SetText, textBox, targetOf(textBox)))
        return *refused;
    Window* w = windowOf(textBox);
    // Control id n indexes controls[n-1]; operator[] stores the text under that control's name.
    w->texts[std::string(w->windowClass->description.controls[forms::ids::controlIdOf(textBox) - 1].name)] = text;
    return forms::status::ok;
}

std::string FakeRuntime::describe(ObjectId id) const
{
    // Unlike windowOf, this does not require the window to be created. For example, control id 1
    // on Form1 gives "Form1." followed by the first control's name, an unknown place gives "?",
    // and id 0 or an out-of-range control gives the bare window name.
    const auto w = forms::ids::placeOf(id);
    if (!w || *w >= m_windows.size())
        return "?";
    const auto& description = m_windows[*w].windowClass->description;
    std::string name(description.name);
    const std::uint32_t c = forms::ids::controlIdOf(id);
    if (c != 0 && c <= description.controls.size())
        name.append(".").append(description.controls[c - 1].name);
    return name;
}

} // namespace testing_support
