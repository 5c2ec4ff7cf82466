"""What every measurement shares: the places looked at on each window, the
functions whose instruction counts explain start-up, the harness subjects,
logging and the statistics."""

import random
import re
import statistics
import sys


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

# The Wayland condition: a headless weston of the bare server's size with its
# Xwayland module, and these subjects beside ours on Wayland.
SCREEN_WAYLAND = "1280x1024"
EMPTY_WAYLAND = "empty window on Wayland"
GPERIODIC_XWAYLAND = "gperiodic through Xwayland"
OURS_X11 = "ours on X11"
OURS_TOOLKIT_BAR = "ours on Wayland with the toolkit's title bar"
OURS_XWAYLAND = "ours through Xwayland"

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
