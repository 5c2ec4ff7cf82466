// The display asked before the toolkit opens it.
#include "process/DisplayProbe.h"

#include "process/WaylandGreeting.h"
#include "process/XDisplay.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace runtime {

namespace {
    std::string environment(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? value : "";
    }

    std::string unanswered(const std::string& display)
    {
        return display + " did not answer within " + std::to_string(DisplayProbe::patienceSeconds) + " seconds";
    }

    // The line said when the X display has not answered in time, made before
    // the wait: the alarm's handler may only write it and end the process.
    char unansweredLine[512];
    std::size_t unansweredLength = 0;

    void onUnanswered(int)
    {
        // Written only if standard error can take it at once, as every line
        // of the program is (Diagnostics.h).
        pollfd ready { .fd = STDERR_FILENO, .events = POLLOUT, .revents = 0 };
        if (::poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT)) {
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, unansweredLine, unansweredLength);
        }
        ::_exit(1);
    }

    // What a read within a time gave: the bytes read, and whether the time
    // ran out before any came.
    struct Read {
        std::size_t got = 0;
        bool timedOut = false;
    };

    // Reads what has come, up to `most` bytes, waiting for it until `by`; none
    // when the peer closes, errs or the time is up.
    Read readSome(int fd, unsigned char* into, std::size_t most, std::chrono::steady_clock::time_point by)
    {
        Read read;
        while (true) {
            // Rounded up: a wait cut short by rounding would look like a
            // peer that stopped talking.
            const auto left
                = std::chrono::ceil<std::chrono::milliseconds>(by - std::chrono::steady_clock::now()).count();
            pollfd ready { .fd = fd, .events = POLLIN, .revents = 0 };
            const int polled = left > 0 ? ::poll(&ready, 1, static_cast<int>(left)) : 0;
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled == 0)
                read.timedOut = true;
            if (polled != 1)
                return read;
            const ssize_t n = ::recv(fd, into, most, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0)
                read.got = static_cast<std::size_t>(n);
            return read;
        }
    }

    // Xft.dpi from the resources on the root window, read as the toolkit
    // reads it (Qt 6.4, QXcbVirtualDesktop::readXResources): the last line
    // that starts "Xft.dpi:" and a tab, a whole number or else a decimal one
    // rounded, and used when above 0.
    std::optional<DisplayFontResolution> resourceResolution(xcb_connection_t* connection, xcb_window_t root)
    {
        const std::string resources = propertyBytes(connection, root, XCB_ATOM_RESOURCE_MANAGER);
        std::optional<DisplayFontResolution> found;
        std::string_view rest = resources;
        while (!rest.empty()) {
            const std::string_view line = rest.substr(0, rest.find('\n'));
            rest.remove_prefix(std::min(rest.size(), line.size() + 1));
            constexpr std::string_view key = "Xft.dpi:\t";
            if (!line.starts_with(key))
                continue;
            const std::string value(line.substr(key.size()));
            char* end = nullptr;
            const double number = std::strtod(value.c_str(), &end);
            if (value.empty() || end == value.c_str() || std::isnan(number))
                continue;
            found = DisplayFontResolution { "Xft.dpi", value, std::round(number) };
        }
        return found;
    }

    // Xft/DPI from the XSETTINGS manager of the screen, in 1024ths of a dot
    // per inch as the settings give it; the toolkit (Qt 6.4,
    // QXcbVirtualDesktop::setDpiFromXSettings) takes its whole dots, and
    // takes them over Xft.dpi whatever their value.
    std::optional<std::int64_t> settingsResolution(xcb_connection_t* connection, int screen)
    {
        const xcb_atom_t selection = existingAtom(connection, "_XSETTINGS_S" + std::to_string(screen));
        const xcb_atom_t property = existingAtom(connection, "_XSETTINGS_SETTINGS");
        if (selection == XCB_ATOM_NONE || property == XCB_ATOM_NONE)
            return std::nullopt;
        xcb_get_selection_owner_reply_t* owner
            = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
        const xcb_window_t window = owner ? owner->owner : xcb_window_t { XCB_WINDOW_NONE };
        std::free(owner);
        if (window == XCB_WINDOW_NONE)
            return std::nullopt;
        const std::string data = propertyBytes(connection, window, property);
        // Byte order, 3 unused, serial, the number of settings; each setting:
        // type, 1 unused, the name's length, the name padded to 4, serial, and
        // an integer (type 0), a string with its length padded to 4 (1), or
        // a colour of four 16-bit values (2).
        if (data.size() < 12)
            return std::nullopt;
        const bool bigEndian = data[0] == 1;
        std::size_t at = 0;
        const auto card = [&](std::size_t bytes) -> std::optional<std::uint32_t> {
            if (at + bytes > data.size())
                return std::nullopt;
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < bytes; ++i) {
                const auto byte = static_cast<std::uint8_t>(data[at + (bigEndian ? i : bytes - 1 - i)]);
                value = (value << 8) | byte;
            }
            at += bytes;
            return value;
        };
        const auto padded = [](std::size_t n) { return (n + 3) / 4 * 4; };
        at = 8;
        const auto count = card(4);
        for (std::uint32_t i = 0; count && i < *count; ++i) {
            if (at + 4 > data.size())
                return std::nullopt;
            const auto type = static_cast<std::uint8_t>(data[at]);
            at += 2;
            const auto nameLength = card(2);
            if (!nameLength || at + padded(*nameLength) > data.size())
                return std::nullopt;
            const std::string_view name(data.data() + at, *nameLength);
            at += padded(*nameLength);
            if (!card(4))
                return std::nullopt;
            if (type == 0) {
                const auto value = card(4);
                if (!value)
                    return std::nullopt;
                if (name == "Xft/DPI")
                    return static_cast<std::int32_t>(*value);
            } else if (type == 1) {
                const auto length = card(4);
                if (!length || at + padded(*length) > data.size())
                    return std::nullopt;
                at += padded(*length);
            } else if (type == 2) {
                at += 8;
            } else {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
}

DisplayProbe::DisplayProbe()
{
    // The toolkit's order: the platforms QT_QPA_PLATFORM lists, or else
    // those Debian's Qt 6.4 is built to try, Wayland first and X after it.
    std::string platforms = environment("QT_QPA_PLATFORM");
    if (platforms.empty())
        platforms = "wayland;xcb";
    std::string_view rest = platforms;
    while (!rest.empty()) {
        const std::string_view item = rest.substr(0, rest.find(';'));
        rest.remove_prefix(std::min(rest.size(), item.size() + 1));
        const std::string_view platform = item.substr(0, item.find(':'));
        if (platform.starts_with("wayland")) {
            // The toolkit goes on to the next platform only when it cannot
            // connect at all.
            if (askWayland() == Answer::notThere)
                continue;
        } else if (platform == "xcb") {
            askX();
        }
        m_platform = platform;
        return;
    }
}

DisplayProbe::~DisplayProbe() { release(); }

void DisplayProbe::release()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
}

DisplayProbe::Answer DisplayProbe::askWayland()
{
    // A socket handed over ready connected is the parent's business.
    if (!environment("WAYLAND_SOCKET").empty())
        return Answer::answered;
    // Where libwayland looks: a path as it is, a name in XDG_RUNTIME_DIR.
    std::string name = environment("WAYLAND_DISPLAY");
    if (name.empty())
        name = "wayland-0";
    std::string path = name;
    if (!name.starts_with('/')) {
        const std::string folder = environment("XDG_RUNTIME_DIR");
        if (folder.empty())
            return Answer::notThere;
        path = folder + "/" + name;
    }
    sockaddr_un address { .sun_family = AF_UNIX, .sun_path = {} };
    if (path.size() >= sizeof address.sun_path)
        return Answer::notThere;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Answer::notThere;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return Answer::notThere;
    }
    // The registry and a sync after it: the compositor announces its
    // interfaces and then ends the callback.
    const std::vector<std::uint32_t> requests = greetingRequests();
    const std::size_t requestBytes = requests.size() * sizeof requests[0];
    const auto by = std::chrono::steady_clock::now() + std::chrono::seconds(patienceSeconds);
    std::vector<unsigned char> received;
    WaylandGreeting greeting;
    bool timedOut = false;
    if (::send(fd, requests.data(), requestBytes, MSG_NOSIGNAL) == static_cast<ssize_t>(requestBytes)) {
        // A compositor's whole registry is a few kilobytes.
        constexpr std::size_t most = 256 * 1024;
        while (greeting.state == WaylandGreeting::State::waiting && received.size() < most) {
            const std::size_t before = received.size();
            received.resize(before + 4096);
            const Read read = readSome(fd, received.data() + before, 4096, by);
            received.resize(before + read.got);
            timedOut = read.timedOut;
            if (read.got == 0)
                break;
            greeting = readGreeting(received);
        }
    }
    ::close(fd);
    if (greeting.state == WaylandGreeting::State::answered) {
        // Through this interface Qt 6.4 leaves the windows' title bars to
        // the compositor (TitleBars.h).
        m_compositorDecorates
            = std::ranges::find(greeting.interfaces, "zxdg_decoration_manager_v1") != greeting.interfaces.end();
        return Answer::answered;
    }
    m_refusal = timedOut && greeting.state == WaylandGreeting::State::waiting
        ? unanswered("Wayland display " + name)
        : "Wayland display " + name + " does not speak the Wayland protocol";
    return Answer::refused;
}

void DisplayProbe::askX()
{
    const std::string display = environment("DISPLAY");
    // Without one the toolkit says so itself.
    if (display.empty())
        return;
    const std::string line = "zumo-vellacor: " + unanswered("display " + display) + "\n";
    unansweredLength = std::min(line.size(), sizeof unansweredLine);
    std::memcpy(unansweredLine, line.data(), unansweredLength);
    // No other thread exists yet, so the alarm comes to this one.
    struct sigaction onAlarm {
    }, previous {};
    onAlarm.sa_handler = onUnanswered;
    sigemptyset(&onAlarm.sa_mask);
    ::sigaction(SIGALRM, &onAlarm, &previous);
    ::alarm(patienceSeconds);
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
    ::alarm(0);
    ::sigaction(SIGALRM, &previous, nullptr);
    // A display that refused the connection is the toolkit's to report.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    // The toolkit draws into images of 15 bits a pixel or more (Qt 6.4's X
    // backing store); on a screen of fewer, such as 8 bits with a colour
    // map, it has nothing to paint with and the windows stay one colour.
    if (const int depth = screens.data->root_depth; depth < 15) {
        m_refusal = "the screen of display " + display + " has " + std::to_string(depth)
            + " bits a pixel; the windows need 15 or more";
        return;
    }
    m_fontResolution = resourceResolution(connection, screens.data->root);
    if (const auto settings = settingsResolution(connection, screen)) {
        const std::int64_t dotsPerInch = *settings / 1024;
        m_fontResolution = DisplayFontResolution { "Xft/DPI", std::to_string(dotsPerInch), double(dotsPerInch) };
    }
}

} // namespace runtime
