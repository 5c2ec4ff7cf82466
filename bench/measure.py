#!/usr/bin/env python3
"""Runs every benchmark against already built programs and writes the report.

bench/run builds the programs and calls this on a private X server; by hand:

    bench/with-xvfb bench/measure.py --build BUILD_DIR --out bench/RESULTS.md

--smoke runs each measurement once, with the fewest iterations, to prove the
tooling works; its figures mean nothing.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

from measuring.common import log
from measuring.in_process import InProcessMeasures
from measuring.instructions import InstructionMeasures
from measuring.report import ALL_CONDITIONS, ab_table, write_report
from measuring.servers import Servers
from measuring.startup import StartUpMeasures


class Bench(Servers, StartUpMeasures, InstructionMeasures, InProcessMeasures):
    def __init__(self, args):
        self.args = args
        self.build = os.path.abspath(args.build)
        self.bin = os.path.join(self.build, "bench")
        self.ours = os.path.join(self.build, "app", "program", "zumo-vellacor")
        self.probe = os.path.join(self.bin, "drawn-probe")
        self.commit_probe = os.path.join(os.path.dirname(os.path.abspath(__file__)), "probe", "commit-probe")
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
