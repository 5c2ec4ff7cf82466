#!/usr/bin/env python3
"""Starting and ending the program leaves no bus process behind.

    bus_left_test.py PROGRAM [WINDOW_CLASS]

The program runs on an X server of its own, twice: once with no session bus
at all (no DBUS_SESSION_BUS_ADDRESS, no bus in XDG_RUNTIME_DIR), where libdbus
with dbus-x11 installed would start a bus for the display that outlives the
program, and once with a session bus of the test's own. Each time it is
started, its window awaited, and it is ended; then no dbus-launch,
dbus-daemon or AT-SPI process it caused may remain. Processes are told apart
from the rest of the machine by a mark in the environment they inherit.
Everything the test starts is ended, also on failure.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import uuid

BUS_PROGRAMS = ("dbus-launch", "dbus-daemon", "at-spi-bus-laun", "at-spi2-registr")
WAIT = 60


def marked(mark):
    """Bus processes whose environment carries the mark, by pid."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm", encoding="utf-8") as f:
                comm = f.read().strip()
            if comm not in BUS_PROGRAMS:
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if mark.encode() in f.read().split(b"\0"):
                    with open(f"/proc/{entry}/cmdline", "rb") as c:
                        found[int(entry)] = c.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
    return found


def end(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass


class Session:
    def __init__(self, program, window_class):
        self.program = program
        self.window_class = window_class
        self.temp = tempfile.mkdtemp(prefix="zv-bus-left-")
        self.mark = f"ZV_BUS_LEFT_TEST={uuid.uuid4().hex}"
        self.xvfb = None
        self.env = None

    def __enter__(self):
        home = os.path.join(self.temp, "home")
        runtime_dir = os.path.join(self.temp, "xdg")
        os.makedirs(home)
        os.makedirs(runtime_dir, mode=0o700)
        env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "DBUS_SESSION_BUS_PID", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY",
                     "QT_QPA_PLATFORM", "SESSION_MANAGER"):
            env.pop(name, None)
        # dbus-launch writes the address of a bus it starts under HOME.
        env.update({"HOME": home, "XDG_RUNTIME_DIR": runtime_dir})
        name, value = self.mark.split("=", 1)
        env[name] = value
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,), env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            display = f.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        env["DISPLAY"] = f":{display}"
        self.env = env
        return self

    def __exit__(self, *exc):
        end(marked(self.mark))
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=WAIT)
        shutil.rmtree(self.temp, ignore_errors=True)
        return False

    def run_program(self, extra_env):
        """Starts the program, waits for its window and ends it."""
        env = dict(self.env, **extra_env)
        program = subprocess.Popen([self.program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--classname", self.window_class],
                                   env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=WAIT)
            if found.returncode != 0 or not found.stdout.strip():
                raise AssertionError(f"{self.program} showed no window")
        finally:
            program.terminate()
            try:
                program.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()

    def start_bus(self):
        """A session bus of the test's own, as a desktop session has."""
        done = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                              env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=WAIT)
        lines = done.stdout.split()
        if done.returncode != 0 or len(lines) < 2:
            raise RuntimeError(f"dbus-daemon did not start: {done.stderr.strip()}")
        return lines[0], int(lines[1])


def check(case, leftovers):
    if leftovers:
        print(f"FAIL {case}: left running: " + "; ".join(f"{pid} {cmd}" for pid, cmd in leftovers.items()))
        return False
    print(f"ok   {case}")
    return True


def main():
    if len(sys.argv) < 2:
        print("usage: bus_left_test.py PROGRAM [WINDOW_CLASS]", file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    window_class = sys.argv[2] if len(sys.argv) > 2 else "zumo-vellacor"
    # Without dbus-launch nothing could be started for the display, and the
    # first case would prove nothing.
    missing = [tool for tool, package in (("Xvfb", "xvfb"), ("xdotool", "xdotool"), ("dbus-daemon", "dbus-daemon"),
                                          ("dbus-launch", "dbus-x11")) if not shutil.which(tool)]
    if missing:
        print(f"bus_left_test: missing tools: {', '.join(missing)} (Debian packages xvfb, xdotool, dbus-daemon, "
              "dbus-x11)", file=sys.stderr)
        return 1
    ok = True
    with Session(program, window_class) as session:
        session.run_program({})
        # A bus process may take a moment to go after the program ended.
        time.sleep(0.5)
        ok &= check("no session bus", marked(session.mark))
        end(marked(session.mark))

    with Session(program, window_class) as session:
        address, bus_pid = session.start_bus()
        session.run_program({"DBUS_SESSION_BUS_ADDRESS": address})
        time.sleep(0.5)
        leftovers = {pid: cmd for pid, cmd in marked(session.mark).items() if pid != bus_pid}
        ok &= check("with a session bus", leftovers)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
