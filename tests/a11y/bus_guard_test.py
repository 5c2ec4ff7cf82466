#!/usr/bin/python3
"""Talks to the program over the accessibility bus as a hostile or buggy
client would: raw D-Bus calls that no screen reader sends.

Usage: bus_guard_test.py PROGRAM

The session is the screen-reader suite's own (a11y_test.py): a private X
server, session bus and AT-SPI bus, and the program with Qt's AT-SPI bridge
forced on. The test finds one object of every role the windows expose
(the application, frame, push button, text, label, menu bar, menu item and,
with the About window open, dialog) and sends each of them:

1. every AT-SPI method with wrong-typed, missing and extra arguments, and
   property calls that do not fit: each must get an error reply of the
   expected kind, the program must stay alive and nothing may change (the
   text boxes stay empty);
2. the right signatures with extreme values (negative and huge offsets,
   empty and 1 MB strings): each must be answered, with a reply or an error,
   within a time limit;
3. calls the toolkit's bridge declines on objects that exist (action
   indexes out of range, methods it does not implement) must get a fitting
   error, not the bus's word that there is no such object, and setting the
   application's id must be answered;
4. ten GetRangeExtents over the whole text of a full text box sent at once,
   all answered within that limit.

At the end a click on Fe, through AT-SPI, must still fill the panel, read
back over AT-SPI. Exit status: 0 passed, 1 failed.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y_test  # noqa: E402
from a11y_test import IRON, LANGUAGES, START_TIMEOUT, STEP_TIMEOUT, TITLE, Failure, wait_until  # noqa: E402

INT_MIN = -(2**31)
INT_MAX = 2**31 - 1
UINT_MAX = 2**32 - 1
MEGABYTE = "x" * (1 << 20)
ROOT = "/org/a11y/atspi/accessible/root"
# A healthy program answers each call in a few milliseconds; the bound is
# generous for the AddressSanitizer build and a loaded machine.
ANSWER_TIMEOUT = 10.0

INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"
UNKNOWN_METHOD = "org.freedesktop.DBus.Error.UnknownMethod"
UNKNOWN_PROPERTY = "org.freedesktop.DBus.Error.UnknownProperty"
UNKNOWN_INTERFACE = "org.freedesktop.DBus.Error.UnknownInterface"
READ_ONLY = "org.freedesktop.DBus.Error.PropertyReadOnly"
NOT_SUPPORTED = "org.freedesktop.DBus.Error.NotSupported"
PROPERTIES = "org.freedesktop.DBus.Properties"

# The AT-SPI methods with the arguments each takes, as D-Bus signatures.
METHODS = {
    "org.a11y.atspi.Accessible": {
        "GetChildAtIndex": "i", "GetChildren": "", "GetIndexInParent": "", "GetRelationSet": "",
        "GetRole": "", "GetRoleName": "", "GetLocalizedRoleName": "", "GetState": "",
        "GetAttributes": "", "GetApplication": "", "GetInterfaces": "",
    },
    "org.a11y.atspi.Action": {
        "GetDescription": "i", "GetName": "i", "GetLocalizedName": "i", "GetKeyBinding": "i",
        "GetActions": "", "DoAction": "i",
    },
    "org.a11y.atspi.Application": {"GetLocale": "u", "GetApplicationBusAddress": ""},
    "org.a11y.atspi.Component": {
        "Contains": "iiu", "GetAccessibleAtPoint": "iiu", "GetExtents": "u", "GetPosition": "u",
        "GetSize": "", "GetLayer": "", "GetMDIZOrder": "", "GrabFocus": "", "GetAlpha": "",
        "SetExtents": "iiiiu", "SetPosition": "iiu", "SetSize": "ii", "ScrollTo": "u", "ScrollToPoint": "uii",
    },
    "org.a11y.atspi.EditableText": {
        "SetTextContents": "s", "InsertText": "isi", "CopyText": "ii", "CutText": "ii", "DeleteText": "ii",
        "PasteText": "i",
    },
    "org.a11y.atspi.Text": {
        "GetText": "ii", "SetCaretOffset": "i", "GetTextBeforeOffset": "iu", "GetTextAtOffset": "iu",
        "GetTextAfterOffset": "iu", "GetStringAtOffset": "iu", "GetCharacterAtOffset": "i",
        "GetAttributeValue": "is", "GetAttributes": "i", "GetDefaultAttributes": "", "GetCharacterExtents": "iu",
        "GetOffsetAtPoint": "iiu", "GetNSelections": "", "GetSelection": "i", "AddSelection": "ii",
        "RemoveSelection": "i", "SetSelection": "iii", "GetRangeExtents": "iiu", "GetBoundedRanges": "iiiiuuu",
        "GetAttributeRun": "ib", "GetDefaultAttributeSet": "",
    },
    "org.a11y.atspi.Selection": {"GetSelectedChild": "i", "SelectChild": "i", "IsChildSelected": "i"},
    "org.a11y.atspi.Table": {"GetAccessibleAt": "ii", "GetRowDescription": "i", "IsSelected": "ii"},
    "org.a11y.atspi.Image": {"GetImageExtents": "u", "GetImageSize": ""},
}

# A value of each D-Bus type the wrong arguments are made of.
SAMPLES = {"i": 7, "u": 7, "s": "x", "d": 1.5, "b": True, "t": 2**64 - 1, "as": ["x"]}


def wrong_arguments(signature):
    """Argument lists that do not fit signature, as (signature, values):
    none at all, one short, one extra, and all of them strings, doubles,
    arrays or a huge unsigned."""
    codes = list(signature)
    candidates = []
    if codes:
        candidates.append([])
    if len(codes) > 1:
        candidates.append(codes[:-1])
    candidates.append(codes + ["s"])
    for substitute in ("s", "d", "as", "t"):
        candidates.append([substitute] * max(1, len(codes)))
    from gi.repository import GLib

    samples = dict(SAMPLES, v=GLib.Variant("s", "x"))
    seen = set()
    for candidate in candidates:
        text = "(" + "".join(candidate) + ")"
        if candidate != codes and text not in seen:
            seen.add(text)
            yield text, tuple(samples[code] for code in candidate)


def wrong_calls():
    """Table 1, as (interface, member, signature, values, expected error)."""
    from gi.repository import GLib

    for interface, members in METHODS.items():
        for member, signature in members.items():
            for text, values in wrong_arguments(signature):
                yield interface, member, text, values, INVALID_ARGS
    # Get with one string ended the program at once.
    for member, signature in (("Get", "ss"), ("Set", "ssv"), ("GetAll", "s")):
        for text, values in wrong_arguments(signature):
            yield PROPERTIES, member, text, values, INVALID_ARGS
    for text, values, error in (
        # The bridge turns a property's name into a method of its own, which
        # would read arguments that Get does not carry.
        ("(ss)", ("org.a11y.atspi.Text", "BoundedRanges"), UNKNOWN_PROPERTY),
        ("(ss)", ("org.a11y.atspi.Component", "AccessibleAtPoint"), UNKNOWN_PROPERTY),
        ("(ss)", ("org.a11y.atspi.Text", "TextAtOffset"), UNKNOWN_PROPERTY),
    ):
        yield PROPERTIES, "Get", text, values, error
    for values, error in (
        # Would move the caret: the bridge reads the interface's name as an offset.
        (("org.a11y.atspi.Text", "CaretOffset", GLib.Variant("i", 0)), READ_ONLY),
        (("org.a11y.atspi.Accessible", "Name", GLib.Variant("s", "x")), READ_ONLY),
        (("org.a11y.atspi.Application", "Id", GLib.Variant("s", "x")), INVALID_ARGS),
        (("org.a11y.atspi.Text", "Nothing", GLib.Variant("i", 0)), UNKNOWN_PROPERTY),
    ):
        yield PROPERTIES, "Set", "(ssv)", values, error
    # GetAll makes the bridge read a property name past the call's arguments.
    yield PROPERTIES, "GetAll", "(s)", ("org.a11y.atspi.Accessible",), NOT_SUPPORTED
    # The bridge's own doors beside AT-SPI: direct property getters and a
    # setter that reads a third argument.
    for interface, member, text, values in (
        ("org.a11y.atspi.Accessible", "GetName", "()", ()),
        ("org.a11y.atspi.Text", "GetCharacterCount", "()", ()),
        ("org.a11y.atspi.Value", "SetCurrentValue", "(d)", (1.5,)),
        ("org.a11y.atspi.Application", "SetId", "(i)", (1,)),
        ("org.a11y.atspi.Nothing", "GetRole", "()", ()),
    ):
        yield interface, member, text, values, UNKNOWN_METHOD
    # Fitting calls the bridge would still take wrongly: editable text on
    # objects without it (the bridge rewrites their value instead). The
    # expected error depends on the role; None means the call is not sent (on
    # a text box these fit, and table 2 sends them).
    yield ("org.a11y.atspi.EditableText", "SetTextContents", "(s)", ("x",),
           {"text": None, "*": UNKNOWN_INTERFACE})
    yield ("org.a11y.atspi.EditableText", "InsertText", "(isi)", (0, "x", INT_MAX),
           {"text": None, "*": UNKNOWN_INTERFACE})


# Table 2: the right signatures with extreme values, as (interface, member,
# signature, values). Each call must be answered within ANSWER_TIMEOUT.
EXTREME_CALLS = [
    ("org.a11y.atspi.Accessible", "GetChildAtIndex", "(i)", (INT_MIN,)),
    ("org.a11y.atspi.Accessible", "GetChildAtIndex", "(i)", (INT_MAX,)),
    ("org.a11y.atspi.Action", "GetName", "(i)", (INT_MIN,)),
    ("org.a11y.atspi.Action", "GetDescription", "(i)", (INT_MAX,)),
    ("org.a11y.atspi.Action", "GetKeyBinding", "(i)", (-1,)),
    ("org.a11y.atspi.Action", "DoAction", "(i)", (INT_MAX,)),
    ("org.a11y.atspi.Action", "DoAction", "(i)", (-1,)),
    ("org.a11y.atspi.Application", "GetLocale", "(u)", (UINT_MAX,)),
    ("org.a11y.atspi.Component", "Contains", "(iiu)", (INT_MIN, INT_MAX, 0)),
    ("org.a11y.atspi.Component", "Contains", "(iiu)", (0, 0, UINT_MAX)),
    ("org.a11y.atspi.Component", "GetAccessibleAtPoint", "(iiu)", (INT_MAX, INT_MIN, 1)),
    ("org.a11y.atspi.Component", "GetAccessibleAtPoint", "(iiu)", (0, 0, UINT_MAX)),
    ("org.a11y.atspi.Component", "GetExtents", "(u)", (UINT_MAX,)),
    ("org.a11y.atspi.Component", "GetPosition", "(u)", (UINT_MAX,)),
    ("org.a11y.atspi.Component", "SetExtents", "(iiiiu)", (INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0)),
    ("org.a11y.atspi.Component", "ScrollToPoint", "(uii)", (UINT_MAX, INT_MIN, INT_MAX)),
    # The text cases that follow meet a full text box (32767 characters).
    ("org.a11y.atspi.EditableText", "SetTextContents", "(s)", ("",)),
    ("org.a11y.atspi.EditableText", "SetTextContents", "(s)", (MEGABYTE,)),
    ("org.a11y.atspi.EditableText", "InsertText", "(isi)", (0, MEGABYTE, len(MEGABYTE))),
    ("org.a11y.atspi.EditableText", "InsertText", "(isi)", (INT_MIN, "", INT_MIN)),
    ("org.a11y.atspi.EditableText", "InsertText", "(isi)", (0, "x", INT_MAX)),
    ("org.a11y.atspi.EditableText", "InsertText", "(isi)", (INT_MAX, "x", 1)),
    ("org.a11y.atspi.Text", "GetText", "(ii)", (INT_MIN, INT_MAX)),
    ("org.a11y.atspi.Text", "GetText", "(ii)", (INT_MAX, INT_MIN)),
    ("org.a11y.atspi.Text", "GetText", "(ii)", (-1, -1)),
    ("org.a11y.atspi.Text", "GetTextAtOffset", "(iu)", (INT_MIN, 0)),
    ("org.a11y.atspi.Text", "GetTextAtOffset", "(iu)", (INT_MAX, 0)),
    ("org.a11y.atspi.Text", "GetTextBeforeOffset", "(iu)", (INT_MAX, 6)),
    ("org.a11y.atspi.Text", "GetTextAfterOffset", "(iu)", (INT_MIN, 2)),
    ("org.a11y.atspi.Text", "GetCharacterAtOffset", "(i)", (INT_MAX,)),
    ("org.a11y.atspi.Text", "GetCharacterAtOffset", "(i)", (INT_MIN,)),
    ("org.a11y.atspi.Text", "GetCharacterExtents", "(iu)", (INT_MIN, 0)),
    ("org.a11y.atspi.Text", "GetOffsetAtPoint", "(iiu)", (INT_MIN, INT_MAX, 0)),
    ("org.a11y.atspi.Text", "GetSelection", "(i)", (INT_MAX,)),
    ("org.a11y.atspi.Text", "RemoveSelection", "(i)", (INT_MIN,)),
    ("org.a11y.atspi.Text", "AddSelection", "(ii)", (INT_MIN, INT_MAX)),
    ("org.a11y.atspi.Text", "SetSelection", "(iii)", (INT_MAX, -1, INT_MAX)),
    ("org.a11y.atspi.Text", "SetCaretOffset", "(i)", (INT_MAX,)),
    ("org.a11y.atspi.Text", "GetAttributeValue", "(is)", (INT_MAX, MEGABYTE)),
    ("org.a11y.atspi.Text", "GetAttributeValue", "(is)", (0, "")),
    ("org.a11y.atspi.Text", "GetAttributeRun", "(ib)", (INT_MIN, True)),
    ("org.a11y.atspi.Text", "GetAttributes", "(i)", (INT_MAX,)),
    ("org.a11y.atspi.Text", "GetBoundedRanges", "(iiiiuuu)", (INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, UINT_MAX, UINT_MAX)),
    ("org.a11y.atspi.Text", "GetRangeExtents", "(iiu)", (INT_MAX, INT_MIN, 0)),
    ("org.a11y.atspi.Text", "GetRangeExtents", "(iiu)", (INT_MIN, INT_MAX, 0)),
    ("org.a11y.atspi.Text", "GetTextAtOffset", "(iu)", (-1, 1)),
    # Deleting and cutting empty the text box, and put it on the clipboard.
    ("org.a11y.atspi.EditableText", "DeleteText", "(ii)", (INT_MIN, INT_MAX)),
    ("org.a11y.atspi.EditableText", "CopyText", "(ii)", (INT_MAX, INT_MIN)),
    ("org.a11y.atspi.EditableText", "CutText", "(ii)", (INT_MIN, INT_MAX)),
    ("org.a11y.atspi.EditableText", "PasteText", "(i)", (INT_MAX,)),
    (PROPERTIES, "Get", "(ss)", ("org.a11y.atspi.Accessible", MEGABYTE)),
    (PROPERTIES, "Get", "(ss)", (MEGABYTE, "")),
]

def answered_calls(actions):
    """Table 3: calls the bridge left unanswered, or answered as if the
    object were gone, as (interface, member, signature, values, expected
    error or None for a reply); action indexes count from the object's
    number of actions."""
    action = "org.a11y.atspi.Action"
    for member in ("GetName", "GetDescription", "GetKeyBinding", "GetLocalizedName"):
        if actions:
            yield action, member, "(i)", (actions - 1,), None
        yield action, member, "(i)", (actions,), INVALID_ARGS
        yield action, member, "(i)", (-1,), INVALID_ARGS
    yield action, "DoAction", "(i)", (actions,), INVALID_ARGS
    yield action, "DoAction", "(i)", (INT_MIN,), INVALID_ARGS
    for member, signature, values in (("GetImageSize", "()", ()), ("GetImageExtents", "(u)", (0,)),
                                      ("GetImagePosition", "(u)", (1,))):
        yield "org.a11y.atspi.Image", member, signature, values, UNKNOWN_INTERFACE
    yield "org.a11y.atspi.Component", "ScrollTo", "(u)", (0,), NOT_SUPPORTED


class Bus:
    """The program's end of the accessibility bus, reached with raw calls."""

    def __init__(self, pid):
        from gi.repository import Gio, GLib

        self.Gio, self.GLib = Gio, GLib
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        session = Gio.DBusConnection.new_for_address_sync(os.environ["DBUS_SESSION_BUS_ADDRESS"], flags, None, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 2000, None).unpack()[0]
        session.close_sync(None)
        self.connection = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
        self.name = wait_until("the program's name on the accessibility bus", lambda: self._name_of(pid),
                               START_TIMEOUT)

    def _name_of(self, pid):
        names = self._bus("ListNames", None, "(as)")[0]
        for name in names:
            if name.startswith(":") and self._bus("GetConnectionUnixProcessID", ("(s)", (name,)), "(u)")[0] == pid:
                return name
        return None

    def _bus(self, member, arguments, reply):
        GLib = self.GLib
        return self.connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                         member, GLib.Variant(*arguments) if arguments else None,
                                         GLib.VariantType(reply), self.Gio.DBusCallFlags.NONE, 2000, None).unpack()

    def call(self, path, interface, member, signature, values, timeout=ANSWER_TIMEOUT):
        """Sends the call; returns ("reply", its values) or ("error", its D-Bus
        name), and raises Failure when no answer comes within timeout."""
        Gio, GLib = self.Gio, self.GLib
        arguments = GLib.Variant(signature, values) if signature != "()" else None
        try:
            reply = self.connection.call_sync(self.name, path, interface, member, arguments, None,
                                              Gio.DBusCallFlags.NO_AUTO_START, int(timeout * 1000), None)
            return "reply", reply.unpack() if reply is not None else None
        except GLib.Error as error:
            if error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT):
                raise Failure(f"no answer to {interface}.{member}{signature} {short(values)} on {path} "
                              f"within {timeout:.0f} s")
            return "error", Gio.DBusError.get_remote_error(error)

    def call_many(self, path, interface, member, signature, values, count, timeout=ANSWER_TIMEOUT):
        """Sends count copies of the call at once, as a client that does not
        wait for answers; returns their answers (GLib variants or errors),
        and raises Failure when they have not all come within timeout of the
        first being sent."""
        Gio, GLib = self.Gio, self.GLib
        answers = []

        def answered(connection, result):
            try:
                answers.append(connection.call_finish(result))
            except GLib.Error as error:
                answers.append(error)

        context = GLib.MainContext.get_thread_default() or GLib.MainContext.default()
        for _ in range(count):
            self.connection.call(self.name, path, interface, member, GLib.Variant(signature, values), None,
                                 Gio.DBusCallFlags.NO_AUTO_START, int(timeout * 1000) + 5000, None, answered)
        deadline = time.monotonic() + timeout
        while len(answers) < count and time.monotonic() < deadline:
            context.iteration(False) or time.sleep(0.01)
        if len(answers) < count:
            raise Failure(f"{len(answers)} of {count} calls of {interface}.{member}{signature} {short(values)} "
                          f"sent at once on {path} answered within {timeout:.0f} s")
        return answers

    def close(self):
        self.connection.close_sync(None)


def short(values):
    text = repr(values)
    return text if len(text) < 80 else text[:60] + f"... ({len(text)} characters)"


def targets(tree):
    """One object of every role the windows expose, as (role, path); the
    About window is left open."""
    english = LANGUAGES[0]
    window = tree.window(english.window)
    found = [("application", ROOT), ("frame", window.path)]
    for role, name in (("push button", "Iron (Fe)"), ("text", english.boxes[0]), ("label", TITLE),
                       ("menu item", english.about_item)):
        found.append((role, tree.one(window, role, name).path))
    bars = [o for o in tree.objects(window) if o.get_role_name() == "menu bar"]
    if not bars:
        raise Failure(f"{english.window!r} shows no menu bar")
    found.append(("menu bar", bars[0].path))
    tree.press(tree.one(window, "menu item", english.about_item))
    about = tree.window(english.about_window, STEP_TIMEOUT)
    found.append((about.get_role_name(), about.path))
    if about.get_role_name() != "dialog":
        raise Failure(f"the About window has the role {about.get_role_name()!r}, not 'dialog'")
    return window, about, found


def alive(session, what, error=None):
    if error == "org.freedesktop.DBus.Error.NoReply":
        # The program left the bus without answering: give it a moment to
        # be seen dead.
        try:
            session.process.wait(timeout=2)
        except subprocess.TimeoutExpired:
            pass
    if session.process.poll() is not None:
        raise Failure(f"the program died (exit status {session.process.returncode}) after {what}")


def send_wrong_calls(session, bus, objects, failures):
    """Table 1: every call must be refused with the expected error."""
    cases = list(wrong_calls())
    sent = 0
    for role, path in objects:
        for interface, member, signature, values, expected in cases:
            if isinstance(expected, dict):
                expected = expected.get(role, expected["*"])
                if expected is None:
                    continue
            what = f"{interface}.{member}{signature} {short(values)} on the {role}"
            kind, error = bus.call(path, interface, member, signature, values)
            sent += 1
            alive(session, what, error)
            if kind != "error" or error != expected:
                failures.append(f"{what} got {error or 'a reply'}, not {expected}")
    print(f"table 1: {len(cases)} (method, arguments) cases on {len(objects)} objects, {sent} calls")


def send_answered_calls(session, bus, objects, failures):
    """Table 3, and the application's id set the way the registry sets it:
    each call must be answered, with a reply or the expected error."""
    from gi.repository import GLib

    for role, path in objects:
        kind, value = bus.call(path, PROPERTIES, "Get", "(ss)", ("org.a11y.atspi.Action", "NActions"))
        actions = value[0] if kind == "reply" else 0
        for interface, member, signature, values, expected in answered_calls(actions):
            what = f"{interface}.{member}{signature} {short(values)} on the {role} of {actions} actions"
            kind, error = bus.call(path, interface, member, signature, values)
            alive(session, what, error)
            if (kind == "error" and error != expected) or (kind == "reply" and expected is not None):
                failures.append(f"{what} got {error or 'a reply'}, not {expected or 'a reply'}")
    print(f"table 3: {len(list(answered_calls(1)))} (method, arguments) cases on {len(objects)} objects")
    application = ("org.a11y.atspi.Application", "Id")
    bus.call(ROOT, PROPERTIES, "Set", "(ssv)", application + (GLib.Variant("i", 77),))
    kind, value = bus.call(ROOT, PROPERTIES, "Get", "(ss)", application)
    if (kind, value) != ("reply", (77,)):
        failures.append(f"the application's id read back as {value!r} after it was set to 77")


def send_extreme_calls(session, bus, objects):
    """Table 2: every call must be answered within the time limit."""
    slowest = (0.0, "")
    for role, path in objects:
        for interface, member, signature, values in EXTREME_CALLS:
            what = f"{interface}.{member}{signature} {short(values)} on the {role}"
            started = time.monotonic()
            # A call left unanswered leaves the program busy with it, so the
            # table ends there.
            bus.call(path, interface, member, signature, values)
            took = time.monotonic() - started
            slowest = max(slowest, (took, what))
            alive(session, what)
    print(f"table 2: {len(EXTREME_CALLS)} (method, arguments) cases on {len(objects)} objects, slowest answer "
          f"{slowest[0] * 1000:.0f} ms ({slowest[1]})")


def queued_range_extents(session, bus, path):
    """Extents of the whole text of a full box, asked ten times at once: a
    screen reader's burst must be answered while the window still answers
    the rest; each answer covers the box's text, not nothing."""
    bus.call(path, "org.a11y.atspi.EditableText", "SetTextContents", "(s)", (MEGABYTE,))
    answers = bus.call_many(path, "org.a11y.atspi.Text", "GetRangeExtents", "(iiu)", (0, -1, 0), 10)
    alive(session, "ten GetRangeExtents(0, -1) on a full text box")
    bus.call(path, "org.a11y.atspi.EditableText", "SetTextContents", "(s)", ("",))
    bad = [a for a in answers if not hasattr(a, "unpack") or a.unpack()[2] <= 0 or a.unpack()[3] <= 0]
    if bad:
        raise Failure(f"GetRangeExtents(0, -1) on a full text box answered {bad[0]!r}")


def run(program):
    failures = []
    with a11y_test.Session(program) as session:
        try:
            tree = a11y_test.Tree(session.process.pid)
            bus = Bus(session.process.pid)
            try:
                window, about, objects = targets(tree)
                boxes = [tree.one(window, "text", name) for name in LANGUAGES[0].boxes]
                send_wrong_calls(session, bus, objects, failures)
                # A refused call changes nothing: without the guard the
                # bridge would have written into the boxes.
                seen = tuple(tree.text(box) for box in boxes)
                if seen != ("",) * 5:
                    failures.append(f"the refused calls changed the text boxes: {seen}")
                pictures = [o for o in tree.objects(about) if o.get_role_name() == "image"]
                if not pictures:
                    raise Failure("the About window shows no image")
                send_answered_calls(session, bus, objects + [("image", pictures[0].path)], failures)
                send_extreme_calls(session, bus, objects)
                queued_range_extents(session, bus, dict(objects)["text"])
            finally:
                bus.close()
            alive(session, "both tables")
            # The program still answers: the About window closes and a click
            # on Fe fills the panel.
            tree.press(tree.one(about, "push button", "OK"))
            tree.wait_closed(LANGUAGES[0].about_window)
            tree.press(tree.one(window, "push button", "Iron (Fe)"))
            wait_until("the text boxes to read the values of Fe after the calls",
                       lambda: tuple(tree.text(box) for box in boxes), accept=lambda values: values == IRON)
            a11y_test.exit_with_button(session, tree, window, failures)
        except Failure as failure:
            failures.append(str(failure))
        logs = session.logs()
    return a11y_test.report("bus guard", failures, logs, limit=50)


def main(argv):
    return a11y_test.entry(argv, __doc__, run)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
