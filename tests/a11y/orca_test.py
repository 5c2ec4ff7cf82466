#!/usr/bin/python3
"""Goes through the program as a blind user does, with Debian's screen
reader Orca, and checks what Orca speaks at each step.

Usage: orca_test.py PROGRAM

On top of the screen-reader suite's private X server, session bus and
AT-SPI bus (a11y_test.py), the test starts a window manager (openbox, which
gives new windows the keyboard as a desktop does), a speech server of its
own (speech-dispatcher with espeak-ng, its sound going to ALSA's null
device, so that no sound card is needed) and Orca with fresh settings in a
private home, then the program. Orca's debug log, made line-buffered, holds
every "SPEECH OUTPUT" line; the test waits on lines appearing there, never
on fixed delays beyond the spacing keys need.

The walk: start; Down x3 and Right x7 from H to Fe, which Orca reads with
its class, its place (period 4, group 8) and its five values; Space selects
it, and Orca says so, and so again for Space once more; Esc changes nothing, so Right reaches Co with the
panel still on iron; F6 to the Name box, End and Orca's "where am I", which
reads the box's name and value, and Shift+F6 back to Fe; Down and Home to
Rb, then Shift+Tab through the five filled text boxes, each read with its
label and its whole value once; Shift+Tab to Db and the typed search "w",
which must move the focus to W; Ctrl+End to Lr, read as one of the
actinides, Up to Lu, one of the lanthanides, and Up to At in period 6; F10
opens the File menu at Exit, Esc goes back to the menu bar and Esc again to
At; the About window from the menu, read as a dialog with every label, and
Esc closing it; the Thai window through the "Thai" button, and Orca's flat review line
at its first control, the nonmetals swatch, reading the legend's words
once; F6 into its
name box and Shift+F6 to H, Space selecting H, as Orca says in Thai, and
F6 to the box again, for whose "Hydrogen" Orca's log shows it asking for
an English voice; its About window likewise; Exit from its File menu, ending the program with status 0. A step
whose speech is wrong is reported, quoting what Orca said, and the walk
goes on where it still can.

It must run on Debian's own interpreter (see a11y_test.py). Exit status: 0
passed, 1 failed (also when a tool it needs is missing: the message names
it).
"""

import ctypes
import os
import re
import subprocess
import sys
import time

# The shared pieces are imported from the source tree, which the tests
# leave as they found it: no compiled copies beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y_test  # noqa: E402
from a11y_test import IRON, START_TIMEOUT, Failure  # noqa: E402

ORCA = "/usr/bin/orca"
SYNTHESISER = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"
# Orca answers a key only after it has looked at it, and Qt's AT-SPI bridge
# waits a tenth of a second for that answer; keys closer together than about
# half a second then reach the program out of step.
KEY_SPACING = 0.6
# How long a step may take to be spoken. Orca is quick, but the sanitizer
# build answers its questions several times slower, and a new main window
# brings hundreds of objects for Orca to look at.
SPEECH_TIMEOUT = 30.0
EXIT_TIMEOUT = 30.0

FORM1 = "Periodic table of the elements"
FORM2 = "\u0E15\u0E32\u0E23\u0E32\u0E07\u0E18\u0E32\u0E15\u0E38"
FORM3 = "\u0E1C\u0E39\u0E49\u0E08\u0E31\u0E14\u0E17\u0E33"
THAI_EXIT = "\u0E2D\u0E2D\u0E01"
# The access key of Form2's File menu, the Thai letter fo fan: its X keysym
# and the name xdotool knows it by.
THAI_FILE_KEYSYM = 0x0DBF
THAI_FILE_KEY = "Thai_fofan"
# Form2's first control, the Nonmetals swatch.
THAI_FIRST = "\u0E2D\u0E42\u0E25\u0E2B\u0E30"
# The About windows' labels as a sighted user reads them, top to bottom:
# the program's name, the maker, its version and its address, and in the
# English one the author in Thai.
ABOUT_LABELS = ("ZUMO VELLACOR", "By", "Pell Studio-Marrowind", "Version 1.01", "E-mail =>kawin.t@example.com")
# Form2's name box, ชื่อ, and the words that start the selected element's
# description there, เลือกแล้ว.
THAI_NAME = "\u0E0A\u0E37\u0E48\u0E2D"
THAI_SELECTED = "\u0E40\u0E25\u0E37\u0E2D\u0E01\u0E41\u0E25\u0E49\u0E27"
THAI_CREDIT = "\u0E42\u0E14\u0E22 \u0E01\u0E27\u0E34\u0E19 \u0E17\u0E2D\u0E07\u0E14\u0E35"
IRON_VALUES = "Name Iron, Number 26, Weight 55.847, Melts 1535 C, Boils 2750 C"
# The text boxes from the last to the first, as Shift+Tab from Rb meets
# them, with what selecting iron put in them.
BOXES = tuple(zip(("Boils", "Melts", "Weight", "Number", "Name"), reversed(IRON)))

# Runs Orca's own launcher with its debug log opened line by line, so that a
# line can be waited for as soon as Orca writes it, and without the
# launcher's refusal to run beside another Orca of the same user: tests of
# other builds may run at the same time, each with its own buses.
LAUNCHER = r"""
import builtins, runpy, sys
orca, log, prefs = sys.argv[1:4]
plain_open = builtins.open
def open_line_buffered(file, mode="r", *args, **kwargs):
    if file == log:
        return plain_open(file, mode, buffering=1, encoding="utf-8", errors="replace")
    return plain_open(file, mode, *args, **kwargs)
builtins.open = open_line_buffered
launcher = runpy.run_path(orca, run_name="orca_launcher")
launcher["main"].__globals__["otherOrcas"] = lambda: []
launcher["main"].__globals__["setProcessName"] = lambda name: False
sys.argv = [orca, "--user-prefs", prefs, "--debug-file", log]
sys.exit(launcher["main"]())
"""

# The window manager's settings, none taken from the user: one desktop, new
# windows focused, no focus under the pointer.
OPENBOX_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
  <keyboard/>
  <mouse/>
</openbox_config>
"""

# The voice comes after the text as a dict, or as a list of them for a line
# of flat review.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)?\s*(?:\{.*\}|\[.*\])?\s*$")
# What Orca's speech generator logs when it asks for a voice, with the
# language a text's attributes gave, and on the next line what it made.
LANGUAGE_REQUEST = re.compile(r"SPEECH GENERATOR: \S+ voice requested with language='([^']*)'")
GENERATED = re.compile(r"GENERATION TIME: \S+\s+---->\s+(\w+=\[.*\])\s*$")
# Orca's log closes the handling of each accessibility event with this.
EVENT_DONE = "^^^^^ PROCESS OBJECT EVENT"


class OrcaSession(a11y_test.Session):
    """The screen-reader suite's session with a window manager, a speech
    server and Orca started before the program."""

    # A key the test holds down stays one press: no auto-repeat.
    XVFB_OPTIONS = ("-r",)

    def __init__(self, program):
        super().__init__(program)
        self.speech = None
        self.orca = None

    def _start_helpers(self, env):
        # A sanitizer build must not fail on a leak inside a system library,
        # nor count the list of suppressions it used as output.
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"), "suppressions=" + suppressions,
                                                     "print_suppressions=0"]))
        home = os.path.join(self.directory, "home")
        os.mkdir(home)
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        self._start_openbox()
        add_key(THAI_FILE_KEYSYM)
        self._start_speech(env, home)
        self._start_orca(env)

    def _start_openbox(self):
        config = os.path.join(self.directory, "openbox.xml")
        with open(config, "w", encoding="utf-8") as file:
            file.write(OPENBOX_CONFIG)
        openbox = self._spawn(["openbox", "--sm-disable", "--config-file", config])

        def managing():
            if openbox.poll() is not None:
                raise Failure(f"openbox ended at start with status {openbox.returncode}")
            done = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                                  timeout=START_TIMEOUT)
            return b"window id" in done.stdout

        a11y_test.wait_until("openbox to manage the screen", managing, START_TIMEOUT)

    def _start_speech(self, env, home):
        # Speech goes to ALSA's null device: no sound card, no sound server.
        with open(os.path.join(home, ".asoundrc"), "w", encoding="utf-8") as file:
            file.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        config = os.path.join(self.directory, "speechd")
        os.mkdir(config)
        # The synthesiser hands its sound to the server through a pipe that
        # the server reads a byte at a time: at the usual rate that cost the
        # server 20 s of processor time a run, most of the suite's. Every
        # rate is the fastest espeak-ng has (8 s), and what Orca says, which
        # is what the suite checks, is the same at any rate.
        synthesiser = os.path.join(config, "espeak-ng.conf")
        with open(synthesiser, "w", encoding="utf-8") as file:
            file.write("EspeakMinRate 900\nEspeakNormalRate 900\nEspeakMaxRate 900\n")
        with open(os.path.join(config, "speechd.conf"), "w", encoding="utf-8") as file:
            # One synthesiser, found by name, not whichever the modules'
            # folder lists first.
            file.write(f'AudioOutputMethod "alsa"\nLogDir "{self.directory}"\n'
                       f'AddModule "espeak-ng" "sd_espeak-ng" "{synthesiser}"\nDefaultModule espeak-ng\n')
        address = os.path.join(self.directory, "speechd.sock")
        # In the foreground and never ending on its own, so that it lives
        # exactly as long as the test's process group for it.
        server = self._spawn(["speech-dispatcher", "--run-single", "--communication-method", "unix_socket",
                              "--socket-path", address, "--config-dir", config, "--timeout", "0"])

        def listening():
            if server.poll() is not None:
                raise Failure(f"speech-dispatcher ended at start with status {server.returncode}")
            return os.path.exists(address)

        a11y_test.wait_until("speech-dispatcher's socket", listening, START_TIMEOUT)
        env["SPEECHD_ADDRESS"] = "unix_socket:" + address
        # Orca's speech client would start a server of its own, outside the
        # test's process groups, should that one be gone.
        env["SPEECHD_CMD"] = "/bin/false"

    def _start_orca(self, env):
        prefs = os.path.join(self.directory, "orca")
        os.mkdir(prefs)
        self.speech = Speech(os.path.join(self.directory, "orca.log"))
        # Orca speaks English, whatever the machine's language.
        orca_env = dict(env, LANG="C.UTF-8", LC_ALL="C.UTF-8", LANGUAGE="")
        self.orca = self._spawn([sys.executable, "-c", LAUNCHER, ORCA, self.speech.path, prefs], env=orca_env)
        # Orca says that it runs once it listens to the accessibility bus.
        self.speech.wait("Orca to start", lambda said: said, process=self.orca, timeout=START_TIMEOUT, whole=False)

    def logs(self):
        text = super().logs()
        if self.speech is not None:
            try:
                text += "--- what Orca spoke last ---\n" + "\n".join(Speech.utterances_in(self.speech.path)[-80:])
            except OSError:
                pass
        return text


def add_key(keysym):
    """Gives the X server's keyboard a key for keysym on a key that has
    none, as a Thai layout has one for each Thai letter. Without it xdotool
    maps a spare key for each press and unmaps it at once, and a program
    that reads the press after the unmapping reads no letter."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not display:
        raise Failure(f"cannot open the test's display {os.environ['DISPLAY']}")
    try:
        low, high = ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
        count = high.value - low.value + 1
        per_key = ctypes.c_int()
        mapping = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per_key))
        try:
            free = [low.value + i for i in range(count)
                    if not any(mapping[i * per_key.value + k] for k in range(per_key.value))]
        finally:
            x11.XFree(mapping)
        if not free:
            raise Failure("the test's X server has no spare key for a Thai letter")
        x11.XChangeKeyboardMapping(display, free[-1], 1, (ctypes.c_ulong * 1)(keysym), 1)
        x11.XSync(display, 0)
    finally:
        x11.XCloseDisplay(display)


class Speech:
    """Orca's debug log, read as it grows: what Orca speaks, and where the
    handling of each event ends."""

    def __init__(self, path):
        self.path = path
        self.lines = []  # Every complete line so far.
        self._partial = ""
        self._offset = 0

    @staticmethod
    def utterances_in(path):
        with open(path, encoding="utf-8", errors="replace") as log:
            return [m.group(1) for m in map(SPEECH.search, log) if m]

    def _read(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                log.seek(self._offset)
                chunk = log.read()
                self._offset = log.tell()
        except FileNotFoundError:
            return
        text = self._partial + chunk
        *complete, self._partial = text.split("\n")
        self.lines.extend(complete)

    def mark(self):
        """Where the speech of a step begins."""
        self._read()
        return len(self.lines)

    def said(self, since, until=None):
        """The utterances between two marks."""
        return [m.group(1) for m in map(SPEECH.search, self.lines[since:until]) if m]

    def wait(self, what, accept, since=0, process=None, timeout=SPEECH_TIMEOUT, whole=True):
        """Waits until accept takes the utterances since the mark and, when
        whole, until Orca has finished handling the event that spoke the
        last of them, so that a presentation is heard whole; returns the
        utterances up to there. Fails after timeout seconds, quoting what
        Orca said."""
        deadline = time.monotonic() + timeout
        heard = None
        while True:
            self._read()
            if heard is None:
                spoken = [i for i in range(since, len(self.lines)) if SPEECH.search(self.lines[i])]
                for end in spoken:
                    if accept(self.said(since, end + 1)):
                        heard = end
                        break
            if heard is not None and not whole:
                return self.said(since, heard + 1)
            if heard is not None:
                done = next((i for i in range(heard, len(self.lines)) if self.lines[i].startswith(EVENT_DONE)),
                            None)
                if done is not None:
                    return self.said(since, done)
            if process is not None and process.poll() is not None:
                raise Failure(f"{process.args[0]} ended with status {process.returncode} while waiting for {what}")
            if time.monotonic() >= deadline:
                raise Failure(f"gave up waiting for {what} after {timeout:.0f} s; Orca said {self.said(since)}")
            time.sleep(a11y_test.POLL)


def spoken(utterances):
    """Utterances as one text, as a listener hears them in a row."""
    return " ".join(u.strip() for u in utterances)


def in_order(text, parts):
    """Whether text holds the parts one after the other."""
    at = 0
    for part in parts:
        at = text.find(part, at)
        if at < 0:
            return False
        at += len(part)
    return True


class Walk:
    """The user's walk through the program: keys, and what Orca says to
    each. Checks that fail are collected, and the walk goes on."""

    def __init__(self, session, tree):
        self.session = session
        self.speech = session.speech
        self.tree = tree
        self.failures = []
        self._last_key = 0.0

    def check(self, ok, message):
        if not ok:
            self.failures.append(message)
        return ok

    def _xdotool(self, *args):
        wait = self._last_key + KEY_SPACING - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        self.session._xdotool(list(args))
        self._last_key = time.monotonic()

    def key(self, key, what, accept, soft=False, hold=False, whole=True):
        """Presses key and returns what Orca says until accept takes it.
        A soft step that Orca never completes is a failed check, not the
        end of the walk; it returns None. A held key is let go only once
        Orca has spoken: Qt's bridge holds each key until Orca has answered
        for it and never frees one whose widget went meanwhile, as the
        widgets of a window that the key closed do, which a sanitizer build
        reports as a leak. What Orca says to a key of its own, not to an
        event of the program, is heard without waiting for an event's end
        (not whole)."""
        since = self.speech.mark()
        if not hold:
            self._xdotool("key", key)
            return self._hear(what, accept, since, soft, whole)
        self._xdotool("keydown", key)
        try:
            return self._hear(what, accept, since, soft, whole)
        finally:
            self._xdotool("keyup", key)

    def alt_key(self, key, what, accept):
        """Holds Alt while pressing key, as a user does for an access key."""
        since = self.speech.mark()
        self._xdotool("keydown", "alt")
        self._xdotool("key", key)
        try:
            return self._hear(what, accept, since)
        finally:
            self._xdotool("keyup", "alt")

    def _hear(self, what, accept, since, soft=False, whole=True):
        try:
            return self.speech.wait(what, accept, since, process=self.session.process, whole=whole)
        except Failure as failure:
            if not soft:
                raise
            self.failures.append(str(failure))
            return None

    def focus(self, key, name, role="push button", soft=False):
        """Presses key, which moves the focus to the object Orca names."""
        said = f"{name} {role}"
        return self.key(key, f"Orca to say {said!r}", lambda heard: said in spoken(heard), soft)

    def menu_item(self, key, item, alt=False):
        """Presses key, which opens a menu or moves in the menu bar to item."""
        accept = lambda heard: any(u.strip().rstrip(".") == item for u in heard)  # noqa: E731
        what = f"Orca to say the menu item {item!r}"
        return self.alt_key(key, what, accept) if alt else self.key(key, what, accept)


def start(walk):
    """Orca announces the main window and the focused H with its values."""
    heard = walk.speech.wait("Orca to announce the English window and H",
                             lambda said: "Hydrogen (H) push button" in spoken(said), process=walk.session.process)
    text = spoken(heard)
    walk.check(f"{FORM1} frame" in text, f"at start Orca said {heard}, without {FORM1 + ' frame'!r}")
    walk.check("Name Hydrogen, Number 1" in text, f"at start Orca read H as {heard}, without its values")


def arrows_to_iron(walk):
    """Down x3, Right x7 from H; Orca reads Fe with its class and values."""
    for key, name in (("Down", "Lithium (Li)"), ("Down", "Sodium (Na)"), ("Down", "Potassium (K)"),
                      ("Right", "Calcium (Ca)"), ("Right", "Scandium (Sc)"), ("Right", "Titanium (Ti)"),
                      ("Right", "Vanadium (V)"), ("Right", "Chromium (Cr)"), ("Right", "Manganese (Mn)")):
        walk.focus(key, name)
    heard = walk.focus("Right", "Iron (Fe)")
    text = spoken(heard)
    walk.check(IRON_VALUES in text, f"on Fe Orca said {heard}, without {IRON_VALUES!r}")
    # Its class comes first, in the legend's words, as the colour shows it,
    # then its place in the table.
    walk.check(in_order(text, ("Iron (Fe) push button", "Metals", "period 4, group 8", IRON_VALUES)),
               f"on Fe Orca said {heard}, without its class 'Metals' and 'period 4, group 8' before its values")


def select_iron(walk):
    """Space selects Fe: the info panel fills, and Orca says that Fe is
    selected."""
    heard = walk.key("space", "Orca to say that Fe is selected", lambda said: "Selected" in spoken(said), soft=True)
    if heard is not None:
        walk.check(in_order(spoken(heard), ("Selected", "Metals", IRON_VALUES)),
                   f"on selecting Fe Orca said {heard}")
    window = walk.tree.window(FORM1)
    name_box = walk.tree.one(window, "text", "Name")
    a11y_test.wait_until("Space on Fe to fill the Name box", lambda: walk.tree.text(name_box) == "Iron",
                         SPEECH_TIMEOUT)


def select_iron_again(walk):
    """Space on Fe again, which the panel already shows: Orca says once more
    that Fe is selected, so that a repeated press is not met with silence."""
    walk.key("space", "Orca to say again that Fe is selected",
             lambda said: in_order(spoken(said), ("Selected", IRON_VALUES)), soft=True)


def escape_is_harmless(walk):
    """Esc on Fe, the key a user backs out with, changes nothing: the panel
    keeps iron and the focus stays, so Right then reaches Co."""
    since = walk.speech.mark()
    walk._xdotool("key", "Escape")
    walk.focus("Right", "Cobalt (Co)")
    name_box = walk.tree.one(walk.tree.window(FORM1), "text", "Name")
    walk.check(walk.tree.text(name_box) == "Iron",
               f"after Esc the Name box holds {walk.tree.text(name_box)!r}, not 'Iron'")
    text = spoken(walk.speech.said(since))
    walk.check("Chromium" not in text, f"after Esc Orca said {walk.speech.said(since)}")
    walk.focus("Left", "Iron (Fe)")


def regions(walk):
    """F6 on Fe reaches the panel's Name box, read with its value, and
    Shift+F6 goes back to Fe: one key each way."""
    heard = walk.focus("F6", "Name", role="text")
    walk.check("Iron" in spoken(heard), f"F6 into the panel: Orca said {heard}, without 'Iron'")
    where_am_i_at_the_end(walk)
    walk.focus("shift+F6", "Iron (Fe)")


def where_am_i_at_the_end(walk):
    """End puts the caret after the Name box's value; Orca's "where am I"
    (keypad Enter) reads the box's name and its whole value there."""
    walk.key("End", "Orca to hear the selection go", lambda said: said, soft=True)
    heard = walk.key("KP_Enter", "Orca to say where the caret is, with the Name box's value",
                     lambda said: in_order(spoken(said), ("Name text", "Iron")), soft=True, whole=False)
    if heard is not None:
        walk.check(spoken(heard).count("Iron") == 1, f"where am I at the end of the Name box: Orca said {heard}")


def boxes(walk):
    """Down and Home to Rb, then Shift+Tab through the filled boxes: each is
    read with its label and its whole value, once."""
    walk.focus("Down", "Ruthenium (Ru)")
    walk.focus("Home", "Rubidium (Rb)")
    for label, value in BOXES:
        heard = walk.focus("shift+Tab", label, role="text")
        text = spoken(heard)
        # A value read short ("Iro") or twice counts its first characters
        # more than once.
        walk.check(text.count(value) == 1 and text.count(value[:-1]) == 1,
                   f"in the {label} box Orca said {heard}; expected {value!r} read whole, once")
    walk.focus("shift+Tab", "Dubnium (Db)")


def typed_search(walk):
    """Typing "w" on an element button moves the focus to W."""
    walk.focus("w", "Tungsten (W)", soft=True)


def rows_below_the_table(walk):
    """Ctrl+End goes to Lr, read as one of the actinides; Up to Lu, one of
    the lanthanides, and Up again into the table, to At in period 6."""
    for key, name, place in (("ctrl+End", "Lawrencium (Lr)", "Metals, actinides, Name Lawrencium"),
                             ("Up", "Lutetium (Lu)", "Metals, lanthanides, Name Lutetium"),
                             ("Up", "Astatine (At)", "Metalloids, period 6, group 17, Name Astatine")):
        heard = walk.focus(key, name, soft=True)
        if heard is not None:
            walk.check(place in spoken(heard), f"on {name} Orca said {heard}, without {place!r}")


def menus_from_the_keyboard(walk):
    """F10 on At opens the File menu at Exit; Esc goes back to the menu bar,
    at File, and Esc again to At."""
    walk.menu_item("F10", "Exit")
    walk.menu_item("Escape", "File")
    walk.focus("Escape", "Astatine (At)")


def english_file_menu(walk):
    """Alt+F opens Form1's File menu."""
    walk.menu_item("f", "Exit", alt=True)


def thai_file_menu(walk):
    """Alt with the Thai letter fo fan opens Form2's File menu."""
    walk.menu_item(THAI_FILE_KEY, THAI_EXIT, alt=True)


def about(walk, open_menu, title, labels, back):
    """Opens an About window from the menu bar (open_menu reaches the File
    menu, Right the About item, Enter chooses it): Orca reads it as a dialog
    with every label in reading order, then its OK button; Esc closes it and
    Orca is back on the main window."""
    open_menu(walk)
    walk.menu_item("Right", title)
    heard = walk.key("Return", f"Orca to read the {title!r} window and its OK button",
                     lambda said: "OK push button" in spoken(said) and title in spoken(said))
    text = spoken(heard)
    walk.check(in_order(text, (f"{title} dialog",) + labels),
               f"on opening {title!r} Orca said {heard}; expected '{title} dialog' and then {list(labels)}")
    walk.key("Escape", f"Orca to be back on {back!r} after Esc",
             lambda said: in_order(spoken(said), (f"{back} frame", "push button")), hold=True)
    walk.tree.wait_closed(title)


def to_thai(walk):
    """Home and Up to H, Shift+Tab twice to "Thai", Space: Orca announces the
    Thai window and its first control."""
    # The focus is back where it was before About, on At, W or Db: each a
    # few rows below H.
    heard = walk.key("Home", "Orca to read the first element of the row", lambda said: "push button" in spoken(said))
    for _ in range(7):
        if "Hydrogen (H) push button" in spoken(heard):
            break
        heard = walk.key("Up", "Orca to read the element above", lambda said: "push button" in spoken(said))
    walk.focus("shift+Tab", "English")
    walk.focus("shift+Tab", "Thai")
    heard = walk.focus("space", THAI_FIRST)
    walk.check(f"{FORM2} frame" in spoken(heard), f"on the Thai window Orca said {heard}, without {FORM2 + ' frame'!r}")


def flat_review_legend(walk):
    """Orca's flat review line (keypad 8) at the Thai window's first
    control, the nonmetals swatch, reads the legend's words beside it once:
    the swatch has none of its own, its label names it."""
    heard = walk.key("KP_Up", "Orca to read the flat review line of the nonmetals swatch",
                     lambda said: THAI_FIRST in spoken(said), soft=True, whole=False)
    if heard is not None:
        walk.check(spoken(heard).count(THAI_FIRST) == 1,
                   f"on the flat review line of the nonmetals swatch Orca said {heard}; expected "
                   f"{THAI_FIRST!r} once")


def requested_languages(lines):
    """The languages Orca asked a voice for, with what it asked them for,
    from its log lines: "voice requested with language='en'" and, on the
    next line, the text it generated ("currentLineText=[Iron]")."""
    found = []
    for line, following in zip(lines, lines[1:]):
        asked = LANGUAGE_REQUEST.search(line)
        generated = GENERATED.search(following)
        if asked and generated:
            found.append((asked.group(1), generated.group(1)))
    return found


def thai_window_values(walk):
    """On the Thai window: F6 to the ชื่อ (name) box, Shift+F6 to H, Space
    selects it, as Orca says in Thai, and F6 again reaches the box, now
    holding "Hydrogen": Orca asks for an English voice for that line, the
    language of its letters; its voice stays the one its settings name."""
    walk.focus("F6", THAI_NAME, role="text")
    walk.focus("shift+F6", "Hydrogen (H)")
    walk.key("space", "Orca to say in Thai that H is selected", lambda said: THAI_SELECTED in spoken(said),
             soft=True)
    since = walk.speech.mark()
    heard = walk.focus("F6", THAI_NAME, role="text")
    walk.check("Hydrogen" in spoken(heard), f"in the Thai name box Orca said {heard}, without 'Hydrogen'")
    asked = requested_languages(walk.speech.lines[since:])
    walk.check(("en", "currentLineText=[Hydrogen]") in asked,
               f"for the Thai name box's 'Hydrogen' Orca asked for the voices {asked}, not for language 'en'")
    walk.focus("shift+F6", "Hydrogen (H)")


def exit_from_menu(walk):
    """Exit from the Thai File menu ends the program with status 0."""
    thai_file_menu(walk)
    # Return is let go only once the program has ended on its press, for
    # the reason Walk.key holds keys.
    walk._xdotool("keydown", "Return")
    try:
        status = walk.session.process.wait(timeout=EXIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program still runs {EXIT_TIMEOUT:.0f} s after Exit was chosen")
    finally:
        walk._xdotool("keyup", "Return")
    walk.check(status == 0, f"the program exited with status {status}, not 0")


def run(program):
    failures = []
    walk = None
    with OrcaSession(program) as session:
        try:
            walk = Walk(session, a11y_test.Tree(session.process.pid))
            start(walk)
            arrows_to_iron(walk)
            select_iron(walk)
            select_iron_again(walk)
            escape_is_harmless(walk)
            regions(walk)
            boxes(walk)
            typed_search(walk)
            rows_below_the_table(walk)
            menus_from_the_keyboard(walk)
            about(walk, english_file_menu, "About", ABOUT_LABELS + (THAI_CREDIT,), FORM1)
            to_thai(walk)
            flat_review_legend(walk)
            thai_window_values(walk)
            about(walk, thai_file_menu, FORM3, ABOUT_LABELS, FORM2)
            exit_from_menu(walk)
        except Failure as failure:
            failures.append(str(failure))
        if walk is not None:
            failures = walk.failures + failures
        logs = session.logs()
    return a11y_test.report("orca", failures, logs)


def missing_tools():
    missing = a11y_test.missing_tools((("Xvfb", "xvfb"), ("dbus-daemon", "dbus-daemon"), ("xdotool", "xdotool"),
                                       ("xprop", "x11-utils"), ("openbox", "openbox"),
                                       ("speech-dispatcher", "speech-dispatcher")))
    for path, package in ((ORCA, "orca"), (SYNTHESISER, "speech-dispatcher-espeak-ng")):
        if not os.access(path, os.X_OK):
            missing.append(f"{path} (Debian package {package})")
    return missing


def main(argv):
    return a11y_test.entry(argv, __doc__, run, missing_tools)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
