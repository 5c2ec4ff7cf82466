// Who draws the title bars on Wayland, and the compositor's answer it is
// decided from.

#include "process/TitleBars.h"
#include "process/WaylandGreeting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using runtime::TitleBars;

// One row: the text named on failure, the variables the lookup finds, the platform name, whether
// the compositor offers to draw decorations, and the expected choice.
struct Choice {
    const char* what;
    std::map<std::string, std::string> environment;
    std::string platform;
    bool compositorDecorates;
    TitleBars expected;
};

class TitleBarChoice : public testing::TestWithParam<Choice> { };

TEST_P(TitleBarChoice, KeepsTheUsersChoiceAndDrawsWhereNobodyElseDoes)
{
    const Choice& c = GetParam();
    // Acts like getenv: an absent name gives null, while a name set to an empty string gives an
    // empty string, so the last row checks that chooseTitleBars itself counts empty as unset.
    const auto lookUp = [&c](const char* name) -> const char* {
        const auto found = c.environment.find(name);
        return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(runtime::chooseTitleBars(lookUp, c.platform, c.compositorDecorates), c.expected) << c.what;
}

// By these rows the program draws its own title bars only on the plain wayland platform, with a
// compositor that draws none and no listed variable set non-empty, except a shell integration of
// xdg-shell;wl-shell.
INSTANTIATE_TEST_SUITE_P(Cases, TitleBarChoice,
    testing::Values(Choice { "a compositor that draws none", {}, "wayland", false, TitleBars::program },
        Choice { "a compositor that offers xdg-decoration", {}, "wayland", true, TitleBars::toolkit },
        Choice { "X11", {}, "xcb", false, TitleBars::toolkit },
        Choice { "Wayland drawn with GL", {}, "wayland-egl", false, TitleBars::toolkit },
        Choice { "no display found", {}, "", false, TitleBars::toolkit },
        Choice { "the user wants no title bars", { { "QT_WAYLAND_DISABLE_WINDOWDECORATION", "1" } }, "wayland", false,
            TitleBars::toolkit },
        Choice { "the user wants the toolkit's", { { "QT_WAYLAND_DISABLE_WINDOWDECORATION", "0" } }, "wayland", false,
            TitleBars::toolkit },
        Choice { "the user chose a decoration plugin", { { "QT_WAYLAND_DECORATION", "bradient" } }, "wayland", true,
            TitleBars::toolkit },
        Choice { "the user chose a buffer integration", { { "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "wayland-egl" } },
            "wayland", false, TitleBars::toolkit },
        Choice { "another shell", { { "QT_WAYLAND_SHELL_INTEGRATION", "ivi-shell" } }, "wayland", false,
            TitleBars::toolkit },
        Choice { "the desktop's shell named", { { "QT_WAYLAND_SHELL_INTEGRATION", "xdg-shell;wl-shell" } }, "wayland",
            false, TitleBars::program },
        Choice { "variables set empty count as unset", { { "QT_WAYLAND_DECORATION", "" } }, "wayland", false,
            TitleBars::program }));

// Wire bytes in the machine's order, as a compositor sends them.
class Wire {
public:
    // Header first: the object id, then the size in bytes in the upper 16 bits and the event
    // number in the lower 16. Three argument words give 8 + 12 = 20 bytes, so the second word is
    // (20 << 16) | event.
    Wire& message(std::uint32_t object, std::uint16_t event, const std::vector<std::uint32_t>& words)
    {
        put(object);
        put(static_cast<std::uint32_t>((8 + 4 * words.size()) << 16) | event);
        for (std::uint32_t w : words)
            put(w);
        return *this;
    }
    // The registry's global event, object 2 event 0: name, string length counting the closing
    // zero, the string zero-padded to whole words, version. wl_compositor has 13 characters, so
    // length 14 and (13 + 4) / 4 = 4 words.
    Wire& global(std::uint32_t name, const std::string& interface, std::uint32_t version)
    {
        std::vector<std::uint32_t> words { name, static_cast<std::uint32_t>(interface.size() + 1) };
        std::vector<std::uint32_t> text((interface.size() + 4) / 4, 0);
        std::memcpy(text.data(), interface.data(), interface.size());
        words.insert(words.end(), text.begin(), text.end());
        words.push_back(version);
        return message(2, 0, words);
    }
    // Event 0 on object 3, the callback whose arrival ends the list of globals.
    Wire& done() { return message(3, 0, { 7 }); }
    std::vector<unsigned char> bytes;

private:
    void put(std::uint32_t w)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(&w);
        bytes.insert(bytes.end(), b, b + 4);
    }
};

TEST(WaylandGreeting, ListsTheInterfacesOfACompositorThatAnswered)
{
    Wire wire;
    wire.global(1, "wl_compositor", 5).global(2, "zxdg_decoration_manager_v1", 1).global(3, "xdg_wm_base", 4).done();
    // The globals take 36, 48 and 32 bytes and the callback 12, so the cuts below run from 0 to
    // 123, each before the callback's last word at 124.
    const auto greeting = runtime::readGreeting(wire.bytes);
    EXPECT_EQ(greeting.state, runtime::WaylandGreeting::State::answered);
    EXPECT_EQ(greeting.interfaces,
        (std::vector<std::string> { "wl_compositor", "zxdg_decoration_manager_v1", "xdg_wm_base" }));

    // Cut anywhere before the callback's end, the answer is still to come.
    for (std::size_t cut = 0; cut < wire.bytes.size() - 4; cut += 3)
        EXPECT_EQ(
            runtime::readGreeting(std::span(wire.bytes).first(cut)).state, runtime::WaylandGreeting::State::waiting)
            << "cut at " << cut;
}

TEST(WaylandGreeting, TellsAnotherProtocolFromACompositor)
{
    struct Case {
        const char* what;
        Wire wire;
        runtime::WaylandGreeting::State expected;
    };
    using State = runtime::WaylandGreeting::State;
    Wire badLength, unterminated;
    // A 20-byte global whose string length claims 400 bytes.
    badLength.message(2, 0, { 1, 400, 0 });
    unterminated.bytes = Wire().global(1, "abc", 1).bytes;
    // Header at bytes 0 to 7, name at 8, length 4 at 12, text at 16, so byte 19 ends the four
    // string bytes.
    unterminated.bytes[16 + 3] = 'd'; // the string's closing zero
    // An error from object 1, the display, still counts as an answer; an HTTP reply, an unknown
    // object 9 or registry event 5 make the bytes another protocol.
    const Case cases[] = {
        { "a display error", Wire().message(1, 0, { 1, 0, 0 }), State::answered },
        { "an HTTP server",
            [] {
                Wire w;
                const std::string text = "HTTP/1.1 400 Bad Request\r\n\r\n";
                w.bytes.assign(text.begin(), text.end());
                return w;
            }(),
            State::foreign },
        { "an event on an object never made", Wire().message(9, 0, { 0 }), State::foreign },
        { "an event the registry does not have", Wire().message(2, 5, { 0 }), State::foreign },
        { "a string longer than its message", badLength, State::foreign },
        { "a string without its closing zero", unterminated, State::foreign },
    };
    for (const Case& c : cases)
        EXPECT_EQ(runtime::readGreeting(c.wire.bytes).state, c.expected) << c.what;
}

} // namespace
