// damage-probe: starts a program on the current X display and lists what the
// X server does with its main window after start: when the window is mapped
// and every damage (drawing) event on it from then until the window has been
// quiet for a while.
//
//   damage-probe [--class NAME] [--size WxH] [--quiet MS] [--timeout MS] -- PROGRAM [ARGS...]
//
// Every top-level window is watched from its creation, so no drawing is
// missed; the window reported is the first one mapped whose WM_CLASS name or
// class is NAME (and whose size is WxH when given). Prints
//
//   mapped_ms=<t> last_damage_ms=<t> damage_count=<n>
//   damage=<t>:<x>,<y>,<w>x<h>       (one line per event, times from the start)
//
// then ends the program. Meant for a private X server without a window
// manager, where top-level windows are children of the root.

#include "Probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void usage(const char* why)
{
    std::fprintf(stderr, "damage-probe: %s\n", why);
    std::fprintf(
        stderr, "usage: damage-probe [--class NAME] [--size WxH] [--quiet MS] [--timeout MS] -- PROGRAM [ARGS...]\n");
    std::exit(2);
}

struct DamageSeen {
    double at;
    XRectangle area;
};

} // namespace

int main(int argc, char** argv)
{
    std::string windowClass;
    int width = 0, height = 0;
    long quietMs = 500, timeoutMs = 20000;
    char** program = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                usage("an option lacks its value");
            return argv[++i];
        };
        if (a == "--") {
            if (i + 1 >= argc)
                usage("no program given");
            program = argv + i + 1;
            break;
        }
        if (a == "--class")
            windowClass = value();
        else if (a == "--size") {
            if (std::sscanf(value(), "%dx%d", &width, &height) != 2)
                usage("bad --size");
        } else if (a == "--quiet")
            quietMs = std::atol(value());
        else if (a == "--timeout")
            timeoutMs = std::atol(value());
        else
            usage("unknown option");
    }
    if (!program)
        usage("no program given");

    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "damage-probe: cannot open the display\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        std::fprintf(stderr, "damage-probe: the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(probe::ignoreErrors);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    const double start = probe::nowMs();
    const pid_t child = probe::startProgram("damage-probe", program);
    if (child < 0)
        return 2;

    // Damage objects of every top-level window created since the start; the
    // window of interest is only known once it is mapped.
    std::map<Window, Damage> watched;
    std::map<Window, std::vector<DamageSeen>> seen;
    Window target = 0;
    double mapped = -1, lastDamage = -1;
    int status = 0;
    bool exited = false;
    const int fd = ConnectionNumber(d);
    while (true) {
        const double now = probe::nowMs();
        if (now - start > static_cast<double>(timeoutMs))
            break;
        if (target && now - (lastDamage >= 0 ? lastDamage + start : mapped + start) > static_cast<double>(quietMs))
            break;
        if (!exited && waitpid(child, &status, WNOHANG) == child)
            exited = true;
        if (exited && !XPending(d))
            break;
        if (!XPending(d)) {
            fd_set in;
            FD_ZERO(&in);
            FD_SET(fd, &in);
            timeval wait { 0, 5000 };
            select(fd + 1, &in, nullptr, nullptr, &wait);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        const double at = probe::nowMs() - start;
        if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
            watched[e.xcreatewindow.window] = XDamageCreate(d, e.xcreatewindow.window, XDamageReportRawRectangles);
        } else if (e.type == MapNotify && !target && watched.count(e.xmap.window)) {
            XWindowAttributes a {};
            if (!XGetWindowAttributes(d, e.xmap.window, &a) || !probe::classMatches(d, e.xmap.window, windowClass))
                continue;
            if (width && (a.width != width || a.height != height))
                continue;
            if (!width && (a.width < 64 || a.height < 64))
                continue;
            target = e.xmap.window;
            mapped = at;
            // Drawing into an unmapped window shows nothing, but report it.
            for (const DamageSeen& s : seen[target])
                if (s.at > lastDamage)
                    lastDamage = s.at;
        } else if (e.type == damageEvent + XDamageNotify) {
            const auto* n = reinterpret_cast<XDamageNotifyEvent*>(&e);
            seen[n->drawable].push_back(DamageSeen { at, n->area });
            if (n->drawable == target)
                lastDamage = at;
        }
    }

    probe::endProgram(child, exited);
    const auto& events = seen[target];
    std::printf(
        "mapped_ms=%.2f last_damage_ms=%.2f damage_count=%zu\n", mapped, lastDamage, target ? events.size() : 0);
    if (target)
        for (const DamageSeen& s : events)
            std::printf("damage=%.2f:%d,%d,%ux%u\n", s.at, s.area.x, s.area.y, s.area.width, s.area.height);
    XCloseDisplay(d);
    if (!target) {
        std::fprintf(stderr, "damage-probe: the window was never mapped\n");
        return 1;
    }
    return 0;
}
