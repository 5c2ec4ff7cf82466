#!/usr/bin/env python3
"""Drives the built program from outside, as a user would, and checks what
the screen shows.

The program runs under an X server of its own (Xvfb, no window manager, so
every window is exactly its own size and nothing decorates or moves it). Input
comes from xdotool as real pointer and key events; windows are found and
measured with xdotool and xwininfo, titles read with xprop, and pixels read
from `xwd -root` screenshots, which this script decodes itself.

Usage: e2e_test.py PROGRAM SCENARIO, where SCENARIO is
  tour      start, select an element, open About twice, switch to Thai and
            leave with the Exit button;
  keyboard  leave with Alt+F, X: the File menu's access key and Exit's.

The height of the menu bar depends on the menu font, so it is measured: the
window's height less the client height of the description, cross-checked with
the first pixel row of the client area (Form1's top band, #9FCFFF at its left
end, or the window colour #00C0C0 on Form2).
"""

import codecs
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unicodedata

SCREEN = (1024, 768)
WINDOW_COLOUR = (0x00, 0xC0, 0xC0)
BAND_LEFT_COLOUR = (0x9F, 0xCF, 0xFF)
PANEL_BOX_COLOUR = (0xC0, 0xFF, 0xFF)

# Client-area pixels of the controls the test uses (twips / 15).
FORM1_CLIENT = (792, 573)
FORM2_CLIENT = (792, 564)
ABOUT_CLIENT = (474, 225)
FORM1_FE = (336, 256, 33, 33)
FORM1_THAI = (8, 40, 73, 25)
FORM1_TXT1 = (168, 88, 97, 25)
FORM1_EMPTY = (300, 540)
FORM2_EXIT = (600, 520, 121, 25)

# Every wait is bounded; a sanitizer build starts slowly.
PATIENCE = 30.0


class Failure(Exception):
    pass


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
    """Xvfb on a free display, the program on it, and cleanup of both."""

    def __init__(self, program):
        self.program = program
        self.xvfb = None
        self.app = None
        self.tmp = tempfile.mkdtemp(prefix="zv-e2e-")

    def __enter__(self):
        self.start_xvfb()
        env = dict(os.environ)
        env.update(DISPLAY=":%d" % self.display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.tmp)
        env.pop("WAYLAND_DISPLAY", None)
        # A sanitizer build must not fail on a leak inside a system library.
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"), "suppressions=" + suppressions]))
        self.env = env
        self.app = subprocess.Popen([self.program], env=env, stdout=subprocess.DEVNULL,
                                    stderr=open(os.path.join(self.tmp, "program.log"), "wb"))
        return self

    def __exit__(self, *exc):
        for proc in (self.app, self.xvfb):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(5)
        if exc[0] is not None:
            log = os.path.join(self.tmp, "program.log")
            if os.path.exists(log):
                sys.stderr.write("--- program output\n" + open(log, errors="replace").read())
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def start_xvfb(self):
        for display in range(90, 141):
            if os.path.exists("/tmp/.X11-unix/X%d" % display) or os.path.exists("/tmp/.X%d-lock" % display):
                continue
            xvfb = subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            socket = "/tmp/.X11-unix/X%d" % display
            deadline = time.monotonic() + 10
            while xvfb.poll() is None and not os.path.exists(socket) and time.monotonic() < deadline:
                time.sleep(0.05)
            if xvfb.poll() is None and os.path.exists(socket):
                self.xvfb, self.display = xvfb, display
                return
            # Another server took the display first, or this one failed.
            if xvfb.poll() is None:
                xvfb.kill()
            xvfb.wait()
        raise Failure("no free X display between :90 and :140")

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

    def title(self, wid):
        """The title as shown: xprop's text, with its octal escapes decoded
        (it writes them in a locale without UTF-8), less the characters
        that show nothing."""
        out = run(["xprop", "-id", str(wid), "_NET_WM_NAME"], self.env).stdout.decode("latin-1")
        quoted = out.partition("=")[2].strip()
        expect(quoted.startswith('"') and quoted.endswith('"'), "window %d has no title: %r" % (wid, out))
        text = codecs.escape_decode(quoted[1:-1].encode("latin-1"))[0].decode("utf-8")
        return "".join(c for c in text if unicodedata.category(c) != "Cf")

    def screen(self):
        return Screen(self.env)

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
        if int(window.get("WINDOW", "0")) != wid:
            raise Failure("the point %d,%d is not on window %d but on %s" % (x, y, wid, window.get("WINDOW")))
        run(["xdotool", "click", "1"], self.env)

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
    return wid, geometry, menu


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


def tour(session):
    # Start: one window, 792 x 573 below its menu bar.
    form1, geometry, menu = main_window(session, FORM1_CLIENT)
    expect(len(session.windows()) == 1, "more than one window at start")
    expect(session.title(form1) == "", "Form1's title shows %r" % session.title(form1))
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
    strip_top, strip_height = geometry[1] + 3, menu - 6
    screen = session.screen()
    background = screen.pixel(geometry[0] + geometry[2] - 3, geometry[1] + menu // 2)
    ink = [x for x in range(geometry[2] // 2)
           if any(sum(abs(a - b) for a, b in zip(screen.pixel(geometry[0] + x, strip_top + r), background)) > 150
                  for r in range(strip_height))]
    words = []
    for x in ink:
        if words and x - words[-1][1] <= 4:
            words[-1][1] = x
        else:
            words.append([x, x])
    expect(len(words) >= 2, "cannot find the menu captions in the menu bar: %s" % words)
    about_item = (geometry[0] + (words[1][0] + words[1][1]) // 2, geometry[1] + menu // 2)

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


SCENARIOS = {"tour": tour, "keyboard": keyboard}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in SCENARIOS:
        sys.exit("usage: e2e_test.py PROGRAM %s" % "|".join(SCENARIOS))
    for tool in ("Xvfb", "xdotool", "xwininfo", "xprop", "xwd"):
        if shutil.which(tool) is None:
            sys.exit("%s is missing (tools/setup-packages --tests installs it)" % tool)
    try:
        with Session(sys.argv[1]) as session:
            SCENARIOS[sys.argv[2]](session)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    print("passed: %s" % sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
