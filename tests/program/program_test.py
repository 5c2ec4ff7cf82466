#!/usr/bin/env python3
"""Starts the built program the way an unlucky or careless user would: with
no display, a display that does not exist or a platform that does not exist,
with command-line arguments, with fonts missing, and ends it with signals.
Each row gives what the program must print and the status it must end with;
afterwards no process of it may be left, nor a core file.

Usage: program_test.py PROGRAM VERSION_TEXT GROUP, where GROUP is one of
  display    no display, or one that cannot be opened;
  arguments  --help, --version and arguments the program refuses;
  signals    SIGTERM, SIGINT and SIGHUP sent to the running program;
  fonts      the program started with a private font configuration that
             lacks some of the faces the windows are drawn with.

Rows that need a display get an X server and a session bus of their own
(Xvfb with -displayfd, so tests running side by side never share one). A row with a
signal waits until the program shows a window, then sends the signals in
order; any other row must end by itself, which it would not do once a window
had opened.
"""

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
    # serves; "none": no display in the environment at all.
    display: str = "own"
    env: dict = field(default_factory=dict)
    # Font folders of a private font configuration; None keeps the system's.
    fonts: list = None
    # Signals ignored when the program starts, as nohup leaves SIGHUP.
    ignored: list = field(default_factory=list)
    # Sent in order once a window shows; none: the program must end by itself.
    signals: list = field(default_factory=list)
    status: int = 0
    # Exact lines; "{display}" stands for the display the row used.
    stderr: list = field(default_factory=list)
    # Exact text, or a function that returns a list of problems.
    stdout: object = ""


def usage_problems(out):
    lines = out.splitlines()
    problems = []
    if not lines or lines[0] != "Usage: zumo-vellacor [OPTION]":
        problems.append("the usage does not start with the usage line")
    for needed in ("periodic table", "  --help", "  --version", "DISPLAY"):
        if needed not in out:
            problems.append("the usage does not mention %r" % needed)
    return problems


def rows(version_text):
    return [
        Row("display", "no display", display="none", status=1,
            stderr=["zumo-vellacor: cannot open display: DISPLAY is not set"]),
        Row("display", "display nobody serves", display="absent", status=1,
            stderr=["zumo-vellacor: cannot open display {display}"]),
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
        Row("fonts", "no Thai faces", fonts=DEJAVU_DIRS + URW_DIRS, signals=[signal.SIGTERM],
            status=128 + signal.SIGTERM,
            stderr=[missing_font("Loma", "fonts-tlwg-loma"), missing_font("Kinnari", "fonts-tlwg-kinnari")]),
        Row("fonts", "no URW faces", fonts=DEJAVU_DIRS + THAI_DIRS, signals=[signal.SIGTERM],
            status=128 + signal.SIGTERM,
            stderr=[missing_font("Z003", "fonts-urw-base35"), missing_font("URW Gothic", "fonts-urw-base35")]),
        Row("fonts", "DejaVu alone", fonts=DEJAVU_DIRS, signals=[signal.SIGTERM], status=128 + signal.SIGTERM,
            stderr=[missing_font("Loma", "fonts-tlwg-loma"), missing_font("Z003", "fonts-urw-base35"),
                    missing_font("Kinnari", "fonts-tlwg-kinnari"), missing_font("URW Gothic", "fonts-urw-base35")]),
        Row("fonts", "every face", fonts=DEJAVU_DIRS + THAI_DIRS + URW_DIRS, signals=[signal.SIGTERM],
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


def start_xvfb():
    """An X server on a display it picks itself; returns (process, ":N"). It
    never resets, which it would when its last client leaves: a look-up of
    the test's leaving before the program connected would then fail the
    program's connection."""
    xvfb, number = start_reporting("Xvfb", ["Xvfb", "-displayfd", "{fd}", "-screen", "0", "1024x768x24",
                                            "-nolisten", "tcp", "-noreset"])
    return xvfb, ":" + number


def start_session_bus(folder):
    """A session bus of the test's own with no services to start on demand;
    without one, the toolkit's D-Bus library would launch a bus that outlives
    the program."""
    config = a11y_test.write_session_bus_config(folder)
    return start_reporting("dbus-daemon", ["dbus-daemon", "--config-file=" + config, "--nofork",
                                           "--print-address={fd}"])


def absent_display():
    """A display number that no server has: no socket and no lock file."""
    for n in range(5700, 6700):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise Failure("no unused display number between :5700 and :6699")


def font_config(folder, dirs):
    path = os.path.join(folder, "fonts.conf")
    with open(path, "w") as conf:
        conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n')
        for d in dirs:
            conf.write("  <dir>%s</dir>\n" % d)
        conf.write("  <cachedir>%s</cachedir>\n</fontconfig>\n" % os.path.join(folder, "cache"))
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
    app = None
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
        if row.display == "own":
            xvfb, display = start_xvfb()
            bus, env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(folder)
        elif row.display == "absent":
            display = absent_display()
        if display:
            env["DISPLAY"] = display
        if row.fonts is not None:
            env["FONTCONFIG_FILE"] = font_config(folder, row.fonts)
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

        out_path, err_path = os.path.join(folder, "stdout"), os.path.join(folder, "stderr")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            app = subprocess.Popen([program] + row.args, env=env, cwd=work, stdout=out, stderr=err,
                                   start_new_session=True, preexec_fn=child_setup)
        problems = []
        if row.signals:
            deadline = time.monotonic() + PATIENCE
            while not visible_windows(app.pid, env):
                if app.poll() is not None:
                    problems.append("ended with status %d before it showed a window" % app.returncode)
                    break
                if time.monotonic() > deadline:
                    problems.append("showed no window within %d seconds" % PATIENCE)
                    break
                time.sleep(0.1)
            if app.poll() is None:
                for s in row.signals:
                    app.send_signal(s)
        try:
            status = app.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            return problems + ["did not end within %d seconds%s" %
                               (PATIENCE, "" if row.signals else " (it opened a window?)")]
        try:
            os.killpg(app.pid, 0)
            problems.append("a process of the program is left")
        except ProcessLookupError:
            pass

        if status != row.status:
            problems.append("status %d, expected %d" % (status, row.status))
        err_text = open(err_path, errors="replace").read()
        expected_err = [line.replace("{display}", display) for line in row.stderr]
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
        for proc in (app, xvfb, bus):
            if proc and proc.poll() is None:
                proc.kill()
                proc.wait(PATIENCE)
        shutil.rmtree(folder, ignore_errors=True)


def main():
    groups = ("display", "arguments", "signals", "fonts")
    if len(sys.argv) != 4 or sys.argv[3] not in groups:
        sys.exit("usage: program_test.py PROGRAM VERSION_TEXT %s" % "|".join(groups))
    program, version_text, group = sys.argv[1:]
    for tool in ("Xvfb", "xdotool", "dbus-daemon"):
        if not shutil.which(tool):
            sys.exit("%s is missing (tools/setup-packages --tests installs it)" % tool)
    failed = 0
    for row in (r for r in rows(version_text) if r.group == group):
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
