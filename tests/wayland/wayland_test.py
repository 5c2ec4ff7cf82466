#!/usr/bin/python3
"""Runs the program natively on Wayland and drives it through AT-SPI, the
way a screen reader would, from outside the process.

Usage: wayland_test.py PROGRAM

The compositor is weston with its headless backend, on a socket in a
private runtime directory; the test waits for weston's readiness message
rather than for its socket. The session bus, the AT-SPI bus and the reading
of the accessibility tree are the screen-reader suite's own (a11y_test.py).
The program gets no X display and QT_QPA_PLATFORM=wayland, so it runs on
Wayland or not at all: Qt does not fall back to X11 when the platform is
named alone.

Checked: the English main window and its panel, its About window opened
from the menu and closed with OK, the switch to Thai, the Thai window, its
About window, the switch back to a fresh English window, Exit ending the
program with status 0, nothing written to standard error throughout, and
every window carrying the desktop entry's name as its application id
(read from weston's protocol trace), which is how a Wayland desktop finds
the program's icon. Weston draws no title bars, so the program draws its
own: Form1's first buffer is its client area with the program's frame
around it and no more (a title bar of the toolkit's own would add its
frame too), the program has loaded no GL driver (the toolkit starts one
only to draw its own title bar), and the bar's buttons maximise and restore
Form1 and close the About window, pressed as a screen reader presses them.
The headless compositor has no input devices, so no window is ever active
and nothing can drag a title bar: the keyboard walk over the grid and the
focus checks of the screen-reader suite are left out here (the element
descriptions are still read).

Exit status: 0 passed, 1 failed (also when a tool it needs is missing).
"""

import dataclasses
import os
import re
import select
import socket
import sys

# The shared pieces are imported from the source tree, which the tests
# leave as they found it: no compiled copies beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
import a11y_test  # noqa: E402
from a11y_test import LANGUAGES, START_TIMEOUT, Failure  # noqa: E402

SOCKET = "zv-wayland"
# A Wayland desktop finds a window's icon and name through the desktop entry
# that the window's application id names.
DESKTOP_ID = "studio.pell.ZumoVellacor"
# Form1's client area in pixels at scale 1, as its description sizes it
# (menu bar included), and the program's own title bar and frame around it.
FORM1_CLIENT = (792, 598)
TITLE_BAR, FRAME = 30, 4
# What a GL driver loaded into the process shows in its memory map: Mesa's
# EGL, a DRI driver, or the LLVM a software one runs on. (The toolkit links
# glvnd's libEGL, which loads a driver only when EGL is started.)
GL_DRIVER = re.compile(r"/lib(EGL_mesa|GLX_mesa|LLVM-\d+)\.so|_dri\.so")


class WaylandSession(a11y_test.Session):
    """The screen-reader suite's session with weston in place of Xvfb."""

    PLATFORM = "wayland"
    # A headless weston has no keyboard, so no window of its clients is
    # ever active or holds the focus.
    KEYBOARD = False

    def __init__(self, program):
        super().__init__(program)
        self.trace_path = os.path.join(self.directory, "weston.log")

    def toplevels(self):
        """The windows the program opened, in order, read from weston's
        protocol trace: for each its application id (None without one) and
        the size of the first buffer it showed ((0, 0) without one)."""
        # Object ids are each client's own and are reused once an object is
        # gone, so every creation starts a new entry for its id.
        windows, entry, surfaces, buffers, attached = [], {}, {}, {}, {}
        with open(self.trace_path, encoding="utf-8", errors="replace") as trace:
            for line in trace:
                request = re.search(r"client (\S+) rq (\w+)@(\d+)\.(\w+)\((.*)\)$", line)
                if not request:
                    continue
                client, interface, number, name, arguments = request.groups()
                key = (client, number)
                made = re.match(r"new id \w+@(\d+)(?:, (\d+), (\d+), (\d+))?", arguments)
                if interface == "xdg_wm_base" and name == "get_xdg_surface" and made:
                    surfaces[(client, made.group(1))] = re.search(r"wl_surface@(\d+)", arguments).group(1)
                elif interface == "xdg_surface" and name == "get_toplevel" and made:
                    entry[(client, made.group(1))] = len(windows)
                    entry[(client, "surface", surfaces.get(key))] = len(windows)
                    windows.append({"app_id": None, "buffer": (0, 0)})
                elif interface == "xdg_toplevel" and name == "set_app_id" and key in entry:
                    windows[entry[key]]["app_id"] = re.match(r'"(.*)"', arguments).group(1)
                elif interface == "wl_shm_pool" and name == "create_buffer" and made and made.group(4):
                    buffers[(client, made.group(1))] = (int(made.group(3)), int(made.group(4)))
                elif interface == "wl_surface" and name == "attach":
                    buffer = re.match(r"wl_buffer@(\d+)", arguments)
                    window = entry.get((client, "surface", number))
                    if buffer and window is not None and windows[window]["buffer"] == (0, 0):
                        windows[window]["buffer"] = buffers.get((client, buffer.group(1)), (0, 0))
        return windows

    def _start_display(self, env):
        # The program must find no X server to fall back on.
        env.pop("DISPLAY", None)
        env.pop("NOTIFY_SOCKET", None)
        # Weston says READY=1 on a datagram socket, as a service does to
        # systemd, once its clients can connect.
        path = os.path.join(self.directory, "notify")
        ready = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        try:
            ready.bind(path)
            home = os.path.join(self.directory, "home")
            os.mkdir(home)
            # Neither weston nor its shell may read the user's settings.
            weston_env = dict(env, NOTIFY_SOCKET=path, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
            # The protocol trace shows what the program asks of the compositor.
            weston = self._spawn(["weston", "--backend=headless-backend.so", "--socket=" + SOCKET, "--idle-time=0",
                                  "--no-config", "--modules=systemd-notify.so", "--logger-scopes=log,proto",
                                  "--log=" + self.trace_path], env=weston_env)
            while True:
                if weston.poll() is not None:
                    raise Failure(f"weston ended at start with status {weston.returncode}")
                if not select.select([ready], [], [], START_TIMEOUT)[0]:
                    raise Failure(f"weston did not report itself ready within {START_TIMEOUT:.0f} s")
                if b"READY=1" in ready.recv(4096).split(b"\n"):
                    break
        finally:
            ready.close()
        env["WAYLAND_DISPLAY"] = SOCKET
        # A sanitizer build must not fail on a leak inside a system library,
        # nor count the list of suppressions it used as output. Mesa's EGL
        # driver, which Qt's Wayland platform starts as it decorates the first
        # window, is built without frame pointers and unloaded before the leak
        # check: only the full unwinder, at each allocation, reaches the frames
        # that name the library the leak comes from.
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"), "suppressions=" + suppressions,
                                                     "print_suppressions=0"]))
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "fast_unwind_on_malloc=0"]))


def check_title_bar(session, tree, window, failures):
    """The title bar the program draws: its buttons maximise and restore the
    main window and close the About window, as the platform's close does."""
    english = LANGUAGES[0]
    for name in ("Minimise", "Maximise", "Close"):
        if len(tree.find(window, "push button", name)) != 1:
            failures.append(f"Form1's title bar has no one {name!r} button")
    tree.press(tree.one(window, "push button", "Maximise"))
    a11y_test.wait_until("Form1 to be maximised", lambda: tree.find(window, "push button", "Restore"))
    tree.press(tree.one(window, "push button", "Restore"))
    a11y_test.wait_until("Form1 to be restored", lambda: tree.find(window, "push button", "Maximise"))
    tree.press(tree.one(window, "menu item", english.about_item))
    about = tree.window(english.about_window, a11y_test.STEP_TIMEOUT)
    tree.press(tree.one(about, "push button", "Close"))
    tree.wait_closed(english.about_window)
    with open(f"/proc/{session.process.pid}/maps", encoding="utf-8") as maps:
        loaded = sorted({m.group(0) for m in GL_DRIVER.finditer(maps.read())})
    if loaded:
        failures.append(f"the program loaded a GL driver it does not draw with: {loaded}")


def run(program):
    failures = []
    english, thai = LANGUAGES
    # Both switches: English to Thai, Thai back to English, and the English
    # window once more, which must open fresh.
    tour = [english, dataclasses.replace(thai, switch="English"), dataclasses.replace(english, switch="")]
    with WaylandSession(program) as session:
        try:
            tree = a11y_test.Tree(session.process.pid)
            window = None
            for language in tour:
                window = a11y_test.check_main_window(session, tree, language, failures)
            check_title_bar(session, tree, window, failures)
            a11y_test.exit_with_button(session, tree, window, failures)
        except Failure as failure:
            failures.append(str(failure))
        # Form1, About, Form2, Form3 and Form1 again, each named after the
        # desktop entry, so that a dock shows the program's icon and name.
        toplevels = session.toplevels()
        names = [window["app_id"] for window in toplevels]
        if len(names) < 5 or any(name != DESKTOP_ID for name in names):
            failures.append(f"the program's windows have the application ids {names}, "
                            f"not five or more of {DESKTOP_ID!r}")
        # Weston draws no title bars: the program draws its own into the
        # window's buffer, above and around the client area.
        if toplevels:
            expected = (FORM1_CLIENT[0] + 2 * FRAME, FORM1_CLIENT[1] + TITLE_BAR + FRAME)
            if toplevels[0]["buffer"] != expected:
                width, height = toplevels[0]["buffer"]
                failures.append(f"Form1's first buffer is {width}x{height}, not its {FORM1_CLIENT[0]}x"
                                f"{FORM1_CLIENT[1]} client area in the program's title bar and frame "
                                f"({expected[0]}x{expected[1]})")
        with open(session.error_path, encoding="utf-8", errors="replace") as errors:
            written = errors.read()
        if written:
            failures.append(f"the program wrote to standard error: {written.strip()[:2000]!r}")
            if 'platform plugin "wayland"' in written:
                failures.append("Qt's Wayland platform plugin is missing (Debian package qt6-wayland)")
        logs = session.logs()
    return a11y_test.report("wayland", failures, logs)


def main(argv):
    return a11y_test.entry(argv, __doc__, run,
                           lambda: a11y_test.missing_tools((("weston", "weston"), ("dbus-daemon", "dbus-daemon"))))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
