#!/usr/bin/python3
"""Asks every AT-SPI text question of every text the windows expose, from
outside the process, the way a screen reader or a careless client may: on
both main windows and both About windows, with the text boxes empty, filled
by a click on Fe and holding typed text, every Text call (GetText, the text
at, before and after an offset with every boundary type, GetStringAtOffset
with every granularity, character and range extents, attribute runs,
selections, caret moves) and the EditableText calls, over every offset from
-1 to two past the end. Each call has a time limit; a call that misses it
means the program hangs, and the sweep stops there. Afterwards a click must
still fill the panel.

Usage: text_sweep_test.py PROGRAM

It reuses the session of a11y_test.py (private X server, buses, the program
with Qt's AT-SPI bridge on). Exit status: 0 passed, 1 failed.
"""

import os
import subprocess
import sys
import time
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y_test as a11y  # noqa: E402

# A healthy answer takes milliseconds, also in the sanitizer build; a call
# still unanswered after this long is a hang.
CALL_LIMIT_MS = 4000
# What a typed box holds: words and sentences.
TYPED = "Tungsten rod. Hard metal"
INT_MAX = 2**31 - 1
# The most the program's resident memory may grow by while a client asks it
# to insert huge texts: the boxes hold 32767 characters at most.
GROWTH_LIMIT_KB = 64 * 1024


class Hang(a11y.Failure):
    """A call missed its time limit."""


class Sweep:
    def __init__(self, session, tree):
        self.session = session
        self.tree = tree
        self.Atspi = tree.Atspi
        self.calls = 0
        self.failures = []
        self.slowest = (0.0, "")

    def call(self, what, function, *args):
        """Runs one AT-SPI call under the time limit and returns its result,
        or the GLib error it raised (a refusal is an answer too)."""
        from gi.repository import GLib

        self.calls += 1
        started = time.monotonic()
        try:
            result = function(*args)
        except GLib.Error as error:
            result = error
        took = time.monotonic() - started
        if took > self.slowest[0]:
            self.slowest = (took, what)
        if took * 1000 >= CALL_LIMIT_MS * 0.9:
            raise Hang(f"{what} did not answer within {CALL_LIMIT_MS} ms (took {took:.1f} s)")
        if self.session.process.poll() is not None:
            raise a11y.Failure(f"the program ended (status {self.session.process.returncode}) at {what}")
        return result

    def check(self, condition, message):
        if not condition:
            self.failures.append(message)

    def texts(self, window):
        return [o for o in self.tree.objects(window) if "Text" in o.get_interfaces()]

    def sweep_window(self, window, state):
        objects = self.texts(window)
        for obj in objects:
            self.sweep_text(obj, f"{window.get_name()!r} {state} {obj.get_role_name()} {obj.get_name()!r}")
        return len(objects)

    def sweep_text(self, obj, where):
        Text = self.Atspi.Text
        text = self.call(f"{where} GetText", Text.get_text, obj, 0, -1)
        n = self.call(f"{where} GetCharacterCount", Text.get_character_count, obj)
        self.check(isinstance(text, str) and len(text) == n,
                   f"{where}: GetText gives {text!r}, GetCharacterCount {n}")
        if not isinstance(n, int):
            return
        offsets = range(-1, n + 3)

        def range_text(start, end):
            return text[max(0, start):max(0, end)]

        for offset in offsets:
            at = f"{where} at {offset}"
            for start, end in ((offset, offset + 1), (0, offset)):
                self.call(f"{at} GetText({start}, {end})", Text.get_text, obj, start, end)
            for boundary in ("CHAR", "WORD_START", "WORD_END", "SENTENCE_START", "SENTENCE_END",
                             "LINE_START", "LINE_END"):
                kind = getattr(self.Atspi.TextBoundaryType, boundary)
                for name, function in (("At", Text.get_text_at_offset), ("Before", Text.get_text_before_offset),
                                       ("After", Text.get_text_after_offset)):
                    what = f"{at} GetText{name}Offset {boundary}"
                    answer = self.call(what, function, obj, offset, kind)
                    if isinstance(answer, Exception):
                        self.failures.append(f"{what}: {answer}")
                        continue
                    start, end = answer.start_offset, answer.end_offset
                    self.check(0 <= start <= end <= n and answer.content == range_text(start, end),
                               f"{what}: {answer.content!r} {start}-{end} is not a piece of {text!r}")
                    if name == "At" and 0 <= offset < n:
                        self.check(start <= offset < end, f"{what}: {start}-{end} does not hold the offset")
                    # A box's one line holds the caret after its last
                    # character too.
                    line_at_end = name == "At" and boundary.startswith("LINE") and offset == n
                    if line_at_end:
                        self.check(answer.content == text, f"{what}: {answer.content!r}, not the line {text!r}")
                    elif offset < 0 or offset >= n and name != "Before":
                        self.check(answer.content == "", f"{what}: {answer.content!r} past the text")
            for granularity in ("CHAR", "WORD", "SENTENCE", "LINE", "PARAGRAPH"):
                kind = getattr(self.Atspi.TextGranularity, granularity)
                self.call(f"{at} GetStringAtOffset {granularity}", Text.get_string_at_offset, obj, offset, kind)
            screen, window = self.Atspi.CoordType.SCREEN, self.Atspi.CoordType.WINDOW
            self.call(f"{at} GetCharacterExtents", Text.get_character_extents, obj, offset, screen)
            self.call(f"{at} GetCharacterExtents in the window", Text.get_character_extents, obj, offset, window)
            self.call(f"{at} GetRangeExtents", Text.get_range_extents, obj, offset, offset + 1, screen)
            self.call(f"{at} GetRangeExtents from -1", Text.get_range_extents, obj, -1, offset, window)
            self.call(f"{at} GetCharacterAtOffset", Text.get_character_at_offset, obj, offset)
            run = self.call(f"{at} GetAttributeRun", Text.get_attribute_run, obj, offset, False)
            self.call(f"{at} GetAttributeRun with defaults", Text.get_attribute_run, obj, offset, True)
            self.call(f"{at} GetAttributes", Text.get_text_attributes, obj, offset)
            # A value is read as one piece: the run covers the whole text.
            if n > 0 and 0 <= offset <= n and not isinstance(run, Exception):
                self.check((run[1], run[2]) == (0, n),
                           f"{at} GetAttributeRun covers {run[1]}-{run[2]}, not 0-{n}")
        self.sweep_selection(obj, where, n, offsets)
        if "EditableText" in obj.get_interfaces():
            self.sweep_edits(obj, where, text, offsets)

    def sweep_selection(self, obj, where, n, offsets):
        Text = self.Atspi.Text
        for offset in offsets:
            at = f"{where} at {offset}"
            self.call(f"{at} GetNSelections", Text.get_n_selections, obj)
            self.call(f"{at} GetSelection", Text.get_selection, obj, 0)
            self.call(f"{at} AddSelection", Text.add_selection, obj, offset, offset + 2)
            self.call(f"{at} SetSelection", Text.set_selection, obj, 0, -1, offset)
            selection = self.call(f"{at} GetSelection", Text.get_selection, obj, 0)
            if not isinstance(selection, Exception):
                self.check(0 <= selection.start_offset <= selection.end_offset <= n,
                           f"{at}: the selection {selection.start_offset}-{selection.end_offset} "
                           f"lies outside the text of {n}")
            self.call(f"{at} RemoveSelection", Text.remove_selection, obj, 0)
            self.call(f"{at} SetCaretOffset", Text.set_caret_offset, obj, offset)
            caret = self.call(f"{at} GetCaretOffset", Text.get_caret_offset, obj)
            self.check(caret == min(max(offset, 0), n), f"{at}: the caret went to {caret}")

    def sweep_edits(self, obj, where, text, offsets):
        Text = self.Atspi.Text
        Edit = self.Atspi.EditableText
        n = len(text)
        for offset in offsets:
            at = f"{where} at {offset}"
            clamped = min(max(offset, 0), n)
            self.call(f"{at} InsertText", Edit.insert_text, obj, offset, "Z", 1)
            after = self.call(f"{at} GetText", Text.get_text, obj, 0, -1)
            self.check(after == text[:clamped] + "Z" + text[clamped:],
                       f"{at}: InsertText gave {after!r}")
            self.call(f"{at} DeleteText", Edit.delete_text, obj, clamped, clamped + 1)
            self.call(f"{at} DeleteText outside", Edit.delete_text, obj, offset + n + 3, offset + n + 9)
            after = self.call(f"{at} GetText", Text.get_text, obj, 0, -1)
            self.check(after == text, f"{at}: DeleteText left {after!r}, not {text!r}")
        self.call(f"{where} SetTextContents", Edit.set_text_contents, obj, text)

    def bounded_requests(self, obj, where):
        """Requests with offsets and lengths as far out as they go: the
        extents of the widest range answer at once, inserts that claim huge
        positions and lengths keep the text within the box, and the
        program's memory does not balloon."""
        Text = self.Atspi.Text
        Edit = self.Atspi.EditableText
        before = resident_peak_kb(self.session.process.pid)
        for start, end in ((-INT_MAX - 1, INT_MAX), (0, INT_MAX), (-INT_MAX - 1, -1)):
            self.call(f"{where} GetRangeExtents({start}, {end})", Text.get_range_extents, obj, start, end,
                      self.Atspi.CoordType.SCREEN)
        self.call(f"{where} SetTextContents", Edit.set_text_contents, obj, "Iron")
        self.call(f"{where} InsertText at {INT_MAX}", Edit.insert_text, obj, INT_MAX, "Z", 1)
        self.check(self.call(f"{where} GetText", Text.get_text, obj, 0, -1) == "IronZ",
                   f"{where}: InsertText at {INT_MAX} did not append one Z")
        self.call(f"{where} InsertText of length {INT_MAX}", Edit.insert_text, obj, 0, "Q", INT_MAX)
        self.check(self.call(f"{where} GetText", Text.get_text, obj, 0, -1) == "QIronZ",
                   f"{where}: InsertText claiming a length of {INT_MAX} did not insert one Q")
        self.call(f"{where} DeleteText", Edit.delete_text, obj, -INT_MAX - 1, INT_MAX)
        self.check(self.call(f"{where} GetText", Text.get_text, obj, 0, -1) == "",
                   f"{where}: DeleteText over everything left text")
        grown = resident_peak_kb(self.session.process.pid) - before
        self.check(grown < GROWTH_LIMIT_KB, f"{where}: huge inserts grew the program by {grown} kB")


def resident_peak_kb(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise a11y.Failure("the program's memory is not readable")


def type_into(session, tree, box, typed):
    """Types into a text box with real key presses, as a user does."""
    tree.focus(box)
    session.keys(["ctrl+a", "BackSpace"])
    subprocess.run(["xdotool", "type", "--delay", "15", typed], check=True, timeout=a11y.STEP_TIMEOUT,
                   capture_output=True)
    a11y.wait_until(f"{box.get_name()!r} to hold the typed text", lambda: tree.text(box), accept=lambda t: t == typed)


# The key that leads from Dubnium's button into the Name box: Form1's
# focus order has the box after the button, Form2's before it.
INTO_NAME = {a11y.LANGUAGES[0].window: "Tab", a11y.LANGUAGES[1].window: "shift+Tab"}


def focus_told_before_selection(session, tree, window, box, failures):
    """Tab from the button next to it into a filled box: screen readers are
    told that the box has the focus before they are told of its selected
    text, or they read the value twice, once as a selection."""
    Atspi = tree.Atspi
    told = []

    def record(event):
        if event.type == "object:state-changed:focused" and not event.detail1:
            return
        told.append((event.type, event.source.get_name() if event.source else None))

    listener = Atspi.EventListener.new(record)
    kinds = ("object:state-changed:focused", "object:text-selection-changed")
    for kind in kinds:
        listener.register(kind)
    try:
        tree.focus(tree.one(window, "push button", "Dubnium (Db)"))
        session.keys([INTO_NAME[window.get_name()]])
        name = box.get_name()
        a11y.wait_until(f"the news that {name!r} took the focus and selected its text", lambda: list(told),
                        accept=lambda seen: all((kind, name) in seen for kind in kinds))
    finally:
        for kind in kinds:
            listener.deregister(kind)
    focused = told.index(("object:state-changed:focused", name))
    selected = told.index(("object:text-selection-changed", name))
    if selected < focused:
        failures.append(f"{name!r} told of its selection before it told of the focus: {told}")


def sweep_language(sweep, session, tree, language):
    window = tree.window(language.window)
    boxes = [tree.one(window, "text", name) for name in language.boxes]
    counts = [sweep.sweep_window(window, "empty")]
    tree.press(tree.one(window, "push button", "Iron (Fe)"))
    a11y.wait_until("the panel to fill", lambda: tuple(tree.text(box) for box in boxes),
                    accept=lambda values: values == a11y.IRON)
    counts.append(sweep.sweep_window(window, "filled"))
    session.activate()
    focus_told_before_selection(session, tree, window, boxes[0], sweep.failures)
    type_into(session, tree, boxes[0], TYPED)
    counts.append(sweep.sweep_window(window, "typed"))
    sweep.bounded_requests(boxes[1], f"{language.window!r} {language.boxes[1]!r}")

    tree.press(tree.one(window, "menu item", language.about_item))
    about = tree.window(language.about_window, a11y.STEP_TIMEOUT)
    counts.append(sweep.sweep_window(about, "open"))
    tree.press(tree.one(about, "push button", "OK"))
    tree.wait_closed(language.about_window)

    # The program still answers: a click fills the panel.
    tree.press(tree.one(window, "push button", "Hydrogen (H)"))
    a11y.wait_until(f"a click to fill the panel of {language.window!r} after the sweep",
                    lambda: tree.text(boxes[0]), accept=lambda t: t == "Hydrogen")
    sweep.check(counts[0] == 5, f"{language.window!r} exposes {counts[0]} texts, not its 5 text boxes")
    return window


def run(program):
    failures = []
    with a11y.Session(program) as session:
        try:
            tree = a11y.Tree(session.process.pid)
            tree.Atspi.set_timeout(CALL_LIMIT_MS, -1)
            sweep = Sweep(session, tree)
            started = time.monotonic()
            window = None
            for language in a11y.LANGUAGES:
                window = sweep_language(sweep, session, tree, language)
                if language.switch:
                    tree.press(tree.one(window, "push button", language.switch))
                    tree.wait_closed(language.window)
            failures += sweep.failures
            print(f"text sweep: {sweep.calls} calls in {time.monotonic() - started:.1f} s, "
                  f"slowest {sweep.slowest[0] * 1000:.0f} ms ({sweep.slowest[1]})")
            a11y.exit_with_button(session, tree, window, failures)
        except a11y.Failure as failure:
            failures.append(str(failure))
        logs = session.logs()
    return a11y.report("text sweep", failures, logs, limit=40)


def main(argv):
    # The calls a screen reader still makes are the deprecated ones too.
    warnings.simplefilter("ignore", DeprecationWarning)
    return a11y.entry(argv, __doc__, run)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
