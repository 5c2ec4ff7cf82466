#!/usr/bin/python3
"""Starts the program while the desktop's accessibility registry does not
answer, as a screen reader's desktop with a hung registry leaves it.

Usage: registry_test.py PROGRAM

The session is the screen-reader suite's own (a11y_test.py): a private X
server, session bus and AT-SPI bus, with Qt's AT-SPI bridge forced on. Each
case brings up a registry that does not answer before the program starts:

  stopped  the AT-SPI registry daemon, started and then stopped (SIGSTOP);
  silent   a process that holds the registry's name, never answers which
           events screen readers listen to and announces a new listener
           twice a second.

In each the program must say in one line that the registry does not answer
and its window must work meanwhile: the Thai button, clicked with the mouse,
opens the Thai window. Once the stopped registry goes on (SIGCONT), the
program must show up on the accessibility bus. Exit status: 0 passed, 1
failed.
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "program"))
import a11y_test  # noqa: E402
from a11y_test import START_TIMEOUT, STEP_TIMEOUT, Failure, wait_until  # noqa: E402
import program_test  # noqa: E402

SILENCE = "zumo-vellacor: the accessibility registry does not answer: screen readers will find the program once it does"

# Owns the registry's name on the bus given as its first argument, says
# whether it does on the file descriptor given as its second, leaves every
# call unanswered and announces an event listener twice a second.
SILENT_REGISTRY = r"""
import sys
from gi.repository import Gio, GLib
flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
bus = Gio.DBusConnection.new_for_address_sync(sys.argv[1], flags, None, None)
info = Gio.DBusNodeInfo.new_for_xml(
    "<node><interface name='org.a11y.atspi.Registry'><method name='GetRegisteredEvents'>"
    "<arg direction='out' type='a(ss)'/></method></interface></node>")
unanswered = []
bus.register_object("/org/a11y/atspi/registry", info.interfaces[0],
                    lambda *call: unanswered.append(call[-1]), None, None)
owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                      GLib.Variant("(su)", ("org.a11y.atspi.Registry", 4)), None, 0, 5000, None).unpack()[0]
with open(int(sys.argv[2]), "w") as report:
    report.write("owner\n" if owned == 1 else "refused\n")

def announce():
    bus.emit_signal(None, "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "EventListenerRegistered",
                    GLib.Variant("(ss)", (":1.999", "object:state-changed:focused")))
    return True

GLib.timeout_add(500, announce)
GLib.MainLoop().run()
"""


def accessibility_bus(env):
    from gi.repository import Gio, GLib

    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    session = Gio.DBusConnection.new_for_address_sync(env["DBUS_SESSION_BUS_ADDRESS"], flags, None, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 2000, None).unpack()[0]
    session.close_sync(None)
    return address, Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def stop_registry(session, env):
    """Starts the registry daemon through the bus, as the first program to
    ask for it does, and stops it; returns its pid."""
    from gi.repository import GLib

    _, bus = accessibility_bus(env)
    bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                  "GetRegisteredEvents", None, None, 0, int(START_TIMEOUT * 1000), None)
    pid = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "GetConnectionUnixProcessID", GLib.Variant("(s)", ("org.a11y.atspi.Registry",)), None, 0,
                        2000, None).unpack()[0]
    bus.close_sync(None)
    os.kill(pid, signal.SIGSTOP)
    return pid


def silent_registry(session, env):
    """Starts a process that holds the registry's name and answers nothing."""
    address, bus = accessibility_bus(env)
    bus.close_sync(None)
    reader, writer = os.pipe()
    try:
        process = session._spawn([sys.executable, "-c", SILENT_REGISTRY, address, str(writer)], pass_fds=(writer,))
        os.close(writer)
        writer = -1
        if session._read_line("the silent registry", reader, process) != "owner":
            raise Failure("the silent registry did not get the registry's name")
    finally:
        os.close(reader)
        if writer >= 0:
            os.close(writer)
    return None


class Session(a11y_test.Session):
    def __init__(self, program, prepare):
        super().__init__(program)
        self.prepare = prepare
        self.registry = None

    def _start_helpers(self, env):
        self.registry = self.prepare(self, env)


def on_bus(bus, pid):
    """Whether a connection of the process pid is on the bus."""
    from gi.repository import GLib

    def call(member, arguments, reply):
        return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", member,
                             arguments, GLib.VariantType(reply), 0, 2000, None).unpack()[0]

    return any(call("GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)") == pid
               for name in call("ListNames", None, "(as)") if name.startswith(":"))


def said(session, line):
    with open(session.error_path, encoding="utf-8", errors="replace") as errors:
        return line in errors.read().splitlines()


def thai_window_opens(session):
    """The Thai button, clicked with the mouse, opens the Thai window."""
    pid = session.process.pid
    wait_until("the program's window", lambda: program_test.visible_windows(pid, os.environ), START_TIMEOUT)
    program_test.click_form1(os.environ, pid, program_test.THAI_BUTTON_CENTRE)

    def thai_shown():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name",
                                program_test.FORM2_TITLE], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               timeout=STEP_TIMEOUT)
        return found.stdout.split()

    wait_until("the Thai window after a click on the Thai button", thai_shown, STEP_TIMEOUT)


def run_case(program, name, prepare, failures):
    with Session(program, prepare) as session:
        try:
            # Once the program is on the accessibility bus, the toolkit's
            # bridge would be waiting on the registry.
            address, bus = accessibility_bus(os.environ)
            try:
                wait_until("the program on the accessibility bus", lambda: on_bus(bus, session.process.pid),
                           START_TIMEOUT)
            finally:
                bus.close_sync(None)
            wait_until("the line that the registry does not answer", lambda: said(session, SILENCE), STEP_TIMEOUT)
            thai_window_opens(session)
            if session.registry is not None:
                os.kill(session.registry, signal.SIGCONT)
                tree = a11y_test.Tree(session.process.pid)
                wait_until("the program on the accessibility bus once the registry goes on", tree.application,
                           START_TIMEOUT)
            if session.process.poll() is not None:
                raise Failure(f"the program ended with status {session.process.returncode}")
        except Failure as failure:
            failures.append(f"{name}: {failure}")
            return session.logs()
    return ""


CASES = [("stopped", stop_registry), ("silent", silent_registry)]


def run(program):
    failures = []
    logs = ""
    for name, prepare in CASES:
        logs += run_case(program, name, prepare, failures)
    return a11y_test.report("registry", failures, logs)


def main(argv):
    return a11y_test.entry(argv, __doc__, run)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
