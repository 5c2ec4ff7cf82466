#!/usr/bin/python3
"""Drives the program the way a screen reader does: through AT-SPI, from
outside the process.

Usage: a11y_test.py PROGRAM

The test brings up everything it talks to itself: a private X server
(Xvfb), a private D-Bus session bus, the AT-SPI bus launcher (whose bus
starts the registry daemon on demand) and the program with Qt's AT-SPI
bridge forced on. It then reads the accessibility tree of the English and
the Thai main window, moves the focus across the element grid with real
arrow keys (xdotool), reads the element buttons' descriptions, presses
buttons and menu items through their accessible actions, reads the text
boxes back through the Text interface with the language their text
attributes give, checks that every object answers its window's language
as its locale and that each legend label is the label of its swatch, and
ends the program with its Exit button. Everything it started is ended
again, also when a check fails or the test is interrupted.

It must run on Debian's own interpreter, because the GObject bindings
(python3-gi) and the AT-SPI typelib (gir1.2-atspi-2.0) are Debian packages
that no other Python sees. Exit status: 0 passed, 1 failed (also when a
required tool is not installed: the message names it).
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import warnings
from dataclasses import dataclass

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# Bounds for the waits. They are generous so that the AddressSanitizer
# build, which starts several times slower, passes as well; a healthy run
# spends well under a second in most of them.
START_TIMEOUT = 20.0
STEP_TIMEOUT = 10.0
EXIT_TIMEOUT = 20.0
POLL = 0.05
# Loaded here, before any thread exists, so that a freshly forked child
# only calls into it.
_LIBC = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


class Failure(Exception):
    """A check failed; the message says which and what was seen."""


# What clicking iron fills in: name, number, weight, melting and boiling
# point, the same in both languages.
IRON = ("Iron", "26", "55.847", "1535 C", "2750 C")
TITLE = "Periodic Teble Of The  Elements "
GLOBE = "A globe showing North and Central America"
# The labels both About windows share, top to bottom.
ABOUT_TEXT = "ZUMO VELLACOR. By. Pell Studio-Marrowind. Version 1.01. E-mail =>kawin.t@example.com"

# Objects both main windows show alike, as (role, accessible name).
COMMON = [
    ("push button", "Hydrogen (H)"),
    ("push button", "Iron (Fe)"),
    ("push button", "Titanium (Ti)"),
    ("push button", "Thallium (Tl)"),
    ("push button", "Lawrencium (Lr)"),
    ("push button", "Thai"),
    ("push button", "English"),
    ("push button", "Exit"),
    ("label", TITLE),
    ("label", "Version"),
]


@dataclass(frozen=True)
class Language:
    """One main window and the About window that its menu opens."""

    window: str
    # The language every object of the main window and of its About window
    # answers as its locale, so that a screen reader can choose a voice.
    locale: str
    boxes: tuple  # The text boxes txt1 to txt5, by their accessible names.
    swatches: tuple
    labels: tuple  # The captions painted beside the text boxes.
    file_menu: str
    exit_item: str
    about_item: str
    about_window: str
    about_role: str
    # The About window's description: its labels in reading order, which a
    # screen reader reads when it opens.
    about_text: str
    switch: str  # The button that leads to the next language, or "".
    # Element buttons by accessible name, with the accessible description
    # that reads their class in the legend's words and their element's
    # values under the window's field labels; hydrogen's colour has no
    # legend entry.
    described: tuple


LANGUAGES = [
    Language(
        window="Periodic table of the elements",
        locale="en",
        boxes=("Name", "Number", "Weight", "Melts", "Boils"),
        swatches=("Metals", "Metalloids", "Nonmetals"),
        labels=("Name :", "Number :", "Weight", "Melts", "Boils"),
        file_menu="File",
        exit_item="Exit",
        about_item="About",
        about_window="About",
        about_role="dialog",
        about_text=ABOUT_TEXT + ". \u0E42\u0E14\u0E22 \u0E01\u0E27\u0E34\u0E19 \u0E17\u0E2D\u0E07\u0E14\u0E35",
        switch="Thai",
        described=(
            ("Iron (Fe)",
             "Metals, period 4, group 8, Name Iron, Number 26, Weight 55.847, Melts 1535 C, Boils 2750 C"),
            ("Hydrogen (H)",
             "period 1, group 1, Name Hydrogen, Number 1, Weight 1.0079, Melts -259.14C, Boils -252.87c"),
            ("Thallium (Tl)",
             "Metals, period 6, group 13, Name Thallium, Number 81, Weight 204.37, Melts 303.5 C, Boils 1457.10 C"),
        ),
    ),
    Language(
        window="ตารางธาตุ",
        locale="th",
        boxes=("ชื่อ", "เลข", "นำหนัก", "จุดหลอมเหลว", "จุดเดือด"),
        swatches=("โลหะ", "กึ่งโลหะ", "อโลหะ"),
        labels=("ชื่อ", "เลข", "นำหนัก", "จุดหลอมเหลว", "จุดเดือด"),
        file_menu="ไฟล์",
        exit_item="ออก",
        about_item="ผู้จัดทำ",
        about_window="ผู้จัดทำ",
        # A sizable window, yet a dialog to a screen reader as the English one.
        about_role="dialog",
        about_text=ABOUT_TEXT,
        switch="",
        described=(
            ("Iron (Fe)", "โลหะ, คาบ 4, หมู่ 8, ชื่อ Iron, เลข 26, นำหนัก 55.847, จุดหลอมเหลว 1535 C, จุดเดือด 2750 C"),
            ("Lawrencium (Lr)",
             "โลหะ, แอกทิไนด์, ชื่อ Lawrencium, เลข 103, นำหนัก (260), จุดหลอมเหลว N/A C, จุดเดือด N/A C"),
        ),
    ),
]


def expected_objects(language):
    """The (role, name) pairs that must be in the language's main window."""
    rows = list(COMMON)
    rows += [("text", name) for name in language.boxes]
    rows += [("label", name) for name in language.swatches]
    rows += [("label", name) for name in language.labels]
    rows += [("menu item", name) for name in (language.file_menu, language.exit_item, language.about_item)]
    return rows


def missing_tools(programs=(("Xvfb", "xvfb"), ("dbus-daemon", "dbus-daemon"), ("xdotool", "xdotool"))):
    """The tools, of programs as (command, Debian package) and of the AT-SPI
    pieces, that are not installed."""
    missing = [f"{tool} (Debian package {package})" for tool, package in programs
               if shutil.which(tool) is None]
    if not os.access(LAUNCHER, os.X_OK):
        missing.append(f"{LAUNCHER} (Debian package at-spi2-core)")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi  # noqa: F401
    except (ImportError, ValueError):
        missing.append(f"the AT-SPI GObject bindings for {sys.executable} "
                       "(Debian packages python3-gi and gir1.2-atspi-2.0)")
    return missing


def wait_until(what, probe, timeout=STEP_TIMEOUT, accept=bool):
    """Calls probe until accept takes what it returns and returns that, or
    fails after timeout seconds, saying what it waited for and what it last
    saw. AT-SPI errors count as "not yet": the tree changes under us while
    windows open and close."""
    from gi.repository import GLib

    deadline = time.monotonic() + timeout
    last = None
    while True:
        # Let libatspi take in the events that keep its cache current, a
        # bounded number of them so that a flood cannot stall the wait.
        context = GLib.MainContext.default()
        for _ in range(1000):
            if not context.pending():
                break
            context.iteration(False)
        try:
            result = probe()
            if accept(result):
                return result
            last = result
        except GLib.Error as error:
            last = error.message
        if time.monotonic() >= deadline:
            raise Failure(f"gave up waiting for {what} after {timeout:.0f} s (last seen: {last!r})")
        time.sleep(POLL)


def write_session_bus_config(directory):
    """A session bus configuration, written into directory, that listens
    there, lets everything through and has no service directories, so that
    nothing is started on demand; returns the file's path."""
    config = os.path.join(directory, "session.conf")
    with open(config, "w", encoding="utf-8") as file:
        file.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={directory}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
    return config


class Session:
    """The private X server, session bus, AT-SPI bus and the program, ended
    in reverse order however the test ends. A subclass may bring up another
    display server in _start_display and name Qt's platform for it."""

    PLATFORM = "xcb"
    # Whether the program's windows can take the keyboard: on X the test
    # activates them and types with xdotool.
    KEYBOARD = True
    # Further options of the X server.
    XVFB_OPTIONS = ()

    def __init__(self, program):
        self.program = program
        self.directory = tempfile.mkdtemp(prefix="zv-a11y-")
        self.groups = []  # Helper process groups, in start order.
        self.process = None
        self.log_path = os.path.join(self.directory, "program.log")
        self.error_path = os.path.join(self.directory, "program-errors.log")
        self.helper_log_path = os.path.join(self.directory, "helpers.log")

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _spawn(self, argv, **kwargs):
        # Each helper leads a process group of its own, so that whatever it
        # starts in turn (the launcher's bus, the registry daemon that bus
        # activates) is ended with it.
        with open(self.helper_log_path, "ab") as log:
            process = subprocess.Popen(argv, start_new_session=True, stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT, preexec_fn=_die_with_parent, **kwargs)
        self.groups.append(process)
        return process

    def _read_line(self, what, fd, process):
        """The first line that a helper writes to fd, within START_TIMEOUT."""
        deadline = time.monotonic() + START_TIMEOUT
        data = b""
        while b"\n" not in data:
            left = deadline - time.monotonic()
            if left <= 0 or process.poll() is not None:
                raise Failure(f"{what} did not start (exit status {process.poll()})")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 256)
                if not chunk:
                    raise Failure(f"{what} closed its pipe without an answer")
                data += chunk
        return data.split(b"\n", 1)[0].decode().strip()

    def _start_display(self, env):
        # Xvfb picks a free display itself and writes its number once it
        # accepts connections, so parallel tests never collide. Without
        # -noreset it would reset whenever its last client leaves (the bus
        # launcher and libatspi each connect for a moment), wiping the root
        # window's AT-SPI bus address and writing its number to the pipe
        # again, which kills it once the pipe is closed.
        reader, writer = os.pipe()
        try:
            xvfb = self._spawn(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1280x1024x24",
                                "-nolisten", "tcp", "-noreset", *self.XVFB_OPTIONS], pass_fds=(writer,))
            os.close(writer)
            writer = -1
            env["DISPLAY"] = ":" + self._read_line("Xvfb", reader, xvfb)
        finally:
            os.close(reader)
            if writer >= 0:
                os.close(writer)

    def _start(self):
        # The test's own environment is changed, not a copy: libatspi in
        # this process must find the same display and buses as the program.
        env = os.environ
        runtime_dir = os.path.join(self.directory, "run")
        os.mkdir(runtime_dir, 0o700)
        env["XDG_RUNTIME_DIR"] = runtime_dir
        # Nothing the helpers or the program read or write may reach the
        # user's own settings, desktop session or bus.
        env["GSETTINGS_BACKEND"] = "memory"
        for name in ("AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_PID", "SESSION_MANAGER", "WAYLAND_DISPLAY"):
            env.pop(name, None)

        self._start_display(env)

        # Nothing is started on demand behind the test's back, so the
        # launcher below is the only one and it dies with the test.
        config = write_session_bus_config(self.directory)
        reader, writer = os.pipe()
        try:
            bus = self._spawn(["dbus-daemon", f"--config-file={config}", "--nofork",
                               f"--print-address={writer}"], pass_fds=(writer,))
            os.close(writer)
            writer = -1
            env["DBUS_SESSION_BUS_ADDRESS"] = self._read_line("the session bus", reader, bus)
        finally:
            os.close(reader)
            if writer >= 0:
                os.close(writer)

        # The launcher starts the accessibility bus at once and names it on
        # the session bus as org.a11y.Bus. The program is started only once
        # that name is there, or Qt would find no accessibility bus.
        launcher = self._spawn([LAUNCHER, "--launch-immediately"])
        from gi.repository import Gio, GLib
        connection = Gio.DBusConnection.new_for_address_sync(
            env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

        def a11y_bus_address():
            if launcher.poll() is not None:
                raise Failure(f"the AT-SPI bus launcher exited with status {launcher.returncode}")
            owned = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                         "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)),
                                         GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 2000, None).unpack()[0]
            if not owned:
                return None
            return connection.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                        GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 2000, None).unpack()[0]

        wait_until("the AT-SPI bus", a11y_bus_address, START_TIMEOUT)
        connection.close_sync(None)
        self._start_helpers(env)

        # Qt's bridge only registers when a screen reader is running, unless
        # told to always do so.
        program_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM=self.PLATFORM)
        with open(self.log_path, "wb") as log, open(self.error_path, "wb") as errors:
            self.process = subprocess.Popen([self.program], env=program_env, start_new_session=True,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=errors,
                                            preexec_fn=_die_with_parent)

    def _start_helpers(self, env):
        """Starts what a subclass needs running before the program, once
        the display and the buses are up; env is the test's environment."""

    def activate(self):
        """Gives the program's one shown window the X keyboard focus, as a
        window manager does when the user picks it; without it the window
        is not active and none of its controls has the focus."""
        found = self._xdotool(["search", "--onlyvisible", "--pid", str(self.process.pid)]).split()
        if len(found) != 1:
            raise Failure(f"expected one shown window of the program, found {len(found)}")
        self._xdotool(["windowfocus", "--sync", found[0].decode()])

    def keys(self, keys):
        """Real key presses and releases, into the window with the focus."""
        self._xdotool(["key", "--delay", "20"] + keys)

    @staticmethod
    def _xdotool(args):
        done = subprocess.run(["xdotool"] + args, capture_output=True, timeout=STEP_TIMEOUT)
        if done.returncode != 0:
            raise Failure(f"xdotool {args[0]} failed: {done.stderr.decode(errors='replace').strip()}")
        return done.stdout

    def logs(self):
        """What the helpers and the program printed, for a failure report."""
        text = ""
        for title, path in (("helpers", self.helper_log_path), ("program", self.log_path),
                            ("program's errors", self.error_path)):
            try:
                with open(path, encoding="utf-8", errors="replace") as log:
                    text += f"--- {title} ---\n{log.read()[-6000:]}"
            except OSError:
                pass
        return text

    def __exit__(self, *exc):
        if self.process is not None and self.process.poll() is None:
            _end_group(self.process, signal.SIGKILL)
        for process in reversed(self.groups):
            _end_group(process, signal.SIGTERM)
        shutil.rmtree(self.directory, ignore_errors=True)
        return False


def _die_with_parent():
    """Runs in each child before it starts: should the test itself be
    killed outright (a ctest time-out), the kernel ends the child too, so
    no X server or bus outlives the test."""
    _LIBC.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def _end_group(process, first_signal):
    """Ends a process group that the test started, by the id of its leader,
    and reaps the leader. A group that ignores SIGTERM gets SIGKILL."""
    for sig in (first_signal, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=5)
            break
        except subprocess.TimeoutExpired:
            continue
    # Members other than the leader (the registry daemon) may outlive it
    # by a moment; they are ended too.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class Tree:
    """Reading and acting on the program's accessibility tree."""

    def __init__(self, pid):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi

        self.Atspi = Atspi
        Atspi.init()
        # Calls into the AddressSanitizer build can take a while.
        Atspi.set_timeout(5000, 20000)
        self.pid = pid

    def application(self):
        desktop = self.Atspi.get_desktop(0)
        desktop.clear_cache()
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.pid:
                return app
        return None

    def windows(self):
        """The program's shown top-level windows by accessible name."""
        app = self.application()
        if app is None:
            return {}
        app.clear_cache()
        shown = {}
        for i in range(app.get_child_count()):
            window = app.get_child_at_index(i)
            if window is not None and window.get_state_set().contains(self.Atspi.StateType.SHOWING):
                shown[window.get_name()] = window
        return shown

    def window(self, name, timeout=START_TIMEOUT):
        return wait_until(f"the window {name!r}", lambda: self.windows().get(name), timeout)

    def wait_closed(self, name):
        wait_until(f"the window {name!r} to close", lambda: name not in self.windows())

    @staticmethod
    def objects(root):
        """Every object under root, depth first."""
        stack = [root]
        while stack:
            node = stack.pop()
            yield node
            for i in reversed(range(node.get_child_count())):
                child = node.get_child_at_index(i)
                if child is not None:
                    stack.append(child)

    def find(self, root, role, name):
        """The objects under root with that role name and accessible name."""
        return [o for o in self.objects(root) if o.get_name() == name and o.get_role_name() == role]

    def one(self, root, role, name):
        found = self.find(root, role, name)
        if len(found) != 1:
            raise Failure(f"expected one {role} named {name!r}, found {len(found)}")
        return found[0]

    def press(self, target):
        """Invokes the object's "Press" action, as a screen reader does."""
        Action = self.Atspi.Action
        with warnings.catch_warnings():
            # The replacement, get_name, is not reachable through the
            # bindings: Accessible.get_name hides it.
            warnings.simplefilter("ignore", DeprecationWarning)
            names = [Action.get_action_name(target, i) for i in range(Action.get_n_actions(target))]
        if "Press" not in names:
            raise Failure(f"{target.get_name()!r} offers no Press action, only {names}")
        if not Action.do_action(target, names.index("Press")):
            raise Failure(f"the Press action of {target.get_name()!r} failed")

    def focus(self, target):
        """Gives the object the keyboard focus, as a screen reader's "move
        focus here" does, and waits until it reports it."""
        if not self.Atspi.Component.grab_focus(target):
            raise Failure(f"{target.get_name()!r} refused the focus")
        wait_until(f"{target.get_name()!r} to take the focus", lambda: self.focused(target))

    def focused(self, target):
        return target.get_state_set().contains(self.Atspi.StateType.FOCUSED)

    def text(self, target):
        """The whole text of a text box, through the Text interface."""
        if "Text" not in target.get_interfaces():
            raise Failure(f"{target.get_name()!r} has no Text interface")
        Text = self.Atspi.Text
        return Text.get_text(target, 0, Text.get_character_count(target))


def related(obj, relation_type):
    """The objects obj has the AT-SPI relation relation_type to."""
    return [relation.get_target(i) for relation in obj.get_relation_set()
            if relation.get_relation_type() == relation_type for i in range(relation.get_n_targets())]


def check_swatches(tree, window, language, failures):
    """Each legend label is the label of one swatch, a push button without
    words of its own, which is labelled by it: a screen reader names the
    swatch by the label, and one that reads the window line by line hears
    the words once."""
    RelationType = tree.Atspi.RelationType
    for words in language.swatches:
        label = tree.one(window, "label", words)
        swatches = related(label, RelationType.LABEL_FOR)
        seen = [(s.get_role_name(), s.get_name(), s.get_description()) for s in swatches]
        if seen != [("push button", "", "")]:
            failures.append(f"the legend label {words!r} on {language.window!r} is the label of {seen}, "
                            f"not of one swatch without a name or description")
            continue
        labels = [(o.get_role_name(), o.get_name()) for o in related(swatches[0], RelationType.LABELLED_BY)]
        if labels != [("label", words)]:
            failures.append(f"the swatch of {words!r} on {language.window!r} is labelled by {labels}")


def check_locales(tree, window, language, failures):
    """Every object of a window, down to the menu items, answers the
    window's language as its locale."""
    wrong = {}
    for o in tree.objects(window):
        locale = o.get_object_locale()
        if locale != language.locale:
            wrong[(o.get_role_name(), o.get_name())] = locale
    if wrong:
        shown = ", ".join(f"{role} {name!r}: {locale!r}" for (role, name), locale in list(wrong.items())[:5])
        failures.append(f"{len(wrong)} objects of {window.get_name()!r} do not answer the locale "
                        f"{language.locale!r}: {shown}")


# Texts a text box may hold, with the language its text attributes give
# them: the language of the letters, none for a number or for letters of
# both scripts, whichever window the box is in.
TEXT_LANGUAGES = (
    ("Iron", "en"),
    ("1535 C", "en"),
    ("55.847", None),
    ("เหล็ก", "th"),  # เหล็ก, iron
    ("เหล็ก Fe", None),
)


def check_text_languages(tree, box, failures):
    """The box's text carries its language in its one attribute run, for
    each text of TEXT_LANGUAGES put into it as a screen reader edits text;
    the box holds its first text again afterwards."""
    Text, EditableText = tree.Atspi.Text, tree.Atspi.EditableText
    before = tree.text(box)
    for text, language in TEXT_LANGUAGES:
        if not EditableText.set_text_contents(box, text):
            raise Failure(f"the box {box.get_name()!r} refused the text {text!r}")
        wait_until(f"the box {box.get_name()!r} to hold {text!r}", lambda: tree.text(box), accept=text.__eq__)
        # The bindings give a run as (attributes, start, end).
        attributes, start, end = Text.get_attribute_run(box, 0, False)
        if (attributes.get("language"), start, end) != (language, 0, len(text)):
            failures.append(f"in the box {box.get_name()!r} the text {text!r} has the attribute run "
                            f"{attributes} from {start} to {end}, not language {language!r} over the whole text")
    EditableText.set_text_contents(box, before)
    wait_until(f"the box {box.get_name()!r} to hold {before!r} again", lambda: tree.text(box), accept=before.__eq__)


def exit_with_button(session, tree, window, failures):
    """Presses the window's Exit button, which ends the program: it must then
    leave on its own with status 0."""
    tree.press(tree.one(window, "push button", "Exit"))
    try:
        status = session.process.wait(timeout=EXIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program still runs {EXIT_TIMEOUT:.0f} s after Exit was pressed")
    if status != 0:
        failures.append(f"the program exited with status {status}, not 0")


def check_main_window(session, tree, language, failures):
    """Checks one main window end to end and leaves it for the next."""
    window = tree.window(language.window)
    # A screen reader announces a window by its role: a plain filler is
    # not recognised as the application's window.
    if window.get_role_name() != "frame":
        failures.append(f"the window {language.window!r} has the role {window.get_role_name()!r}, "
                        f"not 'frame'")

    seen = {(o.get_role_name(), o.get_name()) for o in tree.objects(window)}
    for role, name in expected_objects(language):
        if (role, name) not in seen:
            failures.append(f"{language.window!r} shows no {role} named {name!r}")

    boxes = [tree.one(window, "text", name) for name in language.boxes]
    before = tuple(tree.text(box) for box in boxes)
    if before != ("",) * 5:
        failures.append(f"the text boxes of {language.window!r} are not empty when it opens: {before}")

    # From H, a keyboard user reaches Fe with three presses of Down and
    # seven of Right.
    if session.KEYBOARD:
        session.activate()
        tree.focus(tree.one(window, "push button", "Hydrogen (H)"))
        session.keys(["Down"] * 3 + ["Right"] * 7)
        iron = tree.one(window, "push button", "Iron (Fe)")
        wait_until(f"the arrow keys to bring the focus to Fe on {language.window!r}", lambda: tree.focused(iron))

    # Each element button describes its element, readable while the focus
    # rests on it and without selecting it.
    for name, description in language.described:
        button = tree.one(window, "push button", name)
        if session.KEYBOARD:
            tree.focus(button)
        seen = button.get_description()
        if seen != description:
            failures.append(f"{name!r} on {language.window!r} has the description {seen!r}, not {description!r}")
        if session.KEYBOARD and not tree.focused(button):
            failures.append(f"{name!r} on {language.window!r} lost the focus while its description was read")
    check_swatches(tree, window, language, failures)
    after = tuple(tree.text(box) for box in boxes)
    if after != ("",) * 5:
        failures.append(f"reading the descriptions on {language.window!r} filled its text boxes: {after}")
    tree.press(tree.one(window, "push button", "Iron (Fe)"))
    wait_until(f"the text boxes of {language.window!r} to read {IRON}",
               lambda: tuple(tree.text(box) for box in boxes), accept=lambda values: values == IRON)
    check_locales(tree, window, language, failures)
    check_text_languages(tree, boxes[0], failures)

    # The About window opens from the menu and shows the globe with its
    # description; its OK button closes it again.
    tree.press(tree.one(window, "menu item", language.about_item))
    about = tree.window(language.about_window, STEP_TIMEOUT)
    if about.get_role_name() != language.about_role:
        failures.append(f"the window {language.about_window!r} has the role {about.get_role_name()!r}, "
                        f"not {language.about_role!r}")
    pictures = [o for o in tree.objects(about) if o.get_role_name() == "image"]
    descriptions = [p.get_description() for p in pictures]
    if descriptions != [GLOBE]:
        failures.append(f"the pictures of {language.about_window!r} have the descriptions {descriptions}, "
                        f"not [{GLOBE!r}]")
    for caption in ("ZUMO VELLACOR", "Version 1.01"):
        if not tree.find(about, "label", caption):
            failures.append(f"{language.about_window!r} shows no label {caption!r}")
    if about.get_description() != language.about_text:
        failures.append(f"{language.about_window!r} has the description {about.get_description()!r}, "
                        f"not {language.about_text!r}")
    check_locales(tree, about, language, failures)
    tree.press(tree.one(about, "push button", "OK"))
    tree.wait_closed(language.about_window)

    if language.switch:
        tree.press(tree.one(window, "push button", language.switch))
        tree.wait_closed(language.window)
    return window


def run(program):
    failures = []
    with Session(program) as session:
        try:
            tree = Tree(session.process.pid)
            window = None
            for language in LANGUAGES:
                window = check_main_window(session, tree, language, failures)
            exit_with_button(session, tree, window, failures)
        except Failure as failure:
            failures.append(str(failure))
        logs = session.logs()
    return report("a11y", failures, logs)


def report(suite, failures, logs, limit=None):
    """Prints the failures (the first `limit` of them) and the logs, or that
    every check passed; returns the exit status."""
    if failures:
        shown = failures if limit is None else failures[:limit]
        for failure in shown:
            print(f"FAIL: {failure}")
        if len(failures) > len(shown):
            print(f"... and {len(failures) - len(shown)} more failures")
        print(logs)
        return 1
    print(f"{suite}: all checks passed")
    return 0


def _interrupted(signum, _frame):
    # Turns a termination request into an exception, so that the sessions'
    # clean-up runs.
    raise KeyboardInterrupt(f"signal {signum}")


def entry(argv, usage, run, missing=missing_tools):
    """A suite's main: PROGRAM is its one argument, SIGTERM still cleans up,
    and a missing tool fails the suite naming what to install (a machine
    without it would otherwise pass with no check at all)."""
    signal.signal(signal.SIGTERM, _interrupted)
    if len(argv) != 2:
        print(usage)
        return 2
    absent = missing()
    if absent:
        print("FAIL: missing " + "; ".join(absent))
        return 1
    return run(os.path.abspath(argv[1]))


def main(argv):
    return entry(argv, __doc__, run)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
