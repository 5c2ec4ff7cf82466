// drawn-probe: starts a program on the current X display and reports how long
// it takes, as a user would see it, until its window shows known pixels.
//
//   drawn-probe [--class NAME] [--size WxH] [--check X,Y,RRGGBB]...
//               [--timeout MS] [--interval US] [--learn MS] [--framed]
//               -- PROGRAM [ARGS...]
//
// The window is the first viewable top-level window whose WM_CLASS name or
// class is NAME (and whose size is WxH when given); X,Y are relative to its
// top-left corner. The screen is read back from the X server, so a pixel only
// counts once the server holds it. Meant for a private X server without a
// window manager, where top-level windows are direct children of the root.
//
// With --framed, the server has a window manager that puts each top-level
// window into a frame of its own, and the screen is not what the server
// holds: Xwayland, whose compositor shows each window itself. The window is
// then looked for among the frames' children, and its pixels are read from
// the window itself, which the server keeps whole for the compositor.
//
// With --learn, waits MS after the window is mapped and prints the colour of
// each check pixel (X,Y,RRGGBB) and the window's size (size=WxH) instead.
//
// Prints one line:  mapped_ms=<t> drawn_ms=<t>  (times from just before the
// program is started), then ends the program and waits until its windows are
// gone so that the next run starts on an empty screen. Exits with 1 when the
// window never gets drawn within the timeout.

#include "Probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Check {
    int x;
    int y;
    unsigned long rgb;
};

struct Options {
    std::string windowClass;
    int width = 0;
    int height = 0;
    std::vector<Check> checks;
    long timeoutMs = 20000;
    long intervalUs = 1000;
    long learnMs = -1;
    bool framed = false;
    char** program = nullptr;
};

[[noreturn]] void usage(const char* why)
{
    std::fprintf(stderr, "drawn-probe: %s\n", why);
    std::fprintf(stderr,
        "usage: drawn-probe [--class NAME] [--size WxH] [--check X,Y,RRGGBB]... "
        "[--timeout MS] [--interval US] [--learn MS] [--framed] -- PROGRAM [ARGS...]\n");
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options o;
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
            o.program = argv + i + 1;
            break;
        }
        if (a == "--class")
            o.windowClass = value();
        else if (a == "--size") {
            if (std::sscanf(value(), "%dx%d", &o.width, &o.height) != 2)
                usage("bad --size");
        } else if (a == "--check") {
            Check c {};
            if (std::sscanf(value(), "%d,%d,%lx", &c.x, &c.y, &c.rgb) != 3)
                usage("bad --check");
            o.checks.push_back(c);
        } else if (a == "--timeout")
            o.timeoutMs = std::atol(value());
        else if (a == "--interval")
            o.intervalUs = std::atol(value());
        else if (a == "--learn")
            o.learnMs = std::atol(value());
        else if (a == "--framed")
            o.framed = true;
        else
            usage("unknown option");
    }
    if (!o.program)
        usage("no program given");
    return o;
}

struct Found {
    Window window;
    int x;
    int y;
    int width;
    int height;
    // Where pixels are read: the root window, or the window itself when the
    // screen is not what the server holds.
    Window source;
};

// The program's window among the children of `parent` when it is viewable,
// with its place on the screen; with --framed, among their children.
std::optional<Found> findWindow(
    Display* d, const Options& o, bool anyClassWindow = false, Window parent = 0, int depth = 0)
{
    if (!parent)
        parent = DefaultRootWindow(d);
    Window root = 0, above = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, parent, &root, &above, &children, &count))
        return std::nullopt;
    std::optional<Found> found;
    // Topmost first: the last child is on top of the stacking order.
    for (unsigned int i = count; i-- > 0 && !found;) {
        XWindowAttributes a {};
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
            continue;
        if (o.framed && depth == 0) {
            found = findWindow(d, o, anyClassWindow, children[i], 1);
            continue;
        }
        if (!probe::classMatches(d, children[i], o.windowClass))
            continue;
        if (!anyClassWindow && o.width && (a.width != o.width || a.height != o.height))
            continue;
        if (!anyClassWindow && !o.width && (a.width < 64 || a.height < 64))
            continue;
        if (o.framed)
            found = Found { children[i], 0, 0, a.width, a.height, children[i] };
        else
            found = Found { children[i], a.x, a.y, a.width, a.height, DefaultRootWindow(d) };
    }
    if (children)
        XFree(children);
    return found;
}

unsigned long pixelAt(Display* d, Window source, int x, int y)
{
    XImage* image = XGetImage(d, source, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return ~0ul;
    // A 24-bit TrueColor screen keeps pixels as 0xRRGGBB.
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

bool pixelsMatch(Display* d, const Found& w, const std::vector<Check>& checks, const XWindowAttributes& rootAttributes)
{
    for (const Check& c : checks) {
        const int x = w.x + c.x, y = w.y + c.y;
        const bool onScreen = w.source == DefaultRootWindow(d);
        if (x < 0 || y < 0 || x >= (onScreen ? rootAttributes.width : w.width)
            || y >= (onScreen ? rootAttributes.height : w.height))
            return false;
        if (pixelAt(d, w.source, x, y) != c.rgb)
            return false;
    }
    return true;
}

void pause(long us)
{
    timespec t { us / 1000000, (us % 1000000) * 1000 };
    nanosleep(&t, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "drawn-probe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(probe::ignoreErrors);
    XWindowAttributes rootAttributes {};
    XGetWindowAttributes(d, DefaultRootWindow(d), &rootAttributes);
    // The pointer rests in a corner, where no program shows a tooltip or a
    // hover highlight that would change the pixels looked at. Xwayland under
    // a compositor without input devices has no pointer to move, and moving
    // it ends that server (Xwayland 22.1).
    if (!o.framed)
        XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, rootAttributes.width - 1, rootAttributes.height - 1);
    XSync(d, False);

    // A window left over from an earlier run would be found at once.
    for (double until = probe::nowMs() + 5000; findWindow(d, o, true) && probe::nowMs() < until;)
        pause(10000);

    const double start = probe::nowMs();
    const pid_t child = probe::startProgram("drawn-probe", o.program);
    if (child < 0)
        return 2;

    double mapped = -1, drawn = -1;
    int status = 0;
    bool exited = false;
    while (probe::nowMs() - start < static_cast<double>(o.timeoutMs)) {
        if (waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
        if (const auto w = findWindow(d, o)) {
            if (mapped < 0)
                mapped = probe::nowMs() - start;
            if (o.learnMs >= 0) {
                pause(o.learnMs * 1000);
                for (const Check& c : o.checks)
                    std::printf("%d,%d,%06lX\n", c.x, c.y, pixelAt(d, w->source, w->x + c.x, w->y + c.y));
                std::printf("size=%dx%d\n", w->width, w->height);
                drawn = probe::nowMs() - start;
                break;
            }
            if (pixelsMatch(d, *w, o.checks, rootAttributes)) {
                drawn = probe::nowMs() - start;
                break;
            }
        }
        pause(o.intervalUs);
    }

    probe::endProgram(child, exited);
    // The X server drops the windows of a closed connection; wait for that.
    for (double until = probe::nowMs() + 5000; findWindow(d, o, true) && probe::nowMs() < until;)
        pause(5000);
    XCloseDisplay(d);

    if (o.learnMs < 0)
        std::printf("mapped_ms=%.2f drawn_ms=%.2f\n", mapped, drawn);
    if (drawn < 0) {
        std::fprintf(stderr, "drawn-probe: %s\n",
            exited ? "the program ended before its window was drawn" : "the window was not drawn in time");
        return 1;
    }
    return 0;
}
