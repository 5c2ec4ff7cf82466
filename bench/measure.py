#!/usr/bin/env python3
"""Runs every benchmark against already built programs and writes the report.

bench/run builds the programs and calls this on a private X server; by hand:

    bench/with-xvfb bench/measure.py --build BUILD_DIR --out bench/RESULTS.md

--smoke runs each measurement once, with the fewest iterations, to prove the
tooling works; its figures mean nothing.
"""

import argparse
import datetime
import os
import platform
import random
import re
import select
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# Form1 as it looks when completely drawn, in pixels relative to its window:
# the menu bar, the window colour, the H button (its face and a pixel of its
# letter), a metal, a metalloid and a nonmetal, the title, the Exit button,
# the far corner and a text box.
OURS_CHECKS = [
    (5, 5, "EFEFEF"), (10, 40, "00C0C0"), (61, 166, "FFC0FF"), (71, 177, "000000"),
    (61, 206, "C0C0FF"), (541, 206, "FFE0C0"), (581, 206, "FF8080"), (421, 41, "FFFF00"),
    (620, 558, "FF0000"), (780, 590, "00C0C0"), (215, 125, "C0FFFF"),
]
OURS_SIZE = "792x598"

# The floor's window has the same layout, so the same places are looked at;
# their colours are learnt from the settled window, since the Fusion style
# shades the buttons.
FLOOR_POINTS = [(x, y) for x, y, _ in OURS_CHECKS]

# The fourth condition: a 3840x2160 screen on an X server of its own, every
# program at QT_SCALE_FACTOR=2. Windows are twice as large and the same
# places are looked at twice as far from their corner, but for the pixel of
# the H: its glyph, drawn at twice the size, puts the crossbar a row below
# the doubled place, so a pixel of the letter's left stem is looked at.
SCALE_2X = 2
SCREEN_2X = "3840x2160"
OURS_SIZE_2X = "1584x1196"
OURS_CHECKS_2X = [(140, 358, colour) if (x, y) == (71, 177) else (x * SCALE_2X, y * SCALE_2X, colour)
                  for x, y, colour in OURS_CHECKS]
FLOOR_POINTS_2X = [(x * SCALE_2X, y * SCALE_2X) for x, y in FLOOR_POINTS]

# The empty Qt window (bench/floor/empty.cpp) at 2x: its strip of the menu
# bar's colour at both ends, and Form1's background beside the strip and in
# the far corner.
EMPTY_CHECKS_2X = [(10, 10, "EFEFEF"), (1573, 10, "EFEFEF"), (10, 60, "00C0C0"), (1573, 1185, "00C0C0")]
# The same places at scale 1, where the strip is half as tall.
EMPTY_CHECKS_1X = [(10, 10, "EFEFEF"), (781, 10, "EFEFEF"), (10, 30, "00C0C0"), (781, 587, "00C0C0")]
# On the 2x condition's server, ours and the empty window also start at scale
# 1, so that the report can tell what scale 2 costs from what the window costs.
SCALE_1_OURS = "ours at scale 1"
SCALE_1_EMPTY = "empty window at scale 1, bus disabled"

# GPeriodic's main window: its menu bar, the H, Li, He, Og, La and Yb cells,
# a cell in the middle of the table, the gap above the lanthanides and a pixel
# of the letter F of Fe. Colours are learnt from the settled window.
GPERIODIC_SIZE = "1102x531"
GPERIODIC_POINTS = [(10, 10), (8, 40), (15, 100), (1070, 40), (1070, 360), (130, 440), (960, 500),
                    (600, 200), (560, 380), (455, 191)]

# Functions whose inclusive instruction counts explain where start-up goes.
BREAKDOWN = [
    ("QApplication construction (platform plugin, X connection)", r"QApplication::QApplication\(int&, char\*\*, int\)"),
    ("Font lookups, QFontDatabasePrivate::findFont", r"QFontDatabasePrivate::findFont\("),
    ("  font list, QFontconfigDatabase::populateFontDatabase", r"QFontconfigDatabase::populateFontDatabase\(\)"),
    ("    fontconfig start-up, FcInit (configuration files and caches)", r"FcInit$"),
    ("  fontconfig matching, FcFontMatch", r"FcFontMatch$"),
    ("  font engine creation, QFontEngineFT::init", r"QFontEngineFT::init\("),
    ("Window construction: runtime::FormWindow::FormWindow", r"runtime::FormWindow::FormWindow\("),
    ("Window construction: floorwindow::build", r"floorwindow::build\("),
    ("  controls, runtime::FormWindow::buildControls", r"runtime::FormWindow::buildControls\(\)"),
    ("    runtime::FormButton::FormButton", r"runtime::FormButton::FormButton\("),
    ("    QAbstractButton::setText", r"QAbstractButton::setText\(QString const&\)"),
    ("  QLineEdit constructors (the first one meets the font database)", r"QLineEdit::QLineEdit\(QWidget\*\)"),
    ("  menu bar, runtime::FormWindow::buildMenu", r"runtime::FormWindow::buildMenu\(\)"),
    ("  menu bar layout, QMenuBar::sizeHint", r"QMenuBar::sizeHint\(\) const"),
    ("  cursor decoding, runtime::cursorOf", r"runtime::cursorOf\("),
    ("  binding check, runtime::FormWindow::checkBindings", r"runtime::FormWindow::checkBindings\(\) const"),
    ("Showing, QWidget::setVisible", r"QWidget::setVisible\(bool\)"),
    ("Painting, QWidgetRepaintManager::sync", r"QWidgetRepaintManager::sync\(QWidget\*, QRegion const&\)"),
    ("  element buttons, runtime::FormButton::paintEvent", r"runtime::FormButton::paintEvent\("),
    ("    bevel lines, QPainter::drawLines(QLineF)", r"QPainter::drawLines\(QLineF const\*, int\)"),
    ("    filled rectangles, QPainter::fillRect(QRect, QColor)", r"QPainter::fillRect\(QRect const&, QColor const&\)"),
    ("    text, QPainter::drawText(QRect, flags, QString)", r"QPainter::drawText\(QRect const&, int, QString const&, QRect\*\)"),
    ("    text, QPainter::drawStaticText", r"QPainter::drawStaticText\("),
    ("  window surface, runtime::Surface::paintEvent", r"runtime::Surface::paintEvent\("),
    ("  text boxes, runtime::TextBox::paintEvent", r"runtime::TextBox::paintEvent\("),
    ("  glyph rasterising, QFontEngineFT::loadGlyph", r"QFontEngineFT::loadGlyph\("),
    ("  Fusion bevels, QFusionStyle::drawPrimitive", r"QFusionStyle::drawPrimitive\("),
    ("  picture decoding, runtime::imageOf", r"runtime::imageOf\("),
    ("Destruction, QWidget::~QWidget", r"QWidget::~QWidget\(\)$"),
]


def log(message):
    print(f"[bench] {message}", file=sys.stderr, flush=True)


def summary(values):
    values = sorted(values)
    if not values:
        return None
    n = len(values)

    def q(p):
        at = p * (n - 1)
        low = int(at)
        high = min(low + 1, n - 1)
        return values[low] + (values[high] - values[low]) * (at - low)

    return {"n": n, "median": statistics.median(values), "min": values[0], "max": values[-1],
            "q1": q(0.25), "q3": q(0.75)}


def paired_ratio(a_by_round, b_by_round, resamples=2000):
    """B's median over A's from the rounds both have, with a 95 % interval.

    The interval is a bootstrap over rounds, each drawn with both of its
    starts, so a change in the machine's load during the run, which falls on
    both alike, does not widen it."""
    rounds = sorted(set(a_by_round) & set(b_by_round))
    if not rounds:
        return None
    a = [a_by_round[r] for r in rounds]
    b = [b_by_round[r] for r in rounds]
    n = len(rounds)
    ratio = statistics.median(b) / statistics.median(a)
    # A fixed seed: the same figures give the same interval.
    rng = random.Random(24)
    ratios = []
    for _ in range(resamples):
        pick = [rng.randrange(n) for _ in range(n)]
        ratios.append(statistics.median(b[i] for i in pick) / statistics.median(a[i] for i in pick))
    ratios.sort()
    return {"n": n, "ratio": ratio, "low": ratios[int(0.025 * resamples)],
            "high": ratios[int(0.975 * resamples) - 1]}


def key_values(text):
    result = {}
    for line in text.splitlines():
        m = re.match(r"^([a-z0-9_]+)=(.*)$", line.strip())
        if m:
            result[m.group(1)] = m.group(2)
    return result


# The in-process harness subjects: program, arguments after the mode.
HARNESS = {
    "ours": ("bench-ours", []),
    "floor": ("bench-floor", []),
    "floor-css": ("bench-floor", ["--css"]),
}


class Bench:
    def __init__(self, args):
        self.args = args
        self.build = os.path.abspath(args.build)
        self.bin = os.path.join(self.build, "bench")
        self.ours = os.path.join(self.build, "app", "program", "zumo-vellacor")
        self.probe = os.path.join(self.bin, "drawn-probe")
        self.floor = os.path.join(self.bin, "zv-floor")
        self.empty = os.path.join(self.bin, "zv-empty")
        if args.ours:
            self.ours = os.path.abspath(args.ours)
        self.runtime_dir = tempfile.mkdtemp(prefix="zv-bench-xdg-")
        os.chmod(self.runtime_dir, 0o700)
        self.env = dict(os.environ)
        self.env.update({"DISPLAY": args.display, "XDG_RUNTIME_DIR": self.runtime_dir})
        # Every program starts on the same footing: the X11 platform, no
        # session or accessibility bus unless a condition gives one, no Qt
        # debugging output.
        for name in ("QT_QPA_PLATFORM", "QT_DEBUG_PLUGINS", "QT_LOGGING_RULES", "WAYLAND_DISPLAY",
                     "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "FONTCONFIG_FILE", "FONTCONFIG_PATH"):
            self.env.pop(name, None)
        self.mark = f"ZV_BENCH_RUN={os.getpid()}-{time.time_ns()}"
        self.env[self.mark.split("=")[0]] = self.mark.split("=", 1)[1]
        self.font_config = os.path.abspath(args.font_config) if args.font_config else None
        if args.smoke:
            # The smoke test may run in a sanitizer build; leaks are the test
            # suite's business, not this one's.
            self.env["ASAN_OPTIONS"] = self.env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        self.commands = {}
        self.failures = []
        self.load_start = f"{os.getloadavg()[0]:.2f}"

    def run(self, command, timeout=600, extra_env=None):
        env = dict(self.env)
        if extra_env:
            env.update(extra_env)
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=timeout)
        return done

    # --- (a) start to a fully drawn window, from outside -----------------

    def probe_command(self, window_class, size, checks, program, learn=None):
        command = [self.probe, "--class", window_class] + (["--size", size] if size else []) + ["--timeout", "20000"]
        for x, y, colour in checks:
            command += ["--check", f"{x},{y},{colour}"]
        if learn is not None:
            command += ["--learn", str(learn)]
        return command + ["--"] + program

    def learn(self, window_class, size, points, program, extra_env=None):
        command = self.probe_command(window_class, size, [(x, y, "0") for x, y in points], program, learn=1500)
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

    def conditions(self):
        result = [("bare", {})]
        result.append(("desktop", None))
        if self.font_config:
            result.append(("fonts", {"FONTCONFIG_FILE": self.font_config}))
        elif "fonts" in self.args.conditions:
            self.failures.append("no desktop font set given (--font-config); that condition is left out")
        result.append(("2x", None))
        return [(name, extra) for name, extra in result if name in self.args.conditions]

    def startup(self):
        """(a) in every condition, each subject interleaved with the others."""
        self.startup_results = {}
        self.startup_checks = {}
        self.leftovers = {}
        for condition, extra in self.conditions():
            log(f"  condition: {condition}")
            try:
                if condition == "desktop":
                    extra = self.start_desktop()
                elif condition == "2x":
                    display = self.start_server(SCREEN_2X)
                    log(f"  Xvfb {SCREEN_2X} on {display}")
                    extra = {"DISPLAY": display, "QT_SCALE_FACTOR": str(SCALE_2X)}
                self.startup_in(condition, extra)
            finally:
                if condition == "desktop":
                    self.stop_desktop()
                elif condition == "2x":
                    self.end_processes(self.marked())
                    self.stop_server()

    def startup_in(self, condition, extra):
        scaled = condition == "2x"
        size, checks = (OURS_SIZE_2X, OURS_CHECKS_2X) if scaled else (OURS_SIZE, OURS_CHECKS)
        subjects = [("ours", "zumo-vellacor", size, checks, [self.ours], {})]
        if self.args.baseline:
            subjects.append(("baseline", "zumo-vellacor", size, checks, [os.path.abspath(self.args.baseline)], {}))
        if self.args.builds_only:
            pass
        elif scaled:
            # GPeriodic does not scale; the anchor at 2x is the empty Qt
            # window of the same size at the same scale. Both Qt programs are
            # told that there is no bus, as ours tells itself when it finds
            # none: what libdbus starting one costs is priced at 1x, and here
            # it would only hide the cost of drawing at scale.
            no_bus = {"DBUS_SESSION_BUS_ADDRESS": "disabled:"}
            floor_checks = self.learn("zv-floor", size, FLOOR_POINTS_2X, [self.floor], {**extra, **no_bus})
            subjects.append(("floor, bus disabled", "zv-floor", size, floor_checks, [self.floor], no_bus))
            subjects.append(("empty window, bus disabled", "zv-empty", size, EMPTY_CHECKS_2X,
                             [self.empty, OURS_SIZE], no_bus))
            # Ours and the empty window once more at scale 1 on the same
            # server: what scale 2 costs each of them, apart from what the
            # window costs at any scale.
            one = {"QT_SCALE_FACTOR": "1"}
            subjects.append((SCALE_1_OURS, "zumo-vellacor", OURS_SIZE, OURS_CHECKS, [self.ours], one))
            subjects.append((SCALE_1_EMPTY, "zv-empty", OURS_SIZE, EMPTY_CHECKS_1X, [self.empty, OURS_SIZE],
                             {**no_bus, **one}))
        else:
            if self.has_gperiodic:
                # GPeriodic's window is as large as its font makes it: its
                # size is learnt with its colours.
                checks = self.learn("gperiodic", None, GPERIODIC_POINTS, [self.gperiodic], extra)
                subjects.append(("gperiodic", "gperiodic", self.learnt_size or GPERIODIC_SIZE, checks,
                                 [self.gperiodic], {}))
            floor_checks = self.learn("zv-floor", size, FLOOR_POINTS, [self.floor], extra)
            subjects.append(("floor", "zv-floor", size, floor_checks, [self.floor], {}))
        if condition == "bare" and not self.args.builds_only:
            # The floor once more, told that there is no bus: the difference
            # is what libdbus starting a bus for the display costs.
            subjects.append(("floor, bus disabled", "zv-floor", OURS_SIZE, floor_checks, [self.floor],
                             {"DBUS_SESSION_BUS_ADDRESS": "disabled:"}))
        self.end_processes(self.marked())
        self.startup_checks[condition] = {name: checks for name, _, _, checks, _, _ in subjects}
        results = {name: {"drawn": [], "mapped": [], "left": 0, "by_round": {}} for name, *_ in subjects}
        before = set(self.marked())
        rounds = 1 if self.args.smoke else self.args.runs
        # One unrecorded round first: caches on disk and in the kernel are
        # then as warm for every program as for the others.
        for round_number in range(rounds + (0 if self.args.smoke else 1)):
            # Each round starts one program further on, so that every program
            # follows every other equally often: a start can be slowed by what
            # the one before it left behind (the kernel freeing its memory, the
            # server its resources).
            turn = round_number % len(subjects)
            for name, window_class, size, checks, program, own_env in subjects[turn:] + subjects[:turn]:
                command = self.probe_command(window_class, size, checks, program)
                self.commands[f"startup-{condition}-{name}"] = command
                done = self.run(command, timeout=60, extra_env={**extra, **own_env})
                # A bus a program started for the display outlives it; it is
                # counted and ended, so that every run starts without one.
                left = [pid for pid in self.marked() if pid not in before]
                results[name]["left"] += 1 if left else 0
                self.end_processes(left)
                values = key_values(done.stdout.replace(" ", "\n"))
                if done.returncode != 0 or "drawn_ms" not in values:
                    self.failures.append(f"start-up run of {name} ({condition}): {done.stderr.strip()[-300:]}")
                    continue
                if round_number == 0 and not self.args.smoke:
                    continue
                results[name]["drawn"].append(float(values["drawn_ms"]))
                results[name]["by_round"][round_number] = float(values["drawn_ms"])
                results[name]["mapped"].append(float(values["mapped_ms"]))
        self.startup_results[condition] = {
            name: {"drawn": summary(r["drawn"]), "mapped": summary(r["mapped"]), "left": r["left"],
                   "runs": rounds + (0 if self.args.smoke else 1), "by_round": r["by_round"],
                   "after_map": summary([d - m for d, m in zip(r["drawn"], r["mapped"])])}
            for name, r in results.items()}

    def damage_profile(self):
        """When each window is mapped and what is drawn into it afterwards."""
        probe = os.path.join(self.bin, "damage-probe")
        runs = 1 if self.args.smoke else 5
        subjects = [("ours", "zumo-vellacor", OURS_SIZE, [self.ours])]
        if self.args.baseline:
            subjects.append(("baseline", "zumo-vellacor", OURS_SIZE, [self.args.baseline]))
        if self.has_gperiodic:
            subjects.append(("gperiodic", "gperiodic", GPERIODIC_SIZE, [self.gperiodic]))
        subjects.append(("floor", "zv-floor", OURS_SIZE, [self.floor]))
        self.damage = {name: [] for name, *_ in subjects}
        for _ in range(runs):
            for name, window_class, size, program in subjects:
                command = [probe, "--class", window_class, "--size", size, "--quiet", "500", "--"] + program
                self.commands[f"damage-{name}"] = command
                done = self.run(command, timeout=60)
                self.end_processes(self.marked())
                values = key_values(done.stdout.replace(" ", "\n"))
                if done.returncode != 0 or "last_damage_ms" not in values:
                    self.failures.append(f"damage probe of {name}: {done.stderr.strip()[-300:]}")
                    continue
                events = [line.split("=", 1)[1] for line in done.stdout.splitlines() if line.startswith("damage=")]
                self.damage[name].append({"mapped": float(values["mapped_ms"]),
                                          "last": float(values["last_damage_ms"]), "events": events})

    # --- (b) instructions to the first complete paint --------------------

    def callgrind(self):
        """Instruction counts: to the first complete paint, and per switch."""
        out_dir = self.args.callgrind_dir
        os.makedirs(out_dir, exist_ok=True)
        self.callgrind_results = {}
        self.callgrind_fonts = {}
        self.switch_ir = {}
        n = self.args.callgrind_switches
        jobs = []
        for name in ("ours", "floor", "floor-css"):
            jobs.append(("start", name, ["first-paint"]))
        # The same start-up with the desktop's font set: the difference is
        # what the extra faces cost.
        if self.font_config:
            for name in ("ours", "floor"):
                jobs.append(("start-fonts", name, ["first-paint"]))
        for name in ("ours", "floor"):
            jobs.append(("switch", name, ["switch", str(n)]))
        running = []

        def finish(job, process, out, command):
            kind, name, _ = job
            stdout, stderr = process.communicate()
            dumps = {}
            for path in [out] + [f"{out}.{i}" for i in range(1, 4)]:
                if not os.path.exists(path):
                    continue
                desc, total = "", None
                with open(path, encoding="utf-8", errors="replace") as f:
                    for line in f:
                        if line.startswith("desc: Trigger:"):
                            desc = line.split(":", 2)[2].strip()
                        elif line.startswith("totals:") or line.startswith("summary:"):
                            total = int(line.split()[1])
                if total is not None:
                    dumps[path] = (desc, total)
            if process.returncode != 0 or not dumps:
                self.failures.append(f"callgrind of {name} ({kind}): {stderr.strip()[-300:]}")
                return
            if kind == "start-fonts":
                self.callgrind_fonts[name] = dumps[out][1]
            elif kind == "start":
                self.callgrind_results[name] = {"total": dumps[out][1], "file": out,
                                                "functions": self.inclusive(out), "objects": self.by_object(out)}
            else:
                part = next((p for p, (d, _) in dumps.items() if "switches" in d), None)
                if part is None:
                    self.failures.append(f"callgrind of {name} ({kind}): no dump of the switches")
                    return
                counted = n - 2
                self.switch_ir[name] = {"per_switch": dumps[part][1] / counted, "counted": counted, "file": part,
                                        "functions": {k: v / counted for k, v in self.inclusive(part).items()}}

        for job in jobs:
            kind, name, args = job
            program, extra = HARNESS[name]
            out = os.path.join(out_dir, f"callgrind.{kind}.{name}.out")
            for stale in [out] + [f"{out}.{i}" for i in range(1, 4)]:
                if os.path.exists(stale):
                    os.remove(stale)
            command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                       os.path.join(self.bin, program)] + args + extra
            self.commands[f"callgrind-{kind}-{name}"] = command
            # Instruction counts do not depend on what else runs, so two
            # programs are counted at once.
            if len(running) == 2:
                finish(*running.pop(0))
            env = dict(self.env)
            if kind == "start-fonts":
                env["FONTCONFIG_FILE"] = self.font_config
            process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       text=True)
            running.append((job, process, out, command))
        while running:
            finish(*running.pop(0))

    def annotate(self, out, inclusive):
        done = subprocess.run(["callgrind_annotate", f"--inclusive={'yes' if inclusive else 'no'}",
                               "--threshold=100", "--auto=no", out],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        rows = []
        for line in done.stdout.splitlines():
            m = re.match(r"^\s*([\d,]+)\s+\([^)]*\)\s+(.*)$", line)
            if m:
                rows.append((int(m.group(1).replace(",", "")), m.group(2)))
        return rows

    def inclusive(self, out):
        rows = self.annotate(out, True)
        found = {}
        for label, pattern in BREAKDOWN:
            for ir, where in rows:
                function = re.sub(r"^[^:]*:", "", where.split(" [")[0], count=1)
                # A recursive entry ('2) is already inside the outermost one.
                if re.search(r"'\d+$", function):
                    continue
                if re.match(pattern, function):
                    found[label] = found.get(label, 0) + ir
        return found

    def by_object(self, out):
        """Self cost per shared object, read from the callgrind file itself."""
        names = {}
        totals = {}
        current = "(unknown)"
        skip_next_cost = False

        def resolve(reference):
            m = re.match(r"^\((\d+)\)\s*(.*)$", reference)
            if not m:
                return reference.strip()
            if m.group(2):
                names[m.group(1)] = m.group(2).strip()
            return names.get(m.group(1), "(unknown)")

        with open(out, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("ob="):
                    current = resolve(line[3:])
                elif line.startswith("cob="):
                    resolve(line[4:])
                elif line.startswith("calls="):
                    # The cost line after a call is the callee's inclusive cost.
                    skip_next_cost = True
                elif line[:1].isdigit() or line[:1] in "+-*":
                    if skip_next_cost:
                        skip_next_cost = False
                        continue
                    fields = line.split()
                    if len(fields) >= 2:
                        obj = re.sub(r"\.so[.\d]*$", "", os.path.basename(current))
                        totals[obj] = totals.get(obj, 0) + int(fields[1])
        return totals

    # --- (c) and (d): switching and memory --------------------------------

    def harness(self, name, args, timeout=900):
        program, extra = HARNESS[name]
        command = [os.path.join(self.bin, program)] + args + extra
        done = self.run(command, timeout=timeout)
        if done.returncode != 0:
            self.failures.append(f"{' '.join(command)}: {done.stderr.strip()[-300:]}")
            return None, command
        return key_values(done.stdout), command

    def memory_at_start(self):
        runs = 1 if self.args.smoke else 7
        peaks = {"ours": [], "floor": [], "floor-css": []}
        for _ in range(runs):
            for name in peaks:
                values, command = self.harness(name, ["first-paint"])
                self.commands[f"memory-start-{name}"] = command
                if values:
                    peaks[name].append(int(values["start_vmhwm_kib"]))
        self.memory_start = {name: summary(v) for name, v in peaks.items()}

    def switching(self):
        rounds = 1 if self.args.smoke else 2
        count = 2 if self.args.smoke else self.args.switches // rounds
        times = {name: [] for name in HARNESS}
        # Rounds of every subject in turn, so that a change in the machine's
        # load during the run falls on all of them alike.
        for _ in range(rounds):
            for name in HARNESS:
                values, command = self.harness(name, ["switch", str(count)])
                self.commands[f"switch-{name}"] = command
                if values and values.get("switch_times_ms"):
                    times[name] += [float(t) for t in values["switch_times_ms"].split(",")]
        self.switch_results = {name: summary(t) for name, t in times.items() if t}

    def long_run(self):
        count = 4 if self.args.smoke else self.args.long_switches
        self.long_results = {}
        for name in ("ours", "floor"):
            values, command = self.harness(name, ["switch", str(count)])
            self.commands[f"long-{name}"] = command
            if values:
                self.long_results[name] = values

    # --- the report ------------------------------------------------------

    def count_faces(self):
        self.faces = {}
        for name, extra in (("machine", {}), ("fonts", {"FONTCONFIG_FILE": self.font_config} if self.font_config else None)):
            if extra is None:
                continue
            done = self.run(["fc-list", "--format", "%{file}:%{index}\\n"], extra_env=extra)
            self.faces[name] = len(set(done.stdout.split()))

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
                "valgrind": package("valgrind"), "xvfb": package("xvfb")}

    def run_all(self):
        self.gperiodic = shutil.which("gperiodic")
        self.has_gperiodic = self.gperiodic is not None
        steps = [("start-up as seen on the screen", self.startup), ("drawing after the map", self.damage_profile),
                 ("installed faces", self.count_faces)]
        if self.args.builds_only:
            steps = steps[:1]
        elif self.args.start_up_only:
            steps = steps[:2]
        elif not self.args.smoke:
            steps.append(("instruction counts under callgrind", self.callgrind))
        if not self.args.start_up_only and not self.args.builds_only:
            steps += [("memory after start", self.memory_at_start), ("window switching", self.switching),
                      ("memory over many switches", self.long_run)]
        for title, step in steps:
            log(title)
            started = time.monotonic()
            step()
            log(f"  {time.monotonic() - started:.1f} s")
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


CONDITION_TEXT = {
    "bare": "bare X server, no session bus",
    "desktop": "desktop session (session bus and AT-SPI bus)",
    "fonts": "desktop's font set (fonts-noto-core, fonts-noto-cjk)",
    "2x": f"{SCREEN_2X} screen at QT_SCALE_FACTOR={SCALE_2X}, bare",
}
ALL_CONDITIONS = list(CONDITION_TEXT)

# What ours is held against in each condition, and the goal: GPeriodic at
# 1x; at 2x, where GPeriodic does not scale, the empty Qt window.
ANCHOR = {"bare": ("gperiodic", "GPeriodic", 1.0), "desktop": ("gperiodic", "GPeriodic", 1.0),
          "fonts": ("gperiodic", "GPeriodic", 1.0), "2x": ("empty window, bus disabled", "the empty Qt window", 1.05)}
FLOOR_OF = {"2x": "floor, bus disabled"}

# The A/B table resolves a difference when the 95 % interval of the ratio is
# at most this wide: a real difference of that size then lies outside an
# interval around 1.
RESOLUTION = 0.03
# A bootstrap over a handful of rounds gives intervals far narrower than the
# truth; below this many rounds no verdict is given.
MIN_AB_ROUNDS = 10


def fmt(value, digits=1):
    return "n/a" if value is None else f"{value:,.{digits}f}"


def verdict(ok):
    return "**met**" if ok else "**missed**"


def command_text(command):
    return " ".join(shlex.quote(part) for part in command)


def breakdown_table(add, results, names, scale=1e6, unit="M", digits=1):
    add("| Function | " + " | ".join(names) + " |")
    add("|---|" + "---|" * len(names))
    for label, _ in BREAKDOWN:
        values = [results[n]["functions"].get(label) for n in names]
        if not any(values):
            continue
        add(f"| {label} | " + " | ".join("–" if v is None else f"{v / scale:,.{digits}f} {unit}" for v in values) + " |")
    add("")


def ab_table(b):
    """Ours against the baseline in each condition, as lines of a Markdown table."""
    rows = []
    for condition, results in getattr(b, "startup_results", {}).items():
        a, o = results.get("baseline"), results.get("ours")
        if not a or not o or not a["drawn"] or not o["drawn"]:
            continue
        r = paired_ratio(a["by_round"], o["by_round"])
        if r is None:
            continue
        if r["n"] < MIN_AB_ROUNDS:
            verdict_text = f"too few rounds to judge (fewer than {MIN_AB_ROUNDS})"
        elif r["high"] < 1:
            verdict_text = "B faster"
        elif r["low"] > 1:
            verdict_text = "B slower"
        else:
            verdict_text = "no difference resolved"
        resolved = "yes" if r["n"] >= MIN_AB_ROUNDS and r["high"] - r["low"] <= RESOLUTION * r["ratio"] else "no"
        ad, od = a["drawn"], o["drawn"]
        rows.append(f"| {condition} | {r['n']} | {fmt(ad['median'])} → {fmt(od['median'])} ms | {r['ratio']:.3f}x | "
                    f"{r['low']:.3f}–{r['high']:.3f} | {fmt(ad['q1'])}–{fmt(ad['q3'])} | "
                    f"{fmt(od['q1'])}–{fmt(od['q3'])} | {verdict_text} | {resolved} |")
    if not rows:
        return []
    return (["| Condition | rounds | drawn, median A → B | B/A | 95 % interval | IQR A | IQR B | | "
             f"resolves {RESOLUTION * 100:.0f} % |", "|---|---|---|---|---|---|---|---|---|"] + rows)


def scale_cost(results, empty):
    """Ours and the empty window at 2x over themselves at 1x, each a ratio of
    medians with its interval, or None where the 1x rows were not run."""
    pairs = [(SCALE_1_OURS, "ours"), (SCALE_1_EMPTY, empty)]
    if not all(results.get(a, {}).get("by_round") and results.get(b, {}).get("by_round") for a, b in pairs):
        return None
    return tuple(paired_ratio(results[a]["by_round"], results[b]["by_round"]) for a, b in pairs)


def write_report(b, path, started):
    m = b.machine()
    lines = []
    add = lines.append
    smoke = " (smoke run: one iteration each, figures meaningless)" if b.args.smoke else ""
    add(f"# Benchmark results{smoke}")
    add("")
    add("Written by `bench/run`, which builds the Release tree `build/bench`, starts a private")
    add(f"Xvfb (1280x1024, depth 24, no window manager; a second one of {SCREEN_2X} for the 2x")
    add("condition) and runs `bench/measure.py`. Every")
    add(f"figure below is from the run of {m['date']}, which took {time.monotonic() - started:.0f} s.")
    add("")
    add("| Machine | |")
    add("|---|---|")
    add(f"| CPU | {m['cpu']} |")
    add(f"| nproc | {m['nproc']} |")
    add(f"| Load average at the start / end of the run | {b.load_start} / {os.getloadavg()[0]:.2f} |")
    add(f"| Kernel | {m['kernel']} |")
    add(f"| Qt (libqt6widgets6) | {m['qt']} |")
    add(f"| GPeriodic | {m['gperiodic']} |")
    add(f"| Valgrind | {m['valgrind']} |")
    add(f"| Xvfb | {m['xvfb']} |")
    add("")
    add("Subjects: **ours** is the program (`zumo-vellacor`, or its own start-up code in `bench-ours`);")
    add("**floor** is `bench/floor`, the same window written as plain Qt Widgets with palettes (the")
    add("reference of the goals); **floor-css** is the floor coloured with per-widget style sheets.")
    add("")

    # Summary against the goals.
    add("## Figures against the goals")
    add("")
    add("| | Ours | Compared with | Ratio | Goal | |")
    add("|---|---|---|---|---|---|")
    sr = getattr(b, "startup_results", {})
    for condition, results in sr.items():
        anchor, anchor_text, goal = ANCHOR[condition]
        ours_a = results.get("ours", {}).get("drawn")
        an_a = results.get(anchor, {}).get("drawn")
        fl_a = results.get(FLOOR_OF.get(condition, "floor"), {}).get("drawn")
        if ours_a and an_a:
            ratio = ours_a["median"] / an_a["median"]
            floor_text = f"; floor {fmt(fl_a['median'])} ms ({ours_a['median'] / fl_a['median']:.2f}x)" if fl_a else ""
            add(f"| (a) exec to Form1 fully drawn, {CONDITION_TEXT[condition]}, median of {ours_a['n']} | "
                f"{fmt(ours_a['median'])} ms | {anchor_text} {fmt(an_a['median'])} ms{floor_text} | {ratio:.2f}x | "
                f"≤ {goal:.2f}x {anchor_text} | {verdict(ratio <= goal)} |")
        cost = scale_cost(results, anchor)
        if cost:
            ours_cost, empty_cost = cost
            add(f"| (a) what scale {SCALE_2X} costs: drawn at {SCALE_2X}x over drawn at 1x, same server, "
                f"{ours_cost['n']} rounds | {ours_cost['ratio']:.2f}x ({ours_cost['low']:.2f}–{ours_cost['high']:.2f}) | "
                f"the empty Qt window {empty_cost['ratio']:.2f}x ({empty_cost['low']:.2f}–{empty_cost['high']:.2f}) | "
                f"{ours_cost['ratio'] / empty_cost['ratio']:.2f}x | no goal set | |")
    cg = getattr(b, "callgrind_results", {})
    if "ours" in cg and "floor" in cg:
        ratio = cg["ours"]["total"] / cg["floor"]["total"]
        add(f"| (b) instructions, exec to the first complete paint | {cg['ours']['total'] / 1e6:,.1f} M Ir | floor "
            f"{cg['floor']['total'] / 1e6:,.1f} M Ir | {ratio:.2f}x | ≤ 1.15x floor | {verdict(ratio <= 1.15)} |")
    sw = getattr(b, "switch_results", {})
    if "ours" in sw and "floor" in sw:
        o, f = sw["ours"]["median"], sw["floor"]["median"]
        add(f"| (c) one language switch until the new window is painted, median of {sw['ours']['n']} | "
            f"{fmt(o, 2)} ms | floor switch {fmt(f, 2)} ms | {o / f:.2f}x | ≤ 1.00x floor | {verdict(o <= f)} |")
    si = getattr(b, "switch_ir", {})
    if "ours" in si and "floor" in si:
        o, f = si["ours"]["per_switch"], si["floor"]["per_switch"]
        add(f"| (c) instructions per switch (callgrind) | {o / 1e6:,.1f} M Ir | floor switch {f / 1e6:,.1f} M Ir | "
            f"{o / f:.2f}x | ≤ 1.00x floor | {verdict(o <= f)} |")
    ms = getattr(b, "memory_start", {})
    if ms.get("ours") and ms.get("floor"):
        o, f = ms["ours"]["median"], ms["floor"]["median"]
        add(f"| (d) peak RSS (VmHWM) at the first complete paint, median of {ms['ours']['n']} | {o / 1024:,.1f} MiB | "
            f"floor {f / 1024:,.1f} MiB | {o / f:.2f}x | ≤ 1.10x floor | {verdict(o <= 1.1 * f)} |")
    lr = getattr(b, "long_results", {})
    if "ours" in lr:
        o = lr["ours"]
        n = int(o["switch_count"])
        start = int(o["start_vmrss_kib"])
        end = int(o["end_vmrss_kib"])
        after_two = int(o.get("roundtrip_vmrss_kib", start))
        growth_all = (end - start) / 1024
        growth_steady = (end - after_two) / 1024
        floor_text = "n/a"
        if "floor" in lr:
            f = lr["floor"]
            floor_text = (f"floor {(int(f['end_vmrss_kib']) - int(f['start_vmrss_kib'])) / 1024:+.2f} MiB "
                          f"over {int(f['switch_count']):,} switches")
        add(f"| (d) VmRSS growth over {n:,} switches | {growth_all:+.2f} MiB from the first paint, of which "
            f"{growth_steady:+.2f} MiB after the first round trip | {floor_text} | | ≤ 2 MiB | "
            f"{verdict(growth_all <= 2.0)} from the first paint; {verdict(growth_steady <= 2.0)} after the "
            f"first round trip |")
    add("")
    ab = ab_table(b)
    if ab:
        add("## Ours (B) against the baseline (A)")
        add("")
        add(f"A is `{os.path.abspath(b.args.baseline)}`, B `{b.ours}`, started in turn in the same rounds.")
        add("B/A is the ratio of the medians of the time to a fully drawn Form1; its 95 % interval is a bootstrap")
        add("over the rounds, each with both of its starts. \"B faster\" or \"B slower\" when the interval leaves")
        add(f"out 1 (no verdict under {MIN_AB_ROUNDS} rounds); the run resolves {RESOLUTION * 100:.0f} % when the interval is at")
        add("most that wide (more rounds narrow it: `--runs`).")
        add("")
        for line in ab:
            add(line)
        add("")
    if b.failures:
        add("**Failed runs** (left out of the figures):")
        add("")
        for failure in b.failures:
            add(f"- `{failure}`")
        add("")

    # (a)
    add("## (a) Start to a fully drawn main window, seen from outside")
    add("")
    add("`bench/drawn-probe` forks and execs the program, then polls the X server about every")
    add("millisecond: it finds the program's viewable top-level window by WM_CLASS and size (the time")
    add("it is first seen is *mapped*) and reads single pixels of the screen with XGetImage until all")
    add("of the window's check pixels show their final colours (*drawn*). Time is from just before fork.")
    add("Programs run in turn after one unrecorded warm-up round, each round starting one program")
    add("further on (ours, GPeriodic, floor; GPeriodic, floor, ours; ...), so that each follows each")
    add("other equally often, in four conditions:")
    add("")
    add("- **bare**: the X server alone, no session bus. With dbus-x11 installed, libdbus starts a bus")
    add("  for the display when a program asks for the session bus; such a bus outlives the program, so")
    add("  it is counted and ended after every run, and every run starts without one. The row")
    add("  \"floor, bus disabled\" runs the floor with `DBUS_SESSION_BUS_ADDRESS=disabled:` to price that.")
    add("- **desktop**: a private session bus (`dbus-daemon --session`) with the AT-SPI bus running on it")
    add("  (`at-spi-bus-launcher --launch-immediately`), as in a GNOME or KDE session.")
    add("- **fonts**: as bare, with `FONTCONFIG_FILE` naming a private fonts.conf that includes the")
    add("  machine's own configuration and adds the faces of fonts-noto-core and fonts-noto-cjk")
    faces = getattr(b, "faces", {})
    if faces:
        add(f"  ({faces.get('machine', '?')} faces on the machine, {faces.get('fonts', '?')} with the desktop's set).")
    add(f"- **2x**: a second Xvfb with a {SCREEN_2X} screen and every program at `QT_SCALE_FACTOR={SCALE_2X}`, no")
    add(f"  session bus; windows are {OURS_SIZE_2X}. GPeriodic does not scale, so the anchor is `bench/zv-empty`, an")
    add("  empty Qt window of Form1's size started as the floor is (Fusion style, centred), painted in two colours;")
    add("  the floor runs too. Both run with `DBUS_SESSION_BUS_ADDRESS=disabled:`, as ours sets for itself when")
    add("  it finds no bus: the cost of libdbus starting one is priced in the bare condition. Ours and the empty")
    add("  window also run at `QT_SCALE_FACTOR=1` on the same server, in the same rounds: each one's time at 2x")
    add("  over its time at 1x is what scale 2 costs it, apart from what its window costs at any scale; in the")
    add("  table the rows at scale 1 are held against the empty window at scale 1.")
    add("")
    add("Our window's check pixels are fixed colours: menu bar #EFEFEF, background #00C0C0 (two places),")
    add("H #FFC0FF and a pixel of its letter, Li #C0C0FF, B #FFE0C0, C #FF8080, the title #FFFF00, Exit")
    add("#FF0000 and a text box #C0FFFF. GPeriodic's and the floor's are learnt from their settled windows")
    add("(1.5 s after mapping) in each condition: for GPeriodic its menu bar, the H, Li, He, Og, La and Yb")
    add("cells, a middle cell, the gap above the lanthanides and a pixel of the F of Fe; for the floor the")
    add("same places as ours. At 2x ours and the floor are looked at in the same places twice as far from the")
    add("window's corner (the H's letter at a pixel of its stem), the empty window at both ends of its strip and")
    add("in its background. The pointer rests in the screen's corner.")
    add("")
    for condition, results in sr.items():
        anchor, anchor_text, _ = ANCHOR[condition]
        gp = results.get(anchor, {}).get("drawn")
        add(f"### {condition}: {CONDITION_TEXT[condition]}")
        add("")
        add("| Program | runs | mapped: median | IQR | drawn: median | min | max | IQR | drawn − mapped: median | "
            f"drawn vs {anchor_text} | runs that left a bus behind |")
        add("|---|---|---|---|---|---|---|---|---|---|---|")
        for name, r in results.items():
            d, mp, after = r["drawn"], r["mapped"], r["after_map"]
            if not d:
                continue
            # The rows at scale 1 are held against the empty window at scale 1.
            ref = results.get(SCALE_1_EMPTY, {}).get("drawn") if name in (SCALE_1_OURS, SCALE_1_EMPTY) else gp
            ratio = f"{d['median'] / ref['median']:.2f}x" if ref else "n/a"
            add(f"| {name} | {d['n']} | {fmt(mp['median'])} ms | {fmt(mp['q1'])}–{fmt(mp['q3'])} | "
                f"{fmt(d['median'])} ms | {fmt(d['min'])} | {fmt(d['max'])} | {fmt(d['q1'])}–{fmt(d['q3'])} | "
                f"{fmt(after['median'])} ms | {ratio} | {r['left']} of {r['runs']} |")
        add("")
    for condition, checks_by_name in getattr(b, "startup_checks", {}).items():
        for name, checks in checks_by_name.items():
            add(f"- {condition}, {name} check pixels: " + " ".join(f"{x},{y}=#{c}" for x, y, c in checks))
    add("")
    damage = getattr(b, "damage", {})
    if any(damage.values()):
        add("### What is drawn after the map (bare condition)")
        add("")
        add("`bench/damage-probe` watches every new top-level window with the X DAMAGE extension from its")
        add("creation and lists each drawing into the program's window until 500 ms pass without one. Median")
        add("of the runs; the events are those of the run with the median last damage (time from the start:")
        add("x,y,width x height).")
        add("")
        add("| Program | runs | mapped | last damage | last damage − mapped | events | one run's events |")
        add("|---|---|---|---|---|---|---|")
        for name, runs in damage.items():
            if not runs:
                continue
            middle = sorted(runs, key=lambda r: r["last"])[len(runs) // 2]
            add(f"| {name} | {len(runs)} | {fmt(statistics.median(r['mapped'] for r in runs))} ms | "
                f"{fmt(statistics.median(r['last'] for r in runs))} ms | "
                f"{fmt(statistics.median(r['last'] - r['mapped'] for r in runs))} ms | "
                f"{statistics.median(len(r['events']) for r in runs):.0f} | " + "; ".join(middle["events"]) + " |")
        add("")

    # (b)
    if cg:
        add("## (b) Instructions from exec to the first complete paint")
        add("")
        add("`bench-ours` runs the program's own start-up (`runtime::Application`, the set-up `runtime::run`")
        add("uses, then `runtime::QtRuntime` with `app::windowTable()` and `start()`) and `bench-floor` builds the floor")
        add("window; both watch the client-area widget for its first Paint event and end the process")
        add("with `_exit` from a zero-time timer, so the count ends when the whole window has been")
        add("painted and flushed to the X server and leaves out tear-down. Platform: xcb on the same")
        add("Xvfb. Total Ir of the process (`valgrind --tool=callgrind`):")
        add("")
        add("| Program | Ir | vs floor |")
        add("|---|---|---|")
        for name in ("ours", "floor", "floor-css"):
            if name in cg:
                ratio = f"{cg[name]['total'] / cg['floor']['total']:.2f}x" if "floor" in cg else ""
                add(f"| {name} | {cg[name]['total']:,} | {ratio} |")
        add("")
        add("Where the instructions go: inclusive Ir of a function with everything it calls, in")
        add("millions. Indented rows are part of the row above; rows can overlap (the first QLineEdit")
        add("constructor, for one, is where the font database gets loaded).")
        add("")
        breakdown_table(add, cg, [n for n in ("ours", "floor", "floor-css") if n in cg])
        add("By shared object (exclusive Ir; objects above 1 M in any program):")
        add("")
        names = [n for n in ("ours", "floor", "floor-css") if n in cg]
        objects = sorted({o for n in names for o, v in cg[n]["objects"].items() if v >= 1e6},
                         key=lambda o: -cg[names[0]]["objects"].get(o, 0))
        add("| Object | " + " | ".join(names) + " |")
        add("|---|" + "---|" * len(names))
        for o in objects:
            add(f"| {o} | " + " | ".join(f"{cg[n]['objects'].get(o, 0) / 1e6:,.1f} M" for n in names) + " |")
        add("")
        cf = getattr(b, "callgrind_fonts", {})
        faces = getattr(b, "faces", {})
        if cf and faces.get("fonts") and faces.get("machine"):
            added = faces["fonts"] - faces["machine"]
            add(f"With the desktop's font set ({added:,} more faces), the same start-up costs:")
            add("")
            add("| Program | Ir | more than with the machine's fonts | per added face |")
            add("|---|---|---|---|")
            for name, total in cf.items():
                if name in cg:
                    more = total - cg[name]["total"]
                    add(f"| {name} | {total:,} | {more / 1e6:+,.1f} M | {more / added:,.0f} |")
            add("")

    # (c)
    add("## (c) Language switch")
    add("")
    add("After the first complete paint, `bench-ours switch N` calls `deliverClick(0, \"Command114\")`")
    add("(Form1's Thai button) and `deliverClick(2, \"Command115\")` (Form2's English button) in turn")
    add("inside the running event loop, timing each from the call to the end of the new window's first")
    add("complete paint (the old window is hidden and deleted on the way, as in the program).")
    add("`bench-floor switch N` does the same work in plain Qt: it hides its window, has it deleted")
    add("later and builds, shows and paints the other language's window (Form1's or Form2's layout,")
    add("Form2's with the program's Thai faces, Kinnari and Umpush, at the program's sizes).")
    add("Two rounds of every subject in turn; the times of both rounds are pooled.")
    add("")
    add("| Program | switches | median | min | max | IQR |")
    add("|---|---|---|---|---|---|")
    for name in HARNESS:
        v = sw.get(name)
        if v:
            add(f"| {name} | {v['n']} | {fmt(v['median'], 2)} ms | {fmt(v['min'], 2)} | {fmt(v['max'], 2)} | "
                f"{fmt(v['q1'], 2)}–{fmt(v['q3'], 2)} |")
    add("")
    if si:
        names = [n for n in ("ours", "floor") if n in si]
        counted = si[names[0]]["counted"]
        add(f"Instructions per switch under callgrind (`switch {b.args.callgrind_switches}`; the first round trip, which")
        add(f"shows each window once, is left out and the other {counted} switches are counted), in millions:")
        add("")
        add("| | " + " | ".join(names) + " |")
        add("|---|" + "---|" * len(names))
        add("| Total per switch | " + " | ".join(f"{si[n]['per_switch'] / 1e6:,.2f} M" for n in names) + " |")
        add("")
        breakdown_table(add, si, names, digits=2)
    # (d)
    add("## (d) Memory")
    add("")
    add("Peak resident set (VmHWM from /proc/self/status) at the first complete paint, from the")
    add("`first-paint` runs:")
    add("")
    add("| Program | runs | median | min | max |")
    add("|---|---|---|---|---|")
    for name in ("ours", "floor", "floor-css"):
        v = ms.get(name)
        if v:
            add(f"| {name} | {v['n']} | {v['median'] / 1024:,.2f} MiB | {v['min'] / 1024:,.2f} | {v['max'] / 1024:,.2f} |")
    add("")
    if lr:
        add("Over many switches (ours: Form1 ↔ Form2; floor: its Form1 ↔ Form2). RssAnon is the process's own")
        add("memory, RssFile the mapped libraries and font files; the heap is glibc's bytes in use")
        add("(`mallinfo2().uordblks`). VmRSS also holds the window's shared-memory back buffer.")
        add("")
        add("| Program | when | VmRSS | VmHWM | RssAnon | RssFile | heap in use |")
        add("|---|---|---|---|---|---|---|")
        for name, v in lr.items():
            for when, label in (("start", "first paint"), ("roundtrip", "after 2 switches"),
                                ("end", f"after {int(v['switch_count']):,} switches")):
                if f"{when}_vmrss_kib" not in v:
                    continue
                add(f"| {name} | {label} | {int(v[when + '_vmrss_kib']) / 1024:,.2f} MiB | "
                    f"{int(v[when + '_vmhwm_kib']) / 1024:,.2f} MiB | {int(v[when + '_rssanon_kib']) / 1024:,.2f} MiB | "
                    f"{int(v[when + '_rssfile_kib']) / 1024:,.2f} MiB | {int(v[when + '_heap_kib']) / 1024:,.2f} MiB |")
        add("")
        for name, v in lr.items():
            add(f"- {name}, VmRSS KiB after N switches: `{v['rss_trace_kib']}`")
            add(f"- {name}, heap in use KiB after N switches: `{v.get('heap_trace_kib', '')}`")
        add("")

    add("## Exact commands")
    add("")
    add("Environment of every command: `DISPLAY=" + b.args.display + "` (the private Xvfb), a private")
    add("`XDG_RUNTIME_DIR`, and no `QT_QPA_PLATFORM` (the xcb platform). The callgrind files stay in")
    add("`" + os.path.relpath(b.args.callgrind_dir) + "` for `callgrind_annotate --inclusive=yes` or KCachegrind.")
    add("")
    add("```")
    here = os.getcwd() + os.sep
    for key, command in b.commands.items():
        add(f"# {key}")
        add(command_text([c.replace(here, "") for c in command]))
    add("```")
    add("")

    findings = os.path.join(os.path.dirname(os.path.abspath(__file__)), "FINDINGS.md")
    if os.path.exists(findings) and not b.args.smoke:
        with open(findings, encoding="utf-8") as f:
            add(f.read().rstrip())
        add("")

    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the CMake build tree holding the programs")
    parser.add_argument("--display", default=os.environ.get("DISPLAY"),
                        help="the private X display, e.g. :91 (default: $DISPLAY)")
    parser.add_argument("--out", required=True, help="where to write the report")
    parser.add_argument("--callgrind-dir", default=None, help="where to keep the callgrind files")
    parser.add_argument("--runs", type=int, default=40, help="start-up runs of each program")
    parser.add_argument("--switches", type=int, default=200, help="timed switches")
    parser.add_argument("--long-switches", type=int, default=1000, help="switches of the memory run")
    parser.add_argument("--callgrind-switches", type=int, default=22,
                        help="switches under callgrind; all but the first round trip are counted")
    parser.add_argument("--ours", default=None,
                        help="the program measured as ours (default: BUILD_DIR/app/program/zumo-vellacor)")
    parser.add_argument("--baseline", default=None,
                        help="another build of the program (e.g. before a change), measured beside ours in (a); "
                        "the report and standard output then give ours against it in every condition")
    parser.add_argument("--start-up-only", action="store_true", help="only (a) and the drawing after the map")
    parser.add_argument("--builds-only", action="store_true",
                        help="with --baseline: only (a), and only ours and the baseline in it, no anchors")
    parser.add_argument("--conditions", default=",".join(ALL_CONDITIONS),
                        help=f"the conditions of (a), from {','.join(ALL_CONDITIONS)} (default: all)")
    parser.add_argument("--font-config", default=None,
                        help="a fonts.conf that adds a desktop's font set to the machine's configuration")
    parser.add_argument("--smoke", action="store_true", help="one iteration of everything, no callgrind")
    args = parser.parse_args()
    if not args.display:
        parser.error("no X display: give --display or run under bench/with-xvfb")
    args.conditions = [c for c in args.conditions.split(",") if c]
    if not args.conditions or any(c not in ALL_CONDITIONS for c in args.conditions):
        parser.error(f"--conditions takes names from {','.join(ALL_CONDITIONS)}")
    if args.builds_only and not args.baseline:
        parser.error("--builds-only needs --baseline")
    if args.callgrind_dir is None:
        args.callgrind_dir = os.path.join(os.path.abspath(args.build), "bench", "callgrind")
    started = time.monotonic()
    b = Bench(args)
    b.run_all()
    write_report(b, args.out, started)
    log(f"wrote {args.out}")
    # The comparison of two builds also goes to standard output, as a table
    # that can be pasted where the findings are kept.
    for line in ab_table(b):
        print(line)
    if b.failures:
        for failure in b.failures:
            log(f"failed: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
