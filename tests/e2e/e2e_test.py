#!/usr/bin/env python3
"""Drives the built program from outside, as a user would, and checks what
the screen shows.

The program runs under an X server of its own (Xvfb), either bare, where
every window is exactly its own size and nothing decorates or moves it, or
with openbox, a window manager started by the test on that server with a
configuration of the test's own, which frames, places, activates and closes
windows as a desktop does. Input comes from xdotool as real pointer and key
events; windows are found and measured with xdotool and xwininfo, titles and
window manager properties read with xprop, and pixels read from `xwd -root`
screenshots, which this script decodes itself.

Usage: e2e_test.py PROGRAM SCENARIO SERVER, where SERVER is bare or openbox
and SCENARIO is
  tour      start, select an element, open About twice, switch to Thai and
            leave with the Exit button;
  keyboard  leave with Alt+F, X: the File menu's access key and Exit's;
  groups    the same with the keyboard groups of a Thai user (us and th,
            either active, or th alone), keys sent by the key pressed, on
            Form1 (Alt+F, X) and on Form2 (Alt and the keys of its Thai
            access letters);
  about     About and Form3 take the keyboard when chosen, so that Space
            presses their OK; under openbox, a minimised one comes back;
  centre    Form1, About, Form2 and Form3 open at the centre of the work
            area, by their frames under openbox;
  icon      Form1 and About carry the program's icon (_NET_WM_ICON);
  close     (openbox only) Alt+F4 unloads a window as the program defines;
  small     on a 640 x 480 screen Form1 opens with its title bar and menu
            bar on the screen, and its File menu works;
  scaled    the same at a scale factor of 1.5 on 1024 x 768.

The height of the menu bar depends on the menu font, so it is measured: the
window's height less the client height of the description, cross-checked with
the first pixel row of the client area (Form1's top band, #9FCFFF at its left
end, or the window colour #00C0C0 on Form2).
"""

import codecs
import os
import select
import signal
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unicodedata

# The screen-reader suite's way of starting helpers that die with the test
# and of ending their process groups.
# The shared pieces are imported from the source tree, which the tests
# leave as they found it: no compiled copies beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
from a11y_test import _die_with_parent as die_with_parent  # noqa: E402
from a11y_test import _end_group  # noqa: E402

SCREEN = (1024, 768)
# Smaller than Form1 with its menu bar and frame.
SMALL_SCREEN = (640, 480)
WINDOW_COLOUR = (0x00, 0xC0, 0xC0)
BAND_LEFT_COLOUR = (0x9F, 0xCF, 0xFF)
PANEL_BOX_COLOUR = (0xC0, 0xFF, 0xFF)

# Client-area pixels of the controls the test uses (twips / 15).
FORM1_CLIENT = (792, 573)
FORM2_CLIENT = (792, 564)
ABOUT_CLIENT = (474, 225)
FORM3_CLIENT = (399, 210)
FORM1_FE = (336, 256, 33, 33)
FORM1_THAI = (8, 40, 73, 25)
FORM1_TXT1 = (168, 88, 97, 25)
FORM1_EMPTY = (300, 540)
FORM1_EXIT = (608, 528, 121, 25)
FORM2_EXIT = (600, 520, 121, 25)

# Every wait is bounded; a sanitizer build starts slowly.
PATIENCE = 30.0

# The window manager's settings, none taken from the user: one desktop, new
# windows focused, no focus under the pointer, Alt+F4 closes the active
# window as on most desktops.
OPENBOX_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
  <mouse/>
</openbox_config>
"""

class Failure(Exception):
    pass


def cardinals(env, prop, wid=None):
    """The numbers (window ids or cardinals) a property of window wid, or
    of the root window, holds; [] when it is not set."""
    where = ["-root"] if wid is None else ["-id", str(wid)]
    out = run(["xprop", "-notype"] + where + [prop], env, check=False).stdout.decode(errors="replace")
    # "NAME = 1, 2, 3", "NAME: window id # 0x1234", or "NAME:  not found."
    text = out.split(prop, 1)[-1]
    for mark in ("=", "#"):
        if mark in text:
            return [int(v, 0) for v in text.split(mark, 1)[1].replace(" ", "").split(",") if v.strip()]
    return []


def run(args, env, check=True):
    done = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=PATIENCE)
    if check and done.returncode != 0:
        raise Failure("%s failed: %s" % (" ".join(args), done.stderr.decode(errors="replace").strip()))
    return done


def wait_for(what, probe, patience=PATIENCE):
    """Calls probe until it returns something true, at most `patience` seconds."""
    deadline = time.monotonic() + patience
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("gave up waiting for " + what)
        time.sleep(0.1)


class Screen:
    """One decoded `xwd -root` screenshot."""

    def __init__(self, env):
        data = run(["xwd", "-root", "-silent"], env).stdout
        fields = struct.unpack(">25I", data[:100])
        header_size, self.width, self.height = fields[0], fields[4], fields[5]
        byte_order, bits_per_pixel, self.stride = fields[7], fields[11], fields[12]
        masks, colours = fields[14:17], fields[19]
        if bits_per_pixel not in (24, 32):
            raise Failure("unexpected screenshot depth %d" % bits_per_pixel)
        self.data = data
        self.offset = header_size + 12 * colours
        self.bytes = bits_per_pixel // 8
        self.order = "little" if byte_order == 0 else "big"
        self.channels = [(m, (m & -m).bit_length() - 1) for m in masks]

    def pixel(self, x, y):
        at = self.offset + y * self.stride + x * self.bytes
        value = int.from_bytes(self.data[at : at + self.bytes], self.order)
        return tuple((value & mask) >> shift for mask, shift in self.channels)

    def region(self, x, y, w, h):
        return [self.pixel(x + i, y + j) for j in range(h) for i in range(w)]


class Session:
    """An X server of its own, optionally a window manager on it, the
    program, and the ending of all three however the test ends."""

    def __init__(self, program, server, screen=SCREEN, app_env=None, launch=True):
        self.program = program
        self.launch_at_start = launch
        self.app_env = app_env or {}
        self.managed = server == "openbox"
        self.screen_size = screen
        self.helpers = []  # Started in this order, ended in the reverse one.
        self.app = None
        self.tmp = tempfile.mkdtemp(prefix="zv-e2e-")

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def start(self):
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        # Nothing the window manager or the program reads or writes may reach
        # the user's own files: their home and configuration are the test's.
        home = os.path.join(self.tmp, "home")
        os.mkdir(home)
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_RUNTIME_DIR=self.tmp)
        env["DISPLAY"] = ":" + self.start_xvfb()
        self.env = env
        if self.managed:
            self.start_openbox()
        # A sanitizer build must not fail on a leak inside a system library.
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
        app_env = dict(env, QT_QPA_PLATFORM="xcb", **self.app_env)
        app_env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"), "suppressions=" + suppressions]))
        self.app_env = app_env
        if self.launch_at_start:
            self.launch()

    def launch(self):
        """Starts the program, once the last one has ended."""
        with open(os.path.join(self.tmp, "program.log"), "ab") as log:
            self.app = subprocess.Popen([self.program], env=self.app_env, stdout=subprocess.DEVNULL, stderr=log,
                                        start_new_session=True, preexec_fn=die_with_parent)

    def __exit__(self, *exc):
        for proc in [self.app] + self.helpers[::-1]:
            if proc is not None:
                _end_group(proc, signal.SIGTERM)
        if exc[0] is not None:
            for name in ("program.log", "helpers.log"):
                log = os.path.join(self.tmp, name)
                if os.path.exists(log):
                    sys.stderr.write("--- %s\n%s" % (name, open(log, errors="replace").read()[-6000:]))
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def spawn(self, args, **kwargs):
        with open(os.path.join(self.tmp, "helpers.log"), "ab") as log:
            proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                    start_new_session=True, preexec_fn=die_with_parent, **kwargs)
        self.helpers.append(proc)
        return proc

    def start_xvfb(self):
        """Starts Xvfb on a display it picks itself and returns its number,
        written once the server accepts connections, so that suites running
        side by side never race for one. -noreset keeps the server from
        resetting, and writing its number again, when its last client goes."""
        reader, writer = os.pipe()
        try:
            xvfb = self.spawn(["Xvfb", "-displayfd", str(writer), "-screen", "0", "%dx%dx24" % self.screen_size,
                               "-nolisten", "tcp", "-noreset"], pass_fds=(writer,))
            os.close(writer)
            writer = -1
            data = b""
            deadline = time.monotonic() + PATIENCE
            while b"\n" not in data:
                left = deadline - time.monotonic()
                if left <= 0 or xvfb.poll() is not None:
                    raise Failure("Xvfb did not start (exit status %s)" % xvfb.poll())
                if select.select([reader], [], [], left)[0]:
                    chunk = os.read(reader, 64)
                    if not chunk:
                        raise Failure("Xvfb closed its pipe without naming a display")
                    data += chunk
            return data.split(b"\n", 1)[0].decode().strip()
        finally:
            os.close(reader)
            if writer >= 0:
                os.close(writer)

    def start_openbox(self):
        """Openbox with a configuration of the test's own: new windows take
        the focus, the focus does not follow the pointer, Alt+F4 closes."""
        config = os.path.join(self.tmp, "rc.xml")
        with open(config, "w", encoding="utf-8") as file:
            file.write(OPENBOX_CONFIG)
        openbox = self.spawn(["openbox", "--sm-disable", "--config-file", config], env=self.env)

        def managing():
            if openbox.poll() is not None:
                raise Failure("openbox ended at start with status %d" % openbox.returncode)
            return cardinals(self.env, "_NET_SUPPORTING_WM_CHECK")

        wait_for("openbox to manage the screen", managing)

    # What the program shows.

    def windows(self):
        """The program's mapped windows as {id: (x, y, width, height)}."""
        if self.app.poll() is not None:
            raise Failure("the program ended early with status %d" % self.app.returncode)
        found = run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid)], self.env, check=False)
        result = {}
        for wid in found.stdout.decode().split():
            info = run(["xwininfo", "-id", wid], self.env, check=False).stdout.decode()
            values = {}
            for line in info.splitlines():
                key, _, value = line.strip().partition(":")
                values[key] = value.strip()
            try:
                result[int(wid)] = tuple(int(values[k]) for k in
                                         ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
            except (KeyError, ValueError):
                continue  # The window went away while it was measured.
        return result

    def title(self, wid, prop="_NET_WM_NAME"):
        """The title as shown (or another text property): xprop's text, with
        its octal escapes decoded (it writes them in a locale without
        UTF-8), less the characters that show nothing."""
        out = run(["xprop", "-id", str(wid), prop], self.env).stdout.decode("latin-1")
        quoted = out.partition("=")[2].strip()
        expect(quoted.startswith('"') and quoted.endswith('"'), "window %d has no title: %r" % (wid, out))
        text = codecs.escape_decode(quoted[1:-1].encode("latin-1"))[0].decode("utf-8")
        return "".join(c for c in text if unicodedata.category(c) != "Cf")

    def screen(self):
        return Screen(self.env)

    def active(self):
        """The window that takes the keyboard: the one the window manager
        calls active, or the X input focus where there is none."""
        if self.managed:
            ids = cardinals(self.env, "_NET_ACTIVE_WINDOW")
            return ids[0] if ids else None
        return int(run(["xdotool", "getwindowfocus"], self.env).stdout.split()[0])

    def area(self):
        """Where windows are placed: the work area, x, y, width, height."""
        if not self.managed:
            return (0, 0) + self.screen_size
        values = cardinals(self.env, "_NET_WORKAREA")
        expect(len(values) >= 4, "the window manager reports no work area")
        return tuple(values[:4])

    def outer(self, wid, geometry):
        """The window with its frame, where there is one: x, y, width, height."""
        if not self.managed:
            return geometry
        extents = cardinals(self.env, "_NET_FRAME_EXTENTS", wid)
        expect(len(extents) == 4, "window %d has no frame extents: %s" % (wid, extents))
        left, right, top, bottom = extents
        x, y, w, h = geometry
        return (x - left, y - top, w + left + right, h + top + bottom)

    def icons(self, wid):
        """The window's icons as (size, rows of (r, g, b, a)); only square
        ones are accepted."""
        out = run(["xprop", "-id", str(wid), "-notype", "-f", "_NET_WM_ICON", "32c", "=$0+", "_NET_WM_ICON"],
                  self.env).stdout.decode(errors="replace")
        text = out.partition("=")[2]
        values = [int(v) for v in text.replace(" ", "").split(",") if v.strip()] if text.strip() else []
        icons = []
        while values:
            w, h = values[0], values[1] if len(values) > 1 else 0
            pixels = values[2 : 2 + w * h]
            expect(w == h and len(pixels) == w * h, "window %d has a broken or non-square icon %dx%d" % (wid, w, h))
            icons.append((w, [[((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24) for p in pixels[r * w : (r + 1) * w]]
                              for r in range(h)]))
            values = values[2 + w * h :]
        return icons

    def close(self, wid):
        """Closes a window the way a user does on a desktop: makes it the
        active window and presses the window manager's Alt+F4."""
        run(["xdotool", "windowactivate", "--sync", str(wid)], self.env)
        wait_for("window %d to be active" % wid, lambda: self.active() == wid)
        self.key("alt+F4")

    # What the user does.

    def click(self, wid, x, y):
        """A left click at screen position x, y, which must lie on window wid."""
        # Not "mousemove --sync": it stalls when the pointer is already there.
        run(["xdotool", "mousemove", str(x), str(y)], self.env)

        def arrived():
            shell = run(["xdotool", "getmouselocation", "--shell"], self.env).stdout.decode()
            where = dict(line.split("=", 1) for line in shell.split())
            return where if (int(where["X"]), int(where["Y"])) == (x, y) else None

        window = wait_for("the pointer at %d,%d" % (x, y), arrived)
        if int(window.get("WINDOW", "0")) != self.toplevel(wid):
            raise Failure("the point %d,%d is not on window %d but on %s" % (x, y, wid, window.get("WINDOW")))
        run(["xdotool", "click", "1"], self.env)

    def toplevel(self, wid):
        """The window's ancestor just below the root: the window itself on a
        bare server, its frame under a window manager."""
        while True:
            tree = run(["xwininfo", "-children", "-id", str(wid)], self.env).stdout.decode()
            ids = {}
            for line in tree.splitlines():
                key, _, value = line.strip().partition(" window id: ")
                if value:
                    ids[key] = int(value.split()[0], 0)
            if ids.get("Parent") in (None, ids.get("Root")):
                return wid
            wid = ids["Parent"]

    def key(self, *keys):
        run(["xdotool", "key"] + list(keys), self.env)

    def wait_for_exit(self):
        try:
            return self.app.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within %d seconds" % PATIENCE)


def expect(condition, message):
    if not condition:
        raise Failure(message)


def the_only(windows, what):
    expect(len(windows) == 1, "expected one %s window, found %s" % (what, windows))
    return next(iter(windows.items()))


def main_window(session, client, replacing=None):
    """Waits until the one main window (the only one as wide as a main window)
    is a new one; returns its id, geometry and menu bar height."""

    def found():
        mains = {w: g for w, g in session.windows().items() if g[2] == client[0]}
        return mains if len(mains) == 1 and replacing not in mains else None

    wid, geometry = the_only(wait_for("a main window %dx%d" % client, found), "main")
    menu = geometry[3] - client[1]
    expect(0 < menu < 60, "a menu bar of %d pixels" % menu)
    # A window is mapped before it is drawn, and under a window manager
    # placed once more when its frame is known, which can come after its
    # first paint: a user looks once its menu bar shows its captions, where
    # it stays.
    seen = [geometry]

    def drawn_in_place():
        now = session.windows().get(wid)
        if now != seen[0]:
            seen[0] = now
            return False
        return now is not None and len(menu_words(session, now, menu)) >= 2

    wait_for("the main window to be drawn where it stays", drawn_in_place)
    return wid, seen[0], menu


def client_top(screen, geometry, colours):
    """The first row below the window's top whose left pixels have one of the
    client area's colours: the menu bar's height measured in pixels."""
    x, y, _, h = geometry
    for row in range(h):
        if screen.pixel(x + 2, y + row) in colours:
            return row
    return None


def centre(origin, box):
    return origin[0] + box[0] + box[2] // 2, origin[1] + box[1] + box[3] // 2


def menu_words(session, geometry, menu):
    """The menu bar's captions as runs of ink in the left half of the bar,
    against the bar's colour at its right end (or at the screen's edge):
    [first column, last column] of each, relative to the window."""
    strip_top, strip_height = geometry[1] + 3, menu - 6
    screen = session.screen()
    right = min(geometry[0] + geometry[2], screen.width) - 3
    background = screen.pixel(right, geometry[1] + menu // 2)
    ink = [x for x in range(geometry[2] // 2)
           if any(sum(abs(a - b) for a, b in zip(screen.pixel(geometry[0] + x, strip_top + r), background)) > 150
                  for r in range(strip_height))]
    words = []
    for x in ink:
        if words and x - words[-1][1] <= 4:
            words[-1][1] = x
        else:
            words.append([x, x])
    return words


def menu_items(session, geometry, menu):
    """The centres of the menu bar's captions, found by their pixels once the
    bar shows them: a window just mapped may not have drawn its bar yet."""
    seen = []

    def drawn():
        seen[:] = [menu_words(session, geometry, menu)]
        return seen[0] if len(seen[0]) >= 2 else None

    try:
        words = wait_for("the menu captions in the menu bar", drawn)
    except Failure:
        raise Failure("cannot find the menu captions in the menu bar: %s" % (seen[0] if seen else []))
    return [(geometry[0] + (a + b) // 2, geometry[1] + menu // 2) for a, b in words]


def tour(session):
    # Start: one window, 792 x 573 below its menu bar.
    form1, geometry, menu = main_window(session, FORM1_CLIENT)
    expect(len(session.windows()) == 1, "more than one window at start")
    expect(session.title(form1) == "", "Form1's title shows %r" % session.title(form1))
    expect(session.title(form1, "_NET_WM_ICON_NAME") == "Zumo Vellacor",
           "Form1's icon name, which task switchers show, is %r" % session.title(form1, "_NET_WM_ICON_NAME"))
    screen = session.screen()
    expect(client_top(screen, geometry, (BAND_LEFT_COLOUR, WINDOW_COLOUR)) == menu,
           "the client area does not start %d pixels down, below the menu bar" % menu)
    expect(screen.pixel(geometry[0] + 2, geometry[1] + geometry[3] - 1) == WINDOW_COLOUR,
           "the client area does not reach the window's bottom edge")
    origin = (geometry[0], geometry[1] + menu)

    # A click on Fe writes into the panel: the empty name box gets text.
    box = (origin[0] + FORM1_TXT1[0] + 3, origin[1] + FORM1_TXT1[1] + 3, FORM1_TXT1[2] - 6, FORM1_TXT1[3] - 6)
    before = screen.region(*box)
    expect(set(before) == {PANEL_BOX_COLOUR}, "the name box is not empty at start")
    session.click(form1, *centre(origin, FORM1_FE))
    wait_for("the name box to show text", lambda: session.screen().region(*box) != before)

    # The About item, found by its caption's pixels, chosen twice.
    about_item = menu_items(session, geometry, menu)[1]

    def about_windows():
        return {w: g for w, g in session.windows().items() if g[2:] == ABOUT_CLIENT}

    session.click(form1, *about_item)
    about, _ = the_only(wait_for("the About window", about_windows), "About")
    expect(session.title(about) == "About", "the About window's title is %r" % session.title(about))
    session.click(form1, *about_item)

    # "Thai": one main window, 792 x 564 below its menu bar; About stays.
    session.click(form1, *centre(origin, FORM1_THAI))
    form2, geometry2, menu2 = main_window(session, FORM2_CLIENT, replacing=form1)
    expect(session.title(form2) == "", "Form2's title shows %r" % session.title(form2))
    expect(menu2 == menu, "the menu bars differ: %d and %d pixels" % (menu, menu2))
    expect(client_top(session.screen(), geometry2, (WINDOW_COLOUR,)) == menu2,
           "Form2's client area does not start below its menu bar")
    # The switch ran after both About clicks, so any second About window
    # would exist by now.
    the_only(about_windows(), "About")
    expect(len(session.windows()) == 2, "windows after the switch: %s" % session.windows())

    # Exit, with the About window still open.
    origin2 = (geometry2[0], geometry2[1] + menu2)
    session.click(form2, *centre(origin2, FORM2_EXIT))
    status = session.wait_for_exit()
    expect(status == 0, "the program ended with status %d" % status)


def keyboard(session):
    form1, geometry, menu = main_window(session, FORM1_CLIENT)
    # A click on the window's bare surface gives it the keyboard.
    session.click(form1, geometry[0] + FORM1_EMPTY[0], geometry[1] + menu + FORM1_EMPTY[1])
    session.key("alt+f")
    wait_for("the File drop-down", lambda: len(session.windows()) == 2)
    session.key("x")
    status = session.wait_for_exit()
    expect(status == 0, "the program ended with status %d" % status)


# X key codes (the kernel's plus 8) of the keys a US keyboard labels so,
# which a Thai keyboard also labels ฟ (A) and อ (V).
KEY_ALT, KEY_F, KEY_X, KEY_A, KEY_V = 64, 41, 53, 38, 55


def x_library(env, call):
    """Calls call(libX11, libXtst, display) on the test's display."""
    import ctypes
    import ctypes.util
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x.XOpenDisplay(env["DISPLAY"].encode())
    expect(display, "cannot open the test's display")
    try:
        call(x, xtst, display)
        x.XSync(display, 0)
    finally:
        x.XCloseDisplay(display)


def press_keys(session, *codes):
    """Presses the keys with these X key codes together, then lets them go:
    the keys themselves, whatever characters the active group gives them."""
    def press(x, xtst, display):
        for code in codes:
            xtst.XTestFakeKeyEvent(display, code, 1, 0)
        for code in reversed(codes):
            xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x_library(session.env, press)


def keyboard_groups(session, layouts, group):
    """The keyboard's groups, as setxkbmap sets them, and the one active."""
    run(["setxkbmap", "-layout", layouts], session.env)
    x_library(session.env, lambda x, xtst, display: x.XkbLockGroup(display, 0x100, group))  # XkbUseCoreKbd


# Layouts, the active group's index, the window, its File menu's key and
# its Exit item's key.
GROUP_CASES = [
    ("us,th", 1, "Form1", KEY_F, KEY_X),
    ("th", 0, "Form1", KEY_F, KEY_X),
    ("us,th", 0, "Form2", KEY_A, KEY_V),
    ("us,th", 1, "Form2", KEY_A, KEY_V),
]


def groups(session):
    for layouts, group, window, file_key, exit_key in GROUP_CASES:
        case = "%s with group %d active, on %s" % (layouts, group, window)
        keyboard_groups(session, layouts, group)
        session.launch()
        wid, geometry, menu = main_window(session, FORM1_CLIENT)
        if window == "Form2":
            wid, geometry, menu = switch_to_thai(session, wid, geometry, menu)
        session.click(wid, geometry[0] + FORM1_EMPTY[0], geometry[1] + menu + FORM1_EMPTY[1])
        press_keys(session, KEY_ALT, file_key)
        try:
            wait_for("the File drop-down", lambda: len(session.windows()) == 2, patience=10)
        except Failure:
            raise Failure("%s: Alt and the File menu's key opened no drop-down" % case)
        press_keys(session, exit_key)
        try:
            status = session.wait_for_exit()
        except Failure:
            raise Failure("%s: the Exit item's key did not end the program" % case)
        expect(status == 0, "%s: the program ended with status %d" % (case, status))


def switch_to_thai(session, form1, geometry, menu):
    session.click(form1, *centre((geometry[0], geometry[1] + menu), FORM1_THAI))
    return main_window(session, FORM2_CLIENT, replacing=form1)


def exit_button(session, main, geometry, menu):
    """Ends the program with the main window's Exit button."""
    exit_box = FORM1_EXIT if geometry[2:] == (FORM1_CLIENT[0], FORM1_CLIENT[1] + menu) else FORM2_EXIT
    session.click(main, *centre((geometry[0], geometry[1] + menu), exit_box))
    status = session.wait_for_exit()
    expect(status == 0, "the program ended with status %d" % status)


def windows_sized(session, client):
    return {w: g for w, g in session.windows().items() if g[2:] == client}


def wait_active(session, wid, what):
    seen = []

    def active():
        seen[:] = [session.active()]
        return seen[0] == wid

    try:
        wait_for(what + " to be the active window", active)
    except Failure:
        raise Failure("%s (window %d) is not the active window; window %s is" % (what, wid, seen[0]))


def about_windows(session):
    """Each About window takes the keyboard when it is chosen, with OK
    focused, so that Space closes it and reaches nothing behind it; under a
    window manager, one that was minimised comes back when chosen again."""
    main, geometry, menu = main_window(session, FORM1_CLIENT)
    # The About window, the main window's panel box that Space on that
    # window's focused button (H on Form1) would fill, the About client
    # size, and whether to switch to Thai first.
    rows = [("About", FORM1_TXT1, ABOUT_CLIENT, False), ("Form3", None, FORM3_CLIENT, True)]
    for title, panel, client, thai in rows:
        if thai:
            main, geometry, menu = switch_to_thai(session, main, geometry, menu)
        item = menu_items(session, geometry, menu)[1]
        origin = (geometry[0], geometry[1] + menu)
        box = panel and (origin[0] + panel[0] + 3, origin[1] + panel[1] + 3, panel[2] - 6, panel[3] - 6)
        before = box and session.screen().region(*box)
        for minimise in [False] + [True] * session.managed:
            session.click(main, *item)
            about, _ = the_only(wait_for(title, lambda: windows_sized(session, client)), title)
            if minimise:
                run(["xdotool", "windowminimize", "--sync", str(about)], session.env)
                wait_for("the minimised %s to be hidden" % title, lambda: about not in session.windows())
                session.click(main, *item)
                wait_for("the minimised %s to be shown again when chosen" % title,
                         lambda: about in session.windows())
            wait_active(session, about, title)
            session.key("space")
            wait_for("Space to close %s" % title, lambda: not windows_sized(session, client))
            if box:
                expect(session.screen().region(*box) == before, "Space on %s reached the main window" % title)
    exit_button(session, main, geometry, menu)


def centred(session):
    """Form1, Form2 and the About windows open at the centre of the work
    area: by their frames under a window manager, by their own area on a
    bare server."""
    area = session.area()
    form1, geometry, menu = main_window(session, FORM1_CLIENT)

    def check(title, wid):
        last = []

        def at_centre():
            geometry = session.windows().get(wid)
            if geometry is None:
                return False
            outer = session.outer(wid, geometry)
            last[:] = [outer]
            return all(abs(2 * (outer[i] - area[i]) + outer[i + 2] - area[i + 2]) <= 2 for i in (0, 1))

        try:
            wait_for(title + " centred", at_centre)
        except Failure:
            outer = last[0] if last else None
            raise Failure("%s is not centred in %s: %s at %s" % (
                title, area, "its frame" if session.managed else "it", outer))

    check("Form1", form1)
    session.click(form1, *menu_items(session, geometry, menu)[1])
    about, _ = the_only(wait_for("About", lambda: windows_sized(session, ABOUT_CLIENT)), "About")
    check("About", about)
    form2, geometry, menu = switch_to_thai(session, form1, geometry, menu)
    check("Form2", form2)
    session.click(form2, *menu_items(session, geometry, menu)[1])
    form3, _ = the_only(wait_for("Form3", lambda: windows_sized(session, FORM3_CLIENT)), "Form3")
    check("Form3", form3)
    exit_button(session, form2, geometry, menu)


def icons(session):
    """The program's windows carry its icon: the window picture of the
    installed icons, in sizes a panel or a switcher can use."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging"))
    import icons_test

    form1, geometry, menu = main_window(session, FORM1_CLIENT)
    session.click(form1, *menu_items(session, geometry, menu)[1])
    about, _ = the_only(wait_for("About", lambda: windows_sized(session, ABOUT_CLIENT)), "About")
    for title, wid in (("Form1", form1), ("About", about)):
        found = session.icons(wid)
        expect(found, "%s carries no icon" % title)
        sizes = [size for size, _ in found]
        expect(all(16 <= size <= 256 for size in sizes), "%s carries icons of sizes %s" % (title, sizes))
        for size, rows in found:
            icons_test.check_picture("%s's %dx%d icon" % (title, size, size), size, rows)
    expect(not icons_test.failures, "; ".join(icons_test.failures))
    exit_button(session, form1, geometry, menu)


def closing(session):
    """Closing a window through the window manager unloads it as OK would:
    About closed leaves Form1; Form1 closed with About open leaves About
    alone and the program running; the last window closed ends it."""
    form1, geometry, menu = main_window(session, FORM1_CLIENT)
    item = menu_items(session, geometry, menu)[1]
    session.click(form1, *item)
    about, _ = the_only(wait_for("About", lambda: windows_sized(session, ABOUT_CLIENT)), "About")
    session.close(about)
    wait_for("About to close", lambda: about not in session.windows())
    expect(set(session.windows()) == {form1}, "after About was closed: %s" % session.windows())

    session.click(form1, *item)
    about, _ = the_only(wait_for("About", lambda: windows_sized(session, ABOUT_CLIENT)), "About")
    session.close(form1)
    wait_for("Form1 to close", lambda: form1 not in session.windows())
    # The program's windows go with it, so About still there and taking
    # the activation is the program still running.
    run(["xdotool", "windowactivate", "--sync", str(about)], session.env)
    expect(set(session.windows()) == {about}, "after Form1 was closed: %s" % session.windows())
    session.close(about)
    status = session.wait_for_exit()
    expect(status == 0, "the program ended with status %d" % status)


def small_screen(session):
    """On a screen smaller than Form1 (or one that a scale factor makes
    larger than the screen) the window opens with its title bar and menu
    bar on the screen, and its File menu can be used."""
    area = session.area()
    wid, geometry = the_only(wait_for("a window", session.windows), "main")
    outer = session.outer(wid, geometry)
    expect(outer[0] >= area[0] and outer[1] >= area[1],
           "the window's top left corner%s at %d,%d is off the screen %s" % (
               " (of its frame)" if session.managed else "", outer[0], outer[1], area))
    # The window may be mapped before it is drawn: the client area's band
    # shows once it is.
    def drawn():
        row = client_top(session.screen(), geometry, (BAND_LEFT_COLOUR,))
        return None if row is None else (row,)

    try:
        (menu,) = wait_for("the window's client area to be drawn", drawn)
    except Failure:
        menu = None
    expect(menu is not None and geometry[1] + menu <= area[1] + area[3],
           "the menu bar is not on the screen: window at %s, menu bar %s pixels" % (geometry, menu))
    session.click(wid, *menu_items(session, geometry, menu)[0])
    wait_for("the File drop-down", lambda: len(session.windows()) == 2)
    session.key("x")
    status = session.wait_for_exit()
    expect(status == 0, "the program ended with status %d" % status)


# Each scenario with the servers it runs on and the screen it needs.
SCENARIOS = {
    "tour": (tour, ("bare", "openbox"), SCREEN),
    "keyboard": (keyboard, ("bare", "openbox"), SCREEN),
    "groups": (groups, ("bare",), SCREEN),
    "about": (about_windows, ("bare", "openbox"), SCREEN),
    "centre": (centred, ("bare", "openbox"), SCREEN),
    "icon": (icons, ("bare", "openbox"), SCREEN),
    "close": (closing, ("openbox",), SCREEN),
    "small": (small_screen, ("bare", "openbox"), SMALL_SCREEN),
    "scaled": (small_screen, ("bare", "openbox"), SCREEN),
}
# Settings of the program's environment that a scenario needs.
SCENARIO_ENV = {"scaled": {"QT_SCALE_FACTOR": "1.5"}}
# Scenarios that start the program themselves.
STARTS_PROGRAM = {"groups"}
SERVER_TOOLS = {"bare": ("Xvfb",), "openbox": ("Xvfb", "openbox")}


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in SCENARIOS or sys.argv[3] not in SCENARIOS[sys.argv[2]][1]:
        sys.exit("usage: e2e_test.py PROGRAM SCENARIO SERVER, where SCENARIO SERVER is one of: %s" % ", ".join(
            "%s %s" % (name, server) for name, row in SCENARIOS.items() for server in row[1]))
    scenario, servers, screen = SCENARIOS[sys.argv[2]]
    server = sys.argv[3]
    for tool in SERVER_TOOLS[server] + ("xdotool", "xwininfo", "xprop", "xwd"):
        if shutil.which(tool) is None:
            print("FAILED: %s is missing (tools/setup-packages --tests installs it)" % tool, file=sys.stderr)
            return 1
    try:
        with Session(sys.argv[1], server, screen, SCENARIO_ENV.get(sys.argv[2]),
                     launch=sys.argv[2] not in STARTS_PROGRAM) as session:
            scenario(session)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    print("passed: %s on %s" % (sys.argv[2], server))
    return 0


if __name__ == "__main__":
    sys.exit(main())
