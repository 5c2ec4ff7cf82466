"""The report: every table of bench/RESULTS.md, and the A/B table printed on
standard output."""

import os
import shlex
import statistics
import time

from measuring.common import (
    BREAKDOWN,
    EMPTY_WAYLAND,
    GPERIODIC_XWAYLAND,
    HARNESS,
    OURS_TOOLKIT_BAR,
    OURS_X11,
    OURS_XWAYLAND,
    OURS_SIZE_2X,
    SCALE_1_EMPTY,
    SCALE_1_OURS,
    SCALE_2X,
    SCREEN_2X,
    SCREEN_WAYLAND,
    paired_ratio,
)


CONDITION_TEXT = {
    "bare": "bare X server, no session bus",
    "desktop": "desktop session (session bus and AT-SPI bus)",
    "fonts": "desktop's font set (fonts-noto-core, fonts-noto-cjk)",
    "2x": f"{SCREEN_2X} screen at QT_SCALE_FACTOR={SCALE_2X}, bare",
    "wayland": f"Wayland session: headless weston {SCREEN_WAYLAND} with Xwayland, no session bus",
}
ALL_CONDITIONS = list(CONDITION_TEXT)

# What ours is held against in each condition, and the goal: GPeriodic at
# 1x; at 2x, where GPeriodic does not scale, the empty Qt window, with no goal
# on the times themselves (ours draws far more than an empty window at any
# scale): the goal at 2x is on what scale 2 costs (SCALE_COST_GOAL).
ANCHOR = {"bare": ("gperiodic", "GPeriodic", 1.0), "desktop": ("gperiodic", "GPeriodic", 1.0),
          "fonts": ("gperiodic", "GPeriodic", 1.0), "2x": ("empty window, bus disabled", "the empty Qt window", None),
          "wayland": (GPERIODIC_XWAYLAND, "GPeriodic through Xwayland", 1.0)}
# What scale 2 costs ours (drawn at 2x over drawn at 1x) over what it costs
# the empty window.
SCALE_COST_GOAL = 1.05
# On Wayland ours is also held against itself on X11, started in the same
# rounds: a Wayland desktop must not make it slower than X11 does.
SECOND_ANCHOR = {"wayland": (OURS_X11, "ours on X11", 1.15)}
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
            goal_text = (f"≤ {goal:.2f}x {anchor_text} | {verdict(ratio <= goal)}" if goal is not None
                         else "none: the goal is on what the scale costs, below |")
            add(f"| (a) exec to Form1 fully drawn, {CONDITION_TEXT[condition]}, median of {ours_a['n']} | "
                f"{fmt(ours_a['median'])} ms | {anchor_text} {fmt(an_a['median'])} ms{floor_text} | {ratio:.2f}x | "
                f"{goal_text} |")
        if condition in SECOND_ANCHOR and ours_a:
            second, second_text, second_goal = SECOND_ANCHOR[condition]
            se_a = results.get(second, {}).get("drawn")
            if se_a:
                ratio = ours_a["median"] / se_a["median"]
                add(f"| (a) exec to Form1 fully drawn, {CONDITION_TEXT[condition]}, median of {ours_a['n']} | "
                    f"{fmt(ours_a['median'])} ms | {second_text} {fmt(se_a['median'])} ms, same rounds | "
                    f"{ratio:.2f}x | ≤ {second_goal:.2f}x {second_text} | {verdict(ratio <= second_goal)} |")
        cost = scale_cost(results, anchor)
        if cost:
            ours_cost, empty_cost = cost
            add(f"| (a) what scale {SCALE_2X} costs: drawn at {SCALE_2X}x over drawn at 1x, same server, "
                f"{ours_cost['n']} rounds | {ours_cost['ratio']:.2f}x ({ours_cost['low']:.2f}–{ours_cost['high']:.2f}) | "
                f"the empty Qt window {empty_cost['ratio']:.2f}x ({empty_cost['low']:.2f}–{empty_cost['high']:.2f}) | "
                f"{ours_cost['ratio'] / empty_cost['ratio']:.2f}x | ≤ {SCALE_COST_GOAL:.2f}x what it costs the empty "
                f"window | {verdict(ours_cost['ratio'] / empty_cost['ratio'] <= SCALE_COST_GOAL)} |")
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
    add(f"- **wayland**: a headless weston ({SCREEN_WAYLAND}, its desktop shell, `--modules=xwayland.so`) and the")
    add("  environment of a Wayland desktop session: `WAYLAND_DISPLAY`, `DISPLAY` naming weston's Xwayland and")
    add("  `XDG_SESSION_TYPE=wayland`, no session bus and no `QT_QPA_PLATFORM`, so that each program chooses its")
    add("  platform as it would on such a desktop. A native Wayland window is timed by `bench/probe/commit-probe`,")
    add("  which runs the program with `WAYLAND_DEBUG=client` and reads libwayland's trace of its requests as it")
    add("  comes: *drawn* is the first `wl_surface.commit` on the toplevel's surface of a buffer at least as large")
    add("  as the window (with the toolkit's title bar the buffer is larger), *mapped* the first commit of any")
    add("  buffer; the time stamps are the client library's, from just before the program is started. The")
    add(f"  rows: ours and the empty Qt window (`{EMPTY_WAYLAND}`) on Wayland, each paying for the trace alike;")
    add(f"  GPeriodic through Xwayland (`{GPERIODIC_XWAYLAND}`), a GTK 2 program, timed by `drawn-probe --framed`")
    add("  from the pixels Xwayland holds for the window inside the frame weston's window manager gives it;")
    add(f"  ours on the bare condition's Xvfb (`{OURS_X11}`); and, to show what its own title bar saves on Wayland,")
    add(f"  ours with `QT_WAYLAND_DECORATION=bradient` (`{OURS_TOOLKIT_BAR}`, the toolkit's title bar, which starts EGL) and")
    add(f"  ours with `QT_QPA_PLATFORM=xcb` (`{OURS_XWAYLAND}`, timed as GPeriodic is). The goals: ours ≤ 1.00x")
    add("  GPeriodic through Xwayland and ≤ 1.15x ours on X11.")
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

    findings = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "FINDINGS.md")
    if os.path.exists(findings) and not b.args.smoke:
        with open(findings, encoding="utf-8") as f:
            add(f.read().rstrip())
        add("")

    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
