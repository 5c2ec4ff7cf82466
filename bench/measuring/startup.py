"""(a) Start-up as seen on the screen, in every condition, and the drawing
after the map."""

import os

from measuring.common import (
    EMPTY_CHECKS_1X,
    EMPTY_CHECKS_2X,
    FLOOR_POINTS,
    FLOOR_POINTS_2X,
    GPERIODIC_POINTS,
    GPERIODIC_SIZE,
    OURS_CHECKS,
    OURS_CHECKS_2X,
    OURS_SIZE,
    OURS_SIZE_2X,
    OURS_TOOLKIT_BAR,
    OURS_X11,
    OURS_XWAYLAND,
    SCALE_1_EMPTY,
    SCALE_1_OURS,
    SCALE_2X,
    SCREEN_2X,
    SCREEN_WAYLAND,
    EMPTY_WAYLAND,
    GPERIODIC_XWAYLAND,
    key_values,
    log,
    summary,
)


class StartUpMeasures:
    """Start-up as seen on the screen and the drawing after the map."""

    def conditions(self):
        result = [("bare", {})]
        result.append(("desktop", None))
        if self.font_config:
            result.append(("fonts", {"FONTCONFIG_FILE": self.font_config}))
        elif "fonts" in self.args.conditions:
            self.failures.append("no desktop font set given (--font-config); that condition is left out")
        result.append(("2x", None))
        result.append(("wayland", None))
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
                elif condition == "wayland":
                    self.session = self.start_weston(SCREEN_WAYLAND)
                    log(f"  weston {SCREEN_WAYLAND} on {self.session['WAYLAND_DISPLAY']}, "
                        f"Xwayland on {self.session['DISPLAY']}")
                    extra = {}
                self.startup_in(condition, extra)
            finally:
                if condition == "desktop":
                    self.stop_desktop()
                elif condition == "2x":
                    self.end_processes(self.marked())
                    self.stop_server()
                elif condition == "wayland":
                    self.end_processes(self.marked())
                    self.stop_weston()

    def startup_in(self, condition, extra):
        scaled = condition == "2x"
        size, checks = (OURS_SIZE_2X, OURS_CHECKS_2X) if scaled else (OURS_SIZE, OURS_CHECKS)
        # Each subject: its name, its window's class, size and check pixels,
        # the program, its own environment, and how it is looked at: "x11"
        # from the X server's screen, "framed" inside the frames of
        # Xwayland's window manager, "commit" from the program's own Wayland
        # protocol trace.
        wayland = condition == "wayland"
        session = getattr(self, "session", {}) if wayland else {}
        kind = "commit" if wayland else "x11"
        subjects = [("ours", "zumo-vellacor", size, checks, [self.ours], session, kind)]
        if self.args.baseline:
            subjects.append(("baseline", "zumo-vellacor", size, checks, [os.path.abspath(self.args.baseline)],
                             session, kind))
        if self.args.builds_only:
            pass
        elif wayland:
            # The same session, as a user starts each program in it: the
            # empty Qt window natively on Wayland; GPeriodic, a GTK 2
            # program, through Xwayland, drawn once the X server holds its
            # pixels; ours on the X server of the other conditions, whose
            # time the Wayland start is held against.
            subjects.append((EMPTY_WAYLAND, "zv-empty", OURS_SIZE, [], [self.empty, OURS_SIZE], session, kind))
            if self.has_gperiodic:
                gp_checks = self.learn("gperiodic", None, GPERIODIC_POINTS, [self.gperiodic], session, framed=True)
                subjects.append((GPERIODIC_XWAYLAND, "gperiodic", self.learnt_size or GPERIODIC_SIZE, gp_checks,
                                 [self.gperiodic], session, "framed"))
            # What the program's own title bar saves on Wayland: the same
            # program with the toolkit's title bar, as a user who names the
            # toolkit's decoration gets it; and ours through Xwayland.
            subjects.append((OURS_TOOLKIT_BAR, "zumo-vellacor", OURS_SIZE, [], [self.ours],
                             {**session, "QT_WAYLAND_DECORATION": "bradient"}, kind))
            subjects.append((OURS_XWAYLAND, "zumo-vellacor", OURS_SIZE, OURS_CHECKS, [self.ours],
                             {**session, "QT_QPA_PLATFORM": "xcb"}, "framed"))
            x11 = {name: None for name in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE")}
            x11["DISPLAY"] = self.env["DISPLAY"]
            subjects.append((OURS_X11, "zumo-vellacor", OURS_SIZE, OURS_CHECKS, [self.ours], x11, "x11"))
        elif scaled:
            # GPeriodic does not scale; the anchor at 2x is the empty Qt
            # window of the same size at the same scale. Both Qt programs are
            # told that there is no bus, as ours tells itself when it finds
            # none: what libdbus starting one costs is priced at 1x, and here
            # it would only hide the cost of drawing at scale.
            no_bus = {"DBUS_SESSION_BUS_ADDRESS": "disabled:"}
            floor_checks = self.learn("zv-floor", size, FLOOR_POINTS_2X, [self.floor], {**extra, **no_bus})
            subjects.append(("floor, bus disabled", "zv-floor", size, floor_checks, [self.floor], no_bus, kind))
            subjects.append(("empty window, bus disabled", "zv-empty", size, EMPTY_CHECKS_2X,
                             [self.empty, OURS_SIZE], no_bus, kind))
            # Ours and the empty window once more at scale 1 on the same
            # server: what scale 2 costs each of them, apart from what the
            # window costs at any scale.
            one = {"QT_SCALE_FACTOR": "1"}
            subjects.append((SCALE_1_OURS, "zumo-vellacor", OURS_SIZE, OURS_CHECKS, [self.ours], one, kind))
            subjects.append((SCALE_1_EMPTY, "zv-empty", OURS_SIZE, EMPTY_CHECKS_1X, [self.empty, OURS_SIZE],
                             {**no_bus, **one}, kind))
        else:
            if self.has_gperiodic:
                # GPeriodic's window is as large as its font makes it: its
                # size is learnt with its colours.
                checks = self.learn("gperiodic", None, GPERIODIC_POINTS, [self.gperiodic], extra)
                subjects.append(("gperiodic", "gperiodic", self.learnt_size or GPERIODIC_SIZE, checks,
                                 [self.gperiodic], {}, kind))
            floor_checks = self.learn("zv-floor", size, FLOOR_POINTS, [self.floor], extra)
            subjects.append(("floor", "zv-floor", size, floor_checks, [self.floor], {}, kind))
        if condition == "bare" and not self.args.builds_only:
            # The floor once more, told that there is no bus: the difference
            # is what libdbus starting a bus for the display costs.
            subjects.append(("floor, bus disabled", "zv-floor", OURS_SIZE, floor_checks, [self.floor],
                             {"DBUS_SESSION_BUS_ADDRESS": "disabled:"}, kind))
        self.end_processes(self.marked())
        self.startup_checks[condition] = {name: checks for name, _, _, checks, _, _, kind in subjects
                                          if kind != "commit"}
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
            for name, window_class, size, checks, program, own_env, kind in subjects[turn:] + subjects[:turn]:
                if kind == "commit":
                    command = self.commit_probe_command(size, program)
                else:
                    command = self.probe_command(window_class, size, checks, program, framed=kind == "framed")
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
