"""The programs run and probed, the X servers and the desktop session they
run in, and the machine they run on."""

import datetime
import os
import platform
import re
import select
import socket
import subprocess
import time

from measuring.common import key_values


class Servers:
    """The X servers, the desktop session and the programs started on them."""

    def run(self, command, timeout=600, extra_env=None):
        env = dict(self.env)
        if extra_env:
            env.update(extra_env)
        # A variable given as None is one the command must not see.
        env = {name: value for name, value in env.items() if value is not None}
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=timeout)
        return done

    # --- (a) start to a fully drawn window, from outside -----------------

    def probe_command(self, window_class, size, checks, program, learn=None, framed=False):
        command = [self.probe, "--class", window_class] + (["--size", size] if size else []) + ["--timeout", "20000"]
        if framed:
            command.append("--framed")
        for x, y, colour in checks:
            command += ["--check", f"{x},{y},{colour}"]
        if learn is not None:
            command += ["--learn", str(learn)]
        return command + ["--"] + program

    def commit_probe_command(self, size, program):
        return [self.commit_probe, "--size", size, "--timeout", "20000", "--"] + program

    def learn(self, window_class, size, points, program, extra_env=None, framed=False):
        command = self.probe_command(window_class, size, [(x, y, "0") for x, y in points], program, learn=1500,
                                     framed=framed)
        done = self.run(command, timeout=60, extra_env=extra_env)
        self.learnt_size = key_values(done.stdout).get("size")
        checks = []
        for line in done.stdout.splitlines():
            m = re.match(r"^(-?\d+),(-?\d+),([0-9A-F]{6})$", line.strip())
            if m:
                checks.append((int(m.group(1)), int(m.group(2)), m.group(3)))
        if len(checks) != len(points):
            raise RuntimeError(f"could not learn how {program[0]} looks: {done.stderr.strip()[-400:]}")
        return checks

    # Processes started on behalf of this run carry the mark in their
    # environment, so they are told apart from everything else on the machine.
    def marked(self, names=("dbus-launch", "dbus-daemon")):
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/comm", encoding="utf-8") as f:
                    comm = f.read().strip()
                if comm not in names:
                    continue
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if self.mark.encode() in f.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                continue
        return found

    def end_processes(self, pids):
        for pid in pids:
            try:
                os.kill(pid, 15)
            except OSError:
                pass
        until = time.monotonic() + 5
        while time.monotonic() < until and any(os.path.exists(f"/proc/{pid}") and
                                               not open(f"/proc/{pid}/stat").read().split()[2] == "Z"
                                               for pid in pids):
            time.sleep(0.01)

    def start_desktop(self):
        """A private session bus with the AT-SPI bus on it, as a desktop session has."""
        env = dict(self.env)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        daemon = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1"], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30)
        address = daemon.stdout.strip().splitlines()[0] if daemon.stdout.strip() else ""
        if daemon.returncode != 0 or not address:
            raise RuntimeError(f"could not start a session bus: {daemon.stderr.strip()[-300:]}")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        launcher = next((p for p in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                         if os.path.exists(p)), None)
        if launcher is None:
            raise RuntimeError("at-spi-bus-launcher is missing (package at-spi2-core)")
        self.desktop_launcher = subprocess.Popen([launcher, "--launch-immediately"], env=env,
                                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Ready once the AT-SPI bus answers with its address.
        for _ in range(300):
            done = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                   "org.a11y.Bus.GetAddress"], env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
            if done.returncode == 0 and "unix:" in done.stdout:
                break
            time.sleep(0.05)
        else:
            raise RuntimeError("the AT-SPI bus did not start")
        return {"DBUS_SESSION_BUS_ADDRESS": address}

    def stop_desktop(self):
        launcher = getattr(self, "desktop_launcher", None)
        if launcher is not None:
            launcher.terminate()
            launcher.wait(timeout=10)
            self.desktop_launcher = None
        self.end_processes(self.marked(("dbus-daemon", "dbus-launch", "at-spi2-registr", "at-spi-bus-laun")))

    def start_weston(self, screen):
        """A headless weston with its Xwayland module, as the Wayland suite
        starts it: the environment that puts a program on it, Wayland and X11
        both, as a Wayland desktop session gives them."""
        home = os.path.join(self.runtime_dir, "weston-home")
        os.makedirs(home, exist_ok=True)
        log_path = os.path.join(self.runtime_dir, "weston.log")
        notify = os.path.join(self.runtime_dir, "weston-notify")
        socket_name = f"zv-bench-{os.getpid()}"
        width, height = screen.split("x")
        ready = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        try:
            ready.bind(notify)
            # Neither weston nor its shell may read the user's settings.
            env = dict(self.env, NOTIFY_SOCKET=notify, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
            env.pop("DISPLAY", None)
            self.weston = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", f"--width={width}", f"--height={height}",
                 f"--socket={socket_name}", "--idle-time=0", "--no-config", "--modules=systemd-notify.so,xwayland.so",
                 f"--log={log_path}"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # Weston says READY=1 on a datagram socket, as a service does to
            # systemd, once its clients can connect.
            until = time.monotonic() + 30
            while True:
                if self.weston.poll() is not None or time.monotonic() > until:
                    raise RuntimeError(f"weston did not start: {self.tail(log_path)}")
                if select.select([ready], [], [], 0.5)[0] and b"READY=1" in ready.recv(4096).split(b"\n"):
                    break
        finally:
            ready.close()
            os.unlink(notify)
        # The Xwayland module names the X display it listens on; the server
        # itself starts when the first X client connects.
        display = None
        for _ in range(100):
            with open(log_path, encoding="utf-8", errors="replace") as f:
                found = re.findall(r"xserver listening on display (:\d+)", f.read())
            if found:
                display = found[-1]
                break
            time.sleep(0.05)
        if display is None:
            self.stop_weston()
            raise RuntimeError(f"weston's Xwayland module named no X display: {self.tail(log_path)}")
        return {"WAYLAND_DISPLAY": socket_name, "DISPLAY": display, "XDG_SESSION_TYPE": "wayland"}

    @staticmethod
    def tail(path):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                return f.read().strip()[-400:]
        except OSError:
            return "no log"

    def stop_weston(self):
        weston = getattr(self, "weston", None)
        if weston is not None:
            # Weston ends the Xwayland server it started.
            weston.terminate()
            weston.wait(timeout=10)
            self.weston = None

    def start_server(self, screen):
        """A private Xvfb of the given size; its display, e.g. ":92"."""
        read, write = os.pipe()
        # The server picks a free display itself and writes its number to
        # the descriptor it is given.
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{screen}x24", "-nolisten",
                                   "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, env=self.env)
        os.close(write)
        number = b""
        until = time.monotonic() + 10
        while not number.endswith(b"\n") and time.monotonic() < until:
            ready, _, _ = select.select([read], [], [], 0.1)
            if ready:
                chunk = os.read(read, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read)
        if not number.strip():
            server.kill()
            server.wait()
            raise RuntimeError(f"Xvfb with a {screen} screen did not start")
        self.server = server
        return f":{number.decode().strip()}"

    def stop_server(self):
        server = getattr(self, "server", None)
        if server is not None:
            server.terminate()
            server.wait(timeout=10)
            self.server = None

    def machine(self):
        cpu = "unknown"
        try:
            with open("/proc/cpuinfo", encoding="utf-8") as f:
                for line in f:
                    if line.startswith("model name"):
                        cpu = line.split(":", 1)[1].strip()
                        break
        except OSError:
            pass

        def package(name):
            done = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
            return done.stdout.strip() or "not installed"

        return {"date": datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z"),
                "nproc": os.cpu_count(), "cpu": cpu, "kernel": platform.release(),
                "qt": package("libqt6widgets6"), "gperiodic": package("gperiodic"),
                "valgrind": package("valgrind"), "xvfb": package("xvfb"), "weston": package("weston"),
                "xwayland": package("xwayland"), "qt6-wayland": package("qt6-wayland")}
