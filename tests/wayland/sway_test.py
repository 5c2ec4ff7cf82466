#!/usr/bin/python3
"""Runs the program on a Wayland compositor that draws title bars for its
clients (xdg-decoration): sway, headless, on a socket in a private runtime
directory.

Usage: sway_test.py PROGRAM

There the program must draw no title bar of its own and leave the choice to
the toolkit, which lets the compositor draw it: the program's protocol trace
(WAYLAND_DEBUG=client) shows the compositor taking the title bar
(zxdg_toplevel_decoration_v1.configure with mode 2, server side), and
Form1's first buffer is its bare client area. Nothing else may be written to
standard error.

sway refuses to run as root, so it runs as the unprivileged user "nobody"
(setpriv); the program, run as the test's own user, reaches its socket by
path. Exit status: 0 passed, 1 failed (also when a tool it needs is missing).
"""

import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

NOBODY = 65534
START_TIMEOUT = 20.0
# Form1's client area in pixels at scale 1, menu bar included.
FORM1_CLIENT = (792, 598)
SERVER_SIDE = 2


def trace_facts(trace):
    """From a client's protocol trace: the size of the first buffer attached
    to the toplevel's surface ((0, 0) before one) and the decoration modes the
    compositor configured."""
    surface, toplevel_of, buffers, first = None, {}, {}, (0, 0)
    for line in trace.splitlines():
        made = re.search(r"-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", line)
        if made:
            toplevel_of[made.group(1)] = made.group(2)
        made = re.search(r"-> xdg_surface@(\d+)\.get_toplevel\(", line)
        if made and surface is None:
            surface = toplevel_of.get(made.group(1))
        made = re.search(r"-> wl_shm_pool@\d+\.create_buffer\(new id wl_buffer@(\d+), \d+, (\d+), (\d+),", line)
        if made:
            buffers[made.group(1)] = (int(made.group(2)), int(made.group(3)))
        made = re.search(r"-> wl_surface@(\d+)\.attach\(wl_buffer@(\d+),", line)
        if made and made.group(1) == surface and first == (0, 0):
            first = buffers.get(made.group(2), (0, 0))
    modes = [int(m) for m in re.findall(r"zxdg_toplevel_decoration_v1@\d+\.configure\((\d+)\)", trace)]
    return first, modes


def run(program):
    failures = []
    with tempfile.TemporaryDirectory(prefix="zv-sway-") as directory:
        runtime = os.path.join(directory, "runtime")
        os.mkdir(runtime, 0o700)
        os.chown(runtime, NOBODY, NOBODY)
        os.chmod(directory, 0o755)
        config = os.path.join(directory, "config")
        with open(config, "w", encoding="utf-8") as f:
            f.write("xwayland disable\n")
        os.chmod(config, 0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": runtime, "HOME": runtime,
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        with open(os.path.join(directory, "sway.log"), "wb") as log:
            sway = subprocess.Popen(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                                     "sway", "-c", config], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=subprocess.STDOUT, start_new_session=True)
        program_process = None
        try:
            deadline = time.monotonic() + START_TIMEOUT
            socket = None
            while socket is None:
                if sway.poll() is not None:
                    raise RuntimeError(f"sway ended at start with status {sway.returncode}")
                if time.monotonic() > deadline:
                    raise RuntimeError(f"sway made no socket within {START_TIMEOUT:.0f} s")
                names = [n for n in os.listdir(runtime) if re.fullmatch(r"wayland-\d+", n)]
                socket = os.path.join(runtime, names[0]) if names else None
                time.sleep(0.05)
            program_env = {key: value for key, value in os.environ.items()
                           if not key.startswith(("QT_", "WAYLAND_", "DISPLAY", "DBUS_"))}
            own = os.path.join(directory, "program-runtime")
            os.mkdir(own, 0o700)
            program_env.update(WAYLAND_DISPLAY=socket, XDG_SESSION_TYPE="wayland", WAYLAND_DEBUG="client",
                               DBUS_SESSION_BUS_ADDRESS="disabled:", XDG_RUNTIME_DIR=own)
            program_env.pop("DISPLAY", None)
            program_process = subprocess.Popen([program], env=program_env, stdin=subprocess.DEVNULL,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            trace, deadline = b"", time.monotonic() + START_TIMEOUT
            # Until the first whole frame is handed over.
            while trace_facts(trace.decode(errors="replace"))[0] == (0, 0) and time.monotonic() < deadline:
                if select.select([program_process.stderr], [], [], 0.5)[0]:
                    chunk = os.read(program_process.stderr.fileno(), 65536)
                    if not chunk:
                        break
                    trace += chunk
            text = trace.decode(errors="replace")
            first, modes = trace_facts(text)
            if SERVER_SIDE not in modes:
                failures.append(f"the compositor was not left the title bar: decoration modes {modes}")
            if first != FORM1_CLIENT:
                failures.append(f"Form1's first buffer is {first[0]}x{first[1]}, not its bare "
                                f"{FORM1_CLIENT[0]}x{FORM1_CLIENT[1]} client area")
            said = [line for line in text.splitlines() if line and not line.startswith("[")]
            if said:
                failures.append(f"the program wrote to standard error: {said[:5]}")
        except RuntimeError as error:
            failures.append(str(error))
        finally:
            if program_process is not None:
                program_process.kill()
                program_process.wait()
                program_process.stderr.close()
            os.killpg(sway.pid, 9)
            sway.wait()
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("PASS: sway")
    return 1 if failures else 0


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    missing = [f"{tool} (Debian package {package})" for tool, package in (("sway", "sway"), ("setpriv", "util-linux"))
               if shutil.which(tool) is None]
    if missing:
        print("FAIL: missing " + "; ".join(missing))
        return 1
    return run(os.path.abspath(argv[1]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
