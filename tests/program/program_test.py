#!/usr/bin/env python3
"""Starts the built program the way an unlucky or careless user would: with
no display, a display that does not exist or a platform that does not exist,
with command-line arguments, with fonts missing, and ends it with signals.
Each row gives what the program must print and the status it must end with;
afterwards no process of it may be left, nor a core file.

Usage: program_test.py PROGRAM VERSION_TEXT GROUP, where GROUP is one of
  display    no display, one that cannot be opened, one that accepts the
             connection and never answers or answers in another protocol
             (a peer of the test's own, or the session bus for Wayland),
             and X screens of 8 and 16 bits a pixel;
  arguments  --help, --version and arguments the program refuses;
  signals    SIGTERM, SIGINT and SIGHUP sent to the running program;
  fonts      the program started with a private font configuration that
             lacks some of the faces the windows are drawn with, and caches
             that are cold, which fontconfig must load once only;
  settings   scaling settings in the environment, or the X display's font
             resolution (its resources, an XSETTINGS manager), the windows
             cannot be drawn with, and sane ones;
  busy       signals while the main thread is held up inside the toolkit,
             a second signal while the first is being handled, and
             standard error a pipe that nobody reads, and 1,000 client
             messages the toolkit warns about;
  bus        a session bus that only the X display announces;
  limits     a limit on the user's processes that leaves no thread to be had
             or too few for the toolkit's own threads, and limits on open
             files and address space.

Rows that need a display get an X server and a session bus of their own
(Xvfb with -displayfd, so tests running side by side never share one). A row with a
signal waits until the program shows a window, then sends the signals in
order, a moment apart; any other row must end by itself, which it would not
do once a window had opened. A status below 0 is the program killed by that
signal's default action.
"""

import fcntl
import os
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

# The screen-reader suite's module is shared; no compiled copy of it is
# left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
import a11y_test  # noqa: E402

# Every wait is bounded; a sanitizer build starts slowly.
PATIENCE = 30.0

THAI_DIRS = ["/usr/share/fonts/truetype/tlwg"]
URW_DIRS = ["/usr/share/fonts/opentype/urw-base35", "/usr/share/fonts/type1/urw-base35"]
DEJAVU_DIRS = ["/usr/share/fonts/truetype/dejavu"]

TRY_HELP = "Try 'zumo-vellacor --help' for more information."


def missing_font(family, package):
    return 'zumo-vellacor: font "%s" is not installed (Debian package %s)' % (family, package)


@dataclass
class Row:
    group: str
    name: str
    args: list = field(default_factory=list)
    # "own": an X server of the test's own; "absent": a display nobody
    # serves; "none": no display in the environment at all; "silent" and
    # "noisy": a peer of the test's own on an X display's socket that accepts
    # connections and never answers, or answers with bytes of no protocol.
    display: str = "own"
    # The bits a pixel of the own X server's screen.
    depth: int = 24
    # WAYLAND_DISPLAY: None leaves it unset; "silent" and "noisy" name a
    # peer's socket as above, "bus" the session bus's socket.
    wayland: str = None
    # The font resolution the test's X display gives: (its resources, as
    # xrdb would set them, and an XSETTINGS manager's Xft/DPI or None).
    desktop: tuple = None
    env: dict = field(default_factory=dict)
    # Font folders of a private font configuration; None keeps the system's.
    fonts: list = None
    # Its cache folder; None: one of the row's own.
    font_cache: str = None
    # Signals ignored when the program starts, as nohup leaves SIGHUP.
    ignored: list = field(default_factory=list)
    # Sent in order once a window shows; none: the program must end by itself.
    signals: list = field(default_factory=list)
    status: int = 0
    # Exact lines; "{display}" stands for the display the row used. Or a
    # function of the text that returns a list of problems.
    stderr: object = field(default_factory=list)
    # Exact text, or a function that returns a list of problems.
    stdout: object = ""
    # Done once a window shows, before the signals: a function of (session,
    # program's pid) that returns a list of problems.
    before_signals: object = None
    # Seconds within which the program must end after the last signal.
    ends_within: float = PATIENCE
    # Standard error goes to a pipe that nobody reads.
    stderr_unread: bool = False
    # "own": the session bus's address is in the environment; "display": only
    # the X display announces the bus, as dbus-launch does for a desktop
    # started without one, and the row checks that the program uses it.
    bus: str = "own"
    # A limit on the user's processes and threads (RLIMIT_NPROC). The kernel
    # holds root to none, so a test run as root runs such a row's program as
    # nobody.
    processes: int = None
    # Limits on open files (RLIMIT_NOFILE) and on the address space in MiB
    # (RLIMIT_AS), soft and hard.
    files: int = None
    address_space: int = None
    # Run only when the program is built without the sanitizers.
    plain_build: bool = False


def configuration_loaded_once(out):
    """fontconfig, asked to report its configuration files, says so each time
    a thread loads the configuration. The program's start-up reads it on a
    thread of its own; the toolkit must take that one, never load it again:
    with the caches cold, as in a font row, both threads would read every
    font folder and race to write the caches."""
    loads = [line for line in out.splitlines() if line.strip().startswith("Loading config file from ")
             and line.endswith("/fonts.conf done")]
    return [] if len(loads) == 1 else ["fontconfig's configuration was loaded %d times, expected once" % len(loads)]


# A font row starts with a private configuration and caches of its own, so
# fontconfig finds them cold; it ends once a window shows.
FONT_ROW = dict(signals=[signal.SIGTERM], status=128 + signal.SIGTERM, env={"FC_DEBUG": "1024"},
                stdout=configuration_loaded_once)


def scale_refusal(variable, value, what, largest):
    return 'zumo-vellacor: %s is "%s": %s is a number above 0 and at most %s' % (variable, value, what, largest)


def usage_problems(out):
    lines = out.splitlines()
    problems = []
    if not lines or lines[0] != "Usage: zumo-vellacor [OPTION]":
        problems.append("the usage does not start with the usage line")
    for needed in ("periodic table", "  --help", "  --version", "DISPLAY"):
        if needed not in out:
            problems.append("the usage does not mention %r" % needed)
    return problems


# What the small X clients below share: Xlib through ctypes, with the
# types of the calls they all make.
XLIB = r"""
import ctypes, ctypes.util
x = ctypes.CDLL(ctypes.util.find_library("X11"))
p, ul = ctypes.c_void_p, ctypes.c_ulong
x.XOpenDisplay.restype = p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.argtypes = [p]
x.XDefaultRootWindow.restype = ul
x.XCreateSimpleWindow.argtypes = [p, ul, ctypes.c_int, ctypes.c_int] + [ctypes.c_uint] * 3 + [ul, ul]
x.XCreateSimpleWindow.restype = ul
x.XInternAtom.argtypes = [p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ul
"""


# An X client that takes the clipboard and never answers a request for it:
# a clipboard manager that hangs. It says "owner" once it holds the
# clipboard and "asked" for each request it leaves unanswered.
SILENT_OWNER = XLIB + r"""
x.XSetSelectionOwner.argtypes = [p, ul, ul, ul]
x.XGetSelectionOwner.argtypes = [p, ul]
x.XGetSelectionOwner.restype = ul
x.XNextEvent.argtypes = [p, p]
display = x.XOpenDisplay(None)
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
clipboard = x.XInternAtom(display, b"CLIPBOARD", 0)
x.XSetSelectionOwner(display, clipboard, window, 0)
print("owner" if x.XGetSelectionOwner(display, clipboard) == window else "refused", flush=True)
event = ctypes.create_string_buffer(192)
while True:
    x.XNextEvent(display, event)
    if ctypes.c_int.from_buffer(event).value == 30:  # SelectionRequest
        print("asked", flush=True)
"""

# Form1's Name box and Thai button, from the client area's top left, and the
# client area's height: the rest of the window's height is its menu bar.
NAME_BOX_CENTRE = (168 + 48, 88 + 12)
THAI_BUTTON_CENTRE = (8 + 36, 40 + 12)
FORM1_CLIENT_HEIGHT = 573
FORM1_CLIENT_WIDTH = 792
FORM2_TITLE = "\u0e15\u0e32\u0e23\u0e32\u0e07\u0e18\u0e32\u0e15\u0e38"


# A peer on a display's socket, on the X socket of a display number no
# server has, or on the path given. It never answers, or with "noisy" sends
# bytes of no protocol: to an X client the start of a refusal whose reason
# never comes. It says where it listens once it does.
SILENT_PEER = r"""
import os, socket, sys
path, noisy = sys.argv[1], sys.argv[2] == "noisy"
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
if path == "x":
    for n in range(5700, 6700):
        if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
            continue
        try:
            # The abstract socket, which an X client on Linux tries first.
            server.bind("\0/tmp/.X11-unix/X%d" % n)
        except OSError:
            continue
        path = ":%d" % n
        break
else:
    server.bind(path)
server.listen(16)
print(path, flush=True)
held = []
while True:
    connection, _ = server.accept()
    held.append(connection)
    if noisy:
        connection.sendall(bytes(range(256)) * 16)
"""


# What a desktop tells every X program of its font resolution: the display's
# resources (as xrdb sets them) and, when the second argument is a number, an
# XSETTINGS manager's Xft/DPI in 1024ths of a dot per inch. It says "ready"
# once both are in place and stays, as a manager does.
DISPLAY_SETTINGS = XLIB + r"""
import signal, struct, sys
x.XChangeProperty.argtypes = [p, ul, ul, ul, ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
x.XSetSelectionOwner.argtypes = [p, ul, ul, ul]
x.XSync.argtypes = [p, ctypes.c_int]
display = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(display)
resources = sys.argv[1].encode()
x.XChangeProperty(display, root, 23, 31, 8, 0, resources, len(resources))  # RESOURCE_MANAGER, STRING
if sys.argv[2] != "-":
    window = x.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
    settings = x.XInternAtom(display, b"_XSETTINGS_SETTINGS", 0)
    data = (struct.pack("<B3xII", 0, 0, 1) + struct.pack("<BxH", 0, 7) + b"Xft/DPI\0"
            + struct.pack("<Ii", 0, int(sys.argv[2])))
    x.XChangeProperty(display, window, settings, settings, 8, 0, data, len(data))
    x.XSetSelectionOwner(display, x.XInternAtom(display, b"_XSETTINGS_S0", 0), window, 0)
x.XSync(display, 0)
print("ready", flush=True)
signal.pause()
"""


def unanswered(display):
    return "zumo-vellacor: %s did not answer within 5 seconds" % display


# A peer that sends Form1 client messages the toolkit warns about, each with
# other names and numbers: one of a type the toolkit does not handle, then
# WM_PROTOCOLS naming an atom that does not exist, by turns. The last names
# ZV_LAST_MESSAGE, whose warning tells that the window has read them all.
CLIENT_MESSAGES = r"""
import ctypes, ctypes.util, sys
x = ctypes.CDLL(ctypes.util.find_library("X11"))
p, ul = ctypes.c_void_p, ctypes.c_ulong
x.XOpenDisplay.restype = p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.argtypes = [p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ul
x.XSendEvent.argtypes = [p, ul, ctypes.c_int, ctypes.c_long, p]
x.XSync.argtypes = [p, ctypes.c_int]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ul), ("send_event", ctypes.c_int), ("display", p),
                ("window", ul), ("message_type", ul), ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


display = x.XOpenDisplay(None)
window, count = int(sys.argv[1]), int(sys.argv[2])
protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event = (ctypes.c_char * 192)()
message = ClientMessage.from_buffer(event)


def send(kind, first=0):
    message.type, message.window, message.message_type, message.format = 33, window, kind, 32
    message.l[0] = first
    x.XSendEvent(display, window, 0, 0, event)


for i in range(count):
    if i % 2:
        send(protocols, 0x1F000000 + i)
    else:
        send(x.XInternAtom(display, b"ZV_PEER_%d" % i, 0))
send(protocols, x.XInternAtom(display, b"ZV_LAST_MESSAGE", 0))
x.XSync(display, 0)
"""


def flood_with_client_messages(env, pid, started):
    window = visible_windows(pid, env)[0].decode()
    subprocess.run([sys.executable, "-c", CLIENT_MESSAGES, window, "1000"], env=env, timeout=PATIENCE, check=True)
    errors = os.readlink("/proc/%d/fd/2" % pid)
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        with open(errors, errors="replace") as err:
            if "ZV_LAST_MESSAGE" in err.read():
                return []
        time.sleep(0.1)
    return ["the program did not read the client messages within %d seconds" % PATIENCE]


def warnings_collapsed(err):
    lines = err.splitlines()
    problems = [] if len(lines) <= 10 else ["%d lines on stderr for 1,000 client messages" % len(lines)]
    if not any(" more lines like " in line for line in lines):
        problems.append("stderr does not say what was left out: %r" % err[:500])
    return problems


def read_line(stream, patience):
    """A line from a child's pipe within `patience` seconds, or ""."""
    ready, _, _ = select.select([stream], [], [], patience)
    return stream.readline().decode().strip() if ready else ""


def click_form1(env, pid, point):
    """A click on Form1 at a point of its client area."""
    window = visible_windows(pid, env)[0].decode()
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env, stdout=subprocess.PIPE,
                              timeout=PATIENCE).stdout.decode()
    height = int(dict(line.split("=", 1) for line in geometry.split())["HEIGHT"])
    x, y = point[0], point[1] + height - FORM1_CLIENT_HEIGHT
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], env=env,
                   timeout=PATIENCE)


def form1_width(expected):
    """Form1 is drawn `expected` pixels wide."""
    def check(env, pid, started):
        window = visible_windows(pid, env)[0].decode()
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                                  stdout=subprocess.PIPE, timeout=PATIENCE).stdout.decode()
        width = int(dict(line.split("=", 1) for line in geometry.split())["WIDTH"])
        return [] if width == expected else ["Form1 is %d pixels wide, expected %d" % (width, expected)]
    return check


def switches_language(env, pid, started):
    """The Thai button still works: the Thai window opens."""
    click_form1(env, pid, THAI_BUTTON_CENTRE)
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", FORM2_TITLE],
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=PATIENCE)
        if found.stdout.split():
            return []
        time.sleep(0.1)
    return ["the Thai button opened no Thai window within %d seconds" % PATIENCE]


def paste_from_silent_owner(env, pid, started):
    """Has the program paste into its Name box while the clipboard's owner
    never answers; returns once the owner has been asked, that is once the
    main thread waits inside the toolkit."""
    owner = subprocess.Popen([sys.executable, "-c", SILENT_OWNER], env=env, stdout=subprocess.PIPE)
    started.append(owner)
    if read_line(owner.stdout, PATIENCE) != "owner":
        return ["the silent clipboard owner did not take the clipboard"]
    # The first click may only give the window the keyboard; each try clicks
    # the box again before pasting.
    for _ in range(5):
        click_form1(env, pid, NAME_BOX_CENTRE)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "ctrl+v"], env=env, timeout=PATIENCE)
        if read_line(owner.stdout, 2.0) == "asked":
            return []
    return ["the program never asked the clipboard's owner for the text (was the Name box focused?)"]


def machine_id():
    for path in ("/var/lib/dbus/machine-id", "/etc/machine-id"):
        try:
            with open(path) as file:
                found = file.read().strip()
        except OSError:
            continue
        if found:
            return found
    raise Failure("this machine has no D-Bus machine id, which a bus announced on the display is named by")


def start_display_bus(folder, env):
    """Starts a session bus the way a desktop without one gets it: dbus-launch
    announces it on the X display and nowhere else; returns (pid, address)."""
    config = a11y_test.write_session_bus_config(folder)
    done = subprocess.run(["dbus-launch", "--autolaunch=" + machine_id(), "--config-file=" + config, "--sh-syntax"],
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=PATIENCE)
    values = dict(line.rstrip(";").split("=", 1) for line in done.stdout.splitlines()
                  if line.startswith("DBUS_SESSION_BUS_"))
    if done.returncode != 0 or "DBUS_SESSION_BUS_PID" not in values:
        raise Failure("dbus-launch did not start a bus for the display: %s" % done.stderr.strip())
    return int(values["DBUS_SESSION_BUS_PID"]), values["DBUS_SESSION_BUS_ADDRESS"].strip("'")


def bus_call(address, method, *args):
    done = subprocess.run(["dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus." + method] + list(args),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=PATIENCE)
    return done.stdout if done.returncode == 0 else ""


def connected_to_display_bus(address):
    """The program must find the bus the display announces and use it, as
    screen readers expect, instead of running without one or starting its own."""
    def check(env, pid, started):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            names = [word.strip('"') for word in bus_call(address, "ListNames").split() if word.startswith('":')]
            for name in names:
                reply = bus_call(address, "GetConnectionUnixProcessID", "string:" + name).split()
                if reply and reply[-1] == str(pid):
                    return []
            time.sleep(0.2)
        return ["the program did not connect to the session bus its display announces"]
    return check


def rows(version_text):
    return [
        Row("display", "no display", display="none", status=1,
            stderr=["zumo-vellacor: cannot open display: DISPLAY is not set"]),
        Row("display", "display nobody serves", display="absent", status=1,
            stderr=["zumo-vellacor: cannot open display {display}"]),
        # The toolkit would wait for the display's answer forever.
        Row("display", "an X display that never answers", display="silent", status=1,
            stderr=[unanswered("display {display}")]),
        Row("display", "an X display that answers with noise", display="noisy", status=1,
            stderr=[unanswered("display {display}")]),
        Row("display", "a Wayland display that never answers", wayland="silent", status=1,
            stderr=[unanswered("Wayland display {wayland}")]),
        Row("display", "a Wayland display that answers with noise", wayland="noisy", status=1,
            stderr=["zumo-vellacor: Wayland display {wayland} does not speak the Wayland protocol"]),
        # The toolkit would end the program with status 1 and no word.
        Row("display", "a Wayland display that is the session bus", wayland="bus", status=1,
            stderr=["zumo-vellacor: Wayland display {wayland} does not speak the Wayland protocol"]),
        # The toolkit would draw nothing and say so a thousand times.
        Row("display", "a screen of 8 bits a pixel", depth=8, status=1,
            stderr=["zumo-vellacor: the screen of display {display} has 8 bits a pixel; the windows need 15 or more"]),
        Row("display", "a screen of 16 bits a pixel", depth=16, signals=[signal.SIGTERM], status=128 + signal.SIGTERM),
        Row("display", "unknown platform", env={"QT_QPA_PLATFORM": "nonexistent"}, status=1,
            stderr=['zumo-vellacor: unknown windowing platform "nonexistent" in QT_QPA_PLATFORM']),
        Row("arguments", "--help", ["--help"], stdout=usage_problems),
        Row("arguments", "--version", ["--version"], stdout="Zumo Vellacor %s\n" % version_text),
        Row("arguments", "-reverse", ["-reverse"], status=2,
            stderr=["zumo-vellacor: unknown argument '-reverse'", TRY_HELP]),
        Row("arguments", "-geometry", ["-geometry", "100x100+0+0"], status=2,
            stderr=["zumo-vellacor: unknown argument '-geometry'", TRY_HELP]),
        Row("arguments", "-qwindowtitle", ["-qwindowtitle", "X"], status=2,
            stderr=["zumo-vellacor: unknown argument '-qwindowtitle'", TRY_HELP]),
        Row("arguments", "-platform", ["-platform", "offscreen"], status=2,
            stderr=["zumo-vellacor: unknown argument '-platform'", TRY_HELP]),
        Row("arguments", "-h", ["-h"], status=2, stderr=["zumo-vellacor: unknown argument '-h'", TRY_HELP]),
        Row("arguments", "a word", ["Form2"], status=2, stderr=["zumo-vellacor: unknown argument 'Form2'", TRY_HELP]),
        Row("signals", "SIGTERM", signals=[signal.SIGTERM], status=128 + signal.SIGTERM),
        Row("signals", "SIGINT", signals=[signal.SIGINT], status=128 + signal.SIGINT),
        Row("signals", "SIGHUP", signals=[signal.SIGHUP], status=128 + signal.SIGHUP),
        # SIGHUP ignored by whoever started the program stays ignored; had it
        # ended the program, the status would be SIGHUP's.
        Row("signals", "SIGHUP under nohup", ignored=[signal.SIGHUP], signals=[signal.SIGHUP, signal.SIGTERM],
            status=128 + signal.SIGTERM),
        Row("fonts", "no Thai faces", fonts=DEJAVU_DIRS + URW_DIRS, **FONT_ROW,
            stderr=[missing_font("Loma", "fonts-tlwg-loma"), missing_font("Kinnari", "fonts-tlwg-kinnari")]),
        Row("fonts", "no URW faces", fonts=DEJAVU_DIRS + THAI_DIRS, **FONT_ROW,
            stderr=[missing_font("Z003", "fonts-urw-base35"), missing_font("URW Gothic", "fonts-urw-base35")]),
        Row("fonts", "DejaVu alone", fonts=DEJAVU_DIRS, **FONT_ROW,
            stderr=[missing_font("Loma", "fonts-tlwg-loma"), missing_font("Z003", "fonts-urw-base35"),
                    missing_font("Kinnari", "fonts-tlwg-kinnari"), missing_font("URW Gothic", "fonts-urw-base35")]),
        Row("fonts", "every face", fonts=DEJAVU_DIRS + THAI_DIRS + URW_DIRS, **FONT_ROW),
        # fontconfig says it once for each font folder, straight to standard
        # error.
        Row("fonts", "a cache folder that cannot be made", fonts=DEJAVU_DIRS + THAI_DIRS + URW_DIRS,
            font_cache="/dev/null/cache", **FONT_ROW,
            stderr=["Fontconfig error: No writable cache directories",
                    "zumo-vellacor: the line above was repeated 3 more times"]),
    ] + [
        # Refused before any window, which would otherwise never open, open
        # as large as the screen allows, or grow the program without bound.
        Row("settings", "%s=%s" % (variable, value), env={variable: value}, status=2,
            stderr=[scale_refusal(variable, value, what, largest)])
        for variable, what, largest, values in [
            ("QT_SCALE_FACTOR", "a scale factor", 16, ["0", "nan", "inf", "-2", "40", "two"]),
            ("QT_SCREEN_SCALE_FACTORS", "each screen's factor", 16, ["screen=0", "1;-1", "2;x"]),
            ("QT_FONT_DPI", "a font resolution", 1536, ["100000", "0", "-96"]),
        ]
        for value in values
    ] + [
        Row("settings", "scale and resolution together", env={"QT_SCALE_FACTOR": "8", "QT_FONT_DPI": "288"},
            status=2, stderr=["zumo-vellacor: QT_SCALE_FACTOR and QT_FONT_DPI together would draw the windows "
                              "24 times their size, more than 16"]),
    ] + [
        Row("settings", "%s=%s" % (variable, value), env={variable: value}, signals=[signal.SIGTERM],
            status=128 + signal.SIGTERM)
        for variable, value in [("QT_SCALE_FACTOR", "1.5"), ("QT_SCREEN_SCALE_FACTORS", "screen=1.25"),
                                ("QT_FONT_DPI", "120")]
    ] + [
        # The X display's own font resolution is held to QT_FONT_DPI's limits:
        # the toolkit would work for minutes on one window, grow by
        # gigabytes or fail to make the images it draws into.
        Row("settings", "%s %s" % (name, value), desktop=desktop, status=2,
            stderr=[scale_refusal(name, value, "a font resolution", 1536)])
        for name, value, desktop in [
            ("Xft.dpi", "100000", ("Xft.dpi:\t100000\n", None)),
            ("Xft.dpi", "1e9", ("Xft.dpi:\t1e9\n", None)),
            ("Xft.dpi", "2147483647", ("Xft.dpi:\t2147483647\n", None)),
            ("Xft.dpi", "1537", ("Xft.dpi:\t1537\n", None)),
            # XSETTINGS wins over the resources.
            ("Xft/DPI", "2000", ("Xft.dpi:\t96\n", 2000 * 1024)),
            ("Xft/DPI", "2097151", ("", 2 ** 31 - 1)),
        ]
    ] + [
        Row("settings", "QT_SCALE_FACTOR=8 with Xft.dpi 288", env={"QT_SCALE_FACTOR": "8"},
            desktop=("Xft.dpi:\t288\n", None), status=2,
            stderr=["zumo-vellacor: QT_SCALE_FACTOR and Xft.dpi together would draw the windows "
                    "24 times their size, more than 16"]),
    ] + [
        # A resolution the windows can be drawn at, and which one the toolkit
        # draws them at: QT_FONT_DPI overrides the display's, and the
        # manager's overrides the resources. Should the toolkit come to read
        # them otherwise, the refusals above must follow it.
        Row("settings", name, env=env, desktop=desktop, before_signals=form1_width(width), signals=[signal.SIGTERM],
            status=128 + signal.SIGTERM)
        for name, env, desktop, width in [
            ("Xft.dpi 192", {}, ("Xft.dpi:\t192\n", None), 2 * FORM1_CLIENT_WIDTH),
            ("QT_FONT_DPI=96 over Xft.dpi 100000", {"QT_FONT_DPI": "96"}, ("Xft.dpi:\t100000\n", None),
             FORM1_CLIENT_WIDTH),
            ("Xft/DPI 192 over Xft.dpi 100000", {}, ("Xft.dpi:\t100000\n", 192 * 1024), 2 * FORM1_CLIENT_WIDTH),
        ]
    ] + [
        # Pasting while the clipboard's owner never answers keeps the main
        # thread in the toolkit's own wait for about 15 seconds; each signal
        # must end the program well before that.
        Row("busy", "%s while pasting" % s.name, before_signals=paste_from_silent_owner, signals=[s],
            status=128 + s, ends_within=8.0)
        for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
    ] + [
        # A second signal while the first is still being handled ends the
        # program at once by its default action, as a user pressing Ctrl+C
        # twice expects.
        Row("busy", "a second SIGTERM while pasting", before_signals=paste_from_silent_owner,
            signals=[signal.SIGTERM, signal.SIGTERM], status=-signal.SIGTERM, ends_within=1.0),
    ] + [
        # Every debug message of the toolkit is far more than a pipe holds:
        # the windows must go on answering all the same.
        Row("busy", "standard error unread", env={"QT_LOGGING_RULES": "*.debug=true"}, stderr_unread=True,
            before_signals=switches_language, signals=[signal.SIGTERM], status=128 + signal.SIGTERM),
        # Each warning of the toolkit's is said once, and how many like it
        # were left out at the end.
        Row("busy", "1,000 client messages", before_signals=flood_with_client_messages, signals=[signal.SIGTERM],
            status=128 + signal.SIGTERM, stderr=warnings_collapsed),
        Row("bus", "a bus announced on the display", bus="display",
            signals=[signal.SIGTERM], status=128 + signal.SIGTERM),
        # The toolkit reads the display's events on a thread of its own and
        # would wait for them forever, so the program ends before it opens
        # the display: no server is needed to tell. A sanitizer build's leak
        # check needs a thread too, so it is off for this row.
        Row("limits", "no thread to be had", display="absent", processes=1, env={"LSAN_OPTIONS": "detect_leaks=0"},
            status=1,
            stderr=["zumo-vellacor: cannot start a thread: Resource temporarily unavailable"]),
    ] + [
        # Threads enough for the start-up worker but not for the toolkit's
        # own, which reads the display's events or talks to the session bus:
        # the toolkit would wait for them forever.
        Row("limits", "%d threads to be had" % n, processes=n, env={"LSAN_OPTIONS": "detect_leaks=0"}, status=1,
            stderr=["zumo-vellacor: cannot start a thread: Resource temporarily unavailable"])
        for n in (2, 3)
    ] + [
        # Too few open files: GLib traps, the platform is called unknown, or
        # a screen reader's bus is silently not joined.
        Row("limits", "ulimit -n %d" % n, files=n, status=1,
            stderr=["zumo-vellacor: the open files allowed (ulimit -n %d) are fewer than the 32 the program needs" % n])
        for n in (5, 7, 8, 11)
    ] + [
        Row("limits", "ulimit -n 32", files=32, signals=[signal.SIGTERM], status=128 + signal.SIGTERM),
    ] + [
        # Too little address space: a segmentation fault, a broken X
        # connection or fonts called missing. A sanitizer build reserves far
        # more than any such limit for its own bookkeeping, so these rows
        # are for the normal build.
        Row("limits", "ulimit -v %d MiB" % mib, address_space=mib, status=1, plain_build=True,
            stderr=["zumo-vellacor: the address space allowed (ulimit -v %d KiB) is below the 512 MiB the program "
                    "needs" % (mib * 1024)])
        for mib in (103, 127, 143)
    ] + [
        Row("limits", "ulimit -v 512 MiB", address_space=512, plain_build=True, signals=[signal.SIGTERM],
            status=128 + signal.SIGTERM),
    ]


class Failure(Exception):
    pass


def start_reporting(what, args):
    """Starts a server that writes its address on a line to the file
    descriptor in place of "{fd}"; returns the process and that line."""
    read_end, write_end = os.pipe()
    try:
        server = subprocess.Popen([a.replace("{fd}", str(write_end)) for a in args], pass_fds=(write_end,),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        os.close(write_end)
    try:
        line = b""
        deadline = time.monotonic() + PATIENCE
        while not line.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 256) if ready else b""
            if not chunk:
                server.kill()
                server.wait()
                raise Failure("%s did not report its address" % what)
            line += chunk
        return server, line.decode().strip()
    finally:
        os.close(read_end)


def start_xvfb(depth=24):
    """An X server on a display it picks itself; returns (process, ":N"). It
    never resets, which it would when its last client leaves: a look-up of
    the test's leaving before the program connected would then fail the
    program's connection."""
    xvfb, number = start_reporting("Xvfb", ["Xvfb", "-displayfd", "{fd}", "-screen", "0", "1024x768x%d" % depth,
                                            "-nolisten", "tcp", "-noreset"])
    return xvfb, ":" + number


def start_session_bus(folder):
    """A session bus of the test's own with no services to start on demand;
    without one, the toolkit's D-Bus library would launch a bus that outlives
    the program."""
    config = a11y_test.write_session_bus_config(folder)
    return start_reporting("dbus-daemon", ["dbus-daemon", "--config-file=" + config, "--nofork",
                                           "--print-address={fd}"])


def start_peer(path, kind, started):
    """Starts SILENT_PEER on `path`, or "x" for an X display; returns where it listens."""
    peer = subprocess.Popen([sys.executable, "-c", SILENT_PEER, path, kind], stdout=subprocess.PIPE)
    started.append(peer)
    where = read_line(peer.stdout, PATIENCE)
    if not where:
        raise Failure("the %s peer did not start" % kind)
    return where


def absent_display():
    """A display number that no server has: no socket and no lock file."""
    for n in range(5700, 6700):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise Failure("no unused display number between :5700 and :6699")


def font_config(folder, dirs, cache=None):
    path = os.path.join(folder, "fonts.conf")
    with open(path, "w") as conf:
        conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n')
        for d in dirs:
            conf.write("  <dir>%s</dir>\n" % d)
        conf.write("  <cachedir>%s</cachedir>\n</fontconfig>\n" % (cache or os.path.join(folder, "cache")))
    return path


def visible_windows(pid, env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=PATIENCE)
    return found.stdout.split()


def run_row(program, row):
    """Runs one row; returns the list of what went wrong."""
    folder = tempfile.mkdtemp(prefix="zv-program-")
    xvfb = None
    bus = None
    display_bus = None
    app = None
    unread = None
    # Helpers a row starts beside the program.
    started = []
    try:
        runtime_dir = os.path.join(folder, "runtime")
        os.mkdir(runtime_dir, 0o700)
        work = os.path.join(folder, "work")
        os.mkdir(work)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                            "FONTCONFIG_FILE", "FONTCONFIG_PATH")}
        env["XDG_RUNTIME_DIR"] = runtime_dir
        # A sanitizer build must not fail on a leak inside a system library.
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "lsan.supp")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"), "suppressions=" + suppressions]))
        display = ""
        before_signals = row.before_signals
        if row.display == "own":
            xvfb, display = start_xvfb(row.depth)
            if row.bus == "display":
                # dbus-launch keeps where it found a display's bus under HOME.
                env["HOME"] = folder
                env.pop("DBUS_SESSION_BUS_ADDRESS", None)
                display_bus, address = start_display_bus(folder, dict(env, DISPLAY=display))
                before_signals = connected_to_display_bus(address)
            else:
                bus, env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(folder)
        elif row.display == "absent":
            display = absent_display()
        elif row.display in ("silent", "noisy"):
            display = start_peer("x", row.display, started)
        if display:
            env["DISPLAY"] = display
        if row.desktop:
            resources, xsettings = row.desktop
            manager = subprocess.Popen([sys.executable, "-c", DISPLAY_SETTINGS, resources,
                                        "-" if xsettings is None else str(xsettings)], env=env, stdout=subprocess.PIPE)
            started.append(manager)
            if read_line(manager.stdout, PATIENCE) != "ready":
                raise Failure("the display's settings could not be set")
        wayland = ""
        if row.wayland == "bus":
            wayland = env["DBUS_SESSION_BUS_ADDRESS"].split("path=", 1)[1].split(",", 1)[0]
        elif row.wayland:
            wayland = "wayland-%s" % row.wayland
            start_peer(os.path.join(runtime_dir, wayland), row.wayland, started)
        if wayland:
            env["WAYLAND_DISPLAY"] = wayland
        if row.fonts is not None:
            env["FONTCONFIG_FILE"] = font_config(folder, row.fonts, row.font_cache)
        env.update(row.env)

        try:
            with open("/proc/sys/kernel/core_pattern") as pattern:
                cores_in_working_folder = not pattern.read().startswith(("|", "/"))
        except OSError:
            cores_in_working_folder = False

        def child_setup():
            # The test's own handling of these signals must not reach the
            # program; only the row's choice does.
            for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                signal.signal(s, signal.SIG_IGN if s in row.ignored else signal.SIG_DFL)
            # An abort would leave its core file in the working folder, where
            # the test looks; cores that go elsewhere stay off.
            if cores_in_working_folder:
                soft, hard = resource.getrlimit(resource.RLIMIT_CORE)
                resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))
            if row.processes is not None:
                resource.setrlimit(resource.RLIMIT_NPROC, (row.processes, row.processes))
            if row.files is not None:
                resource.setrlimit(resource.RLIMIT_NOFILE, (row.files, row.files))
            if row.address_space is not None:
                resource.setrlimit(resource.RLIMIT_AS, (row.address_space << 20, row.address_space << 20))

        as_user = {}
        if row.processes is not None and os.geteuid() == 0:
            # nobody runs a copy that it can reach wherever the build is.
            os.chmod(folder, 0o755)
            program = shutil.copy(program, os.path.join(folder, "program"))
            as_user = {"user": 65534, "group": 65534, "extra_groups": []}
            os.chown(runtime_dir, 65534, 65534)

        out_path, err_path = os.path.join(folder, "stdout"), os.path.join(folder, "stderr")
        unread = None
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            if row.stderr_unread:
                # Held open and never read until the program has ended, and
                # as small as a pipe can be: one page fills at start.
                unread, err = os.pipe()
                fcntl.fcntl(err, fcntl.F_SETPIPE_SZ, 4096)
            app = subprocess.Popen([program] + row.args, env=env, cwd=work, stdout=out, stderr=err,
                                   start_new_session=True, preexec_fn=child_setup, **as_user)
            if row.stderr_unread:
                os.close(err)
        problems = []
        if row.signals:
            deadline = time.monotonic() + PATIENCE
            while not visible_windows(app.pid, env):
                if app.poll() is not None:
                    problems.append("ended with status %d before it showed a window" % app.returncode)
                    break
                if time.monotonic() > deadline:
                    # Where it stands: its processes and their states.
                    listing = subprocess.run(["ps", "-o", "pid,stat,wchan:20,etime,args", "-g", str(app.pid)],
                                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
                    problems.append("showed no window within %d seconds; its processes:\n%s" % (PATIENCE, listing))
                    break
                time.sleep(0.1)
            if app.poll() is None and before_signals and not problems:
                problems += before_signals(env, app.pid, started)
            if app.poll() is None:
                for n, s in enumerate(row.signals):
                    if n:
                        # Two signals sent at once would arrive as one.
                        time.sleep(0.2)
                    app.send_signal(s)
        try:
            status = app.wait(row.ends_within if row.signals else PATIENCE)
        except subprocess.TimeoutExpired:
            return problems + ["did not end within %g seconds%s" %
                               (row.ends_within if row.signals else PATIENCE,
                                " of its last signal" if row.signals else " (it opened a window?)")]
        try:
            os.killpg(app.pid, 0)
            problems.append("a process of the program is left")
        except ProcessLookupError:
            pass

        if status != row.status:
            problems.append("status %d, expected %d" % (status, row.status))
        if unread is not None:
            os.close(unread)
            unread = None
        err_text = "" if row.stderr_unread else open(err_path, errors="replace").read()
        if callable(row.stderr):
            problems += row.stderr(err_text)
        else:
            expected_err = [line.replace("{display}", display).replace("{wayland}", wayland) for line in row.stderr]
            if err_text.splitlines() != expected_err:
                problems.append("stderr was %r, expected %r" % (err_text, expected_err))
        out_text = open(out_path, errors="replace").read()
        if callable(row.stdout):
            problems += row.stdout(out_text)
        elif out_text != row.stdout:
            problems.append("stdout was %r, expected %r" % (out_text, row.stdout))
        if os.listdir(work):
            problems.append("left files in its working folder: %s" % os.listdir(work))
        return problems
    finally:
        for proc in [app] + started + [xvfb, bus]:
            if proc and proc.poll() is None:
                proc.kill()
                proc.wait(PATIENCE)
        if display_bus:
            # dbus-launch's own watcher ends with the X server.
            try:
                os.kill(display_bus, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if unread is not None:
            os.close(unread)
        shutil.rmtree(folder, ignore_errors=True)


def main():
    groups = ("display", "arguments", "signals", "fonts", "settings", "busy", "bus", "limits")
    if len(sys.argv) != 4 or sys.argv[3] not in groups:
        sys.exit("usage: program_test.py PROGRAM VERSION_TEXT %s" % "|".join(groups))
    program, version_text, group = sys.argv[1:]
    for tool in ("Xvfb", "xdotool", "dbus-daemon", "dbus-launch", "dbus-send"):
        if not shutil.which(tool):
            sys.exit("%s is missing (tools/setup-packages --tests installs it)" % tool)
    with open(program, "rb") as binary:
        sanitized = b"__asan_init" in binary.read()
    failed = 0
    for row in (r for r in rows(version_text) if r.group == group):
        if row.plain_build and sanitized:
            print("skip %s: the program is built with the sanitizers" % row.name)
            continue
        try:
            problems = run_row(program, row)
        except Failure as failure:
            problems = [str(failure)]
        for problem in problems:
            print("FAIL %s: %s" % (row.name, problem))
        if not problems:
            print("ok   %s" % row.name)
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
