"""Reads quorv through the accessibility bus as a screen reader would (used by
accessibility_test.sh): the line at the caret of the log view as the caret moves, the events
that announce the moves, the status line's parts and the find result by their names as they
change, the alert label of the watch-words window after an alert, and the matching-lines
pane's list and rows.

Arguments: the followed log (appended to, to raise the alert)."""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, seconds=15):
    """The first true value of probe(), tried for `seconds` while events are delivered."""
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        try:
            value = probe()
        except Exception:  # an object that went away while it was read: try again
            value = None
        if value:
            return value
        while context.iteration(False):
            pass
        time.sleep(0.1)
    fail(what)


def find(root, test):
    """The first object under `root` (breadth first) for which test() holds."""
    queue = [root]
    while queue:
        node = queue.pop(0)
        if node is None:
            continue
        if test(node):
            return node
        queue.extend(node[i] for i in range(node.childCount))
    return None


def quorv():
    desktop = pyatspi.Registry.getDesktop(0)
    return next((a for a in desktop if a is not None and a.name == "quorv"), None)


def caret_line(text):
    line, _, _ = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
    return line.rstrip("\n")


def status_part(part):
    """The label that a screen reader reads by its name, told which part it is by its
    description (state, paused, lines, watching, find result)."""
    return wait_for("a label described %r" % part,
                    lambda: find(app, lambda o: o.getRole() == pyatspi.ROLE_LABEL and
                                 o.description == part))


def read_as(part, want):
    """The name of the part once it matches the regular expression `want`."""
    label = status_part(part)
    return wait_for("the %s read as %r" % (part, want),
                    lambda: re.fullmatch(want, label.name) and label.name)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "100", *names], check=True)


log = sys.argv[1]
app = wait_for("quorv on the accessibility bus", quorv)
# The names the labels announce as they change, as a screen reader hears them.
renamed = []
pyatspi.Registry.registerEventListener(
    lambda event: renamed.append(event.source.name), "object:property-change:accessible-name")
view = wait_for("a text named 'log'",
                lambda: find(app, lambda o: o.getRole() == pyatspi.ROLE_TEXT and o.name == "log"))
text = view.queryText()

# After the load (which runs beside the window) the caret stands at the very end: the empty
# line after the last line end.
wait_for("the file loaded, the caret at the end",
         lambda: text.characterCount > 0 and text.caretOffset == text.characterCount)
if caret_line(text) != "":
    fail("caret line at the end: %r" % caret_line(text))

moves = []
pyatspi.Registry.registerEventListener(
    lambda event: moves.append(event.detail1), "object:text-caret-moved")
keys("Up")
wait_for("the last line at the caret", lambda: caret_line(text) == "third line")
wait_for("the caret move announced", lambda: text.caretOffset in moves)
keys("ctrl+Home")
wait_for("the first line at the caret", lambda: caret_line(text) == "first line")
wait_for("the move to the start announced", lambda: moves[-1:] == [0])
read = [read_as("state", "following"), read_as("lines", r"3 lines, \d+ bytes"),
        read_as("watching", "watching off")]
print("status line reads %r" % read)

# A selection pauses the view; a search for what the log does not hold is not found.
keys("shift+Down", "ctrl+f")
keys(*"nowhere")
keys("Return")
found = read_as("find result", "not found")
print("find result reads %r" % found)
keys("Escape")

# Keyboard only: Option > watching Words List, File > Load, Set!; then a matching line.
keys("alt+o", "w")
words = wait_for("the watch-words window",
                 lambda: find(app, lambda o: o.getRole() == pyatspi.ROLE_FRAME and
                              o.name == "監視語句リスト" and
                              o.getState().contains(pyatspi.STATE_ACTIVE)))
keys("alt+f", "l")
phrases = wait_for("a list named 'watch phrases'",
                   lambda: find(words, lambda o: o.name == "watch phrases"))
wait_for("the phrase loaded", lambda: find(phrases, lambda o: o.name == "ERROR"))
keys("Return")
wait_for("the watch-words window closed",
         lambda: not words.getState().contains(pyatspi.STATE_SHOWING))
with open(log, "a") as stream:
    stream.write("12:00 ERROR disk full\r\n12:01 retrying\r\n")
label = wait_for("a label named 'last alert'",
                 lambda: find(words, lambda o: o.getRole() == pyatspi.ROLE_LABEL and
                              o.name == "last alert"))
alert = wait_for("the alert time in the label", lambda: label.queryText().getText(0, -1))
if not re.search(r"\d\d:\d\d:\d\d", alert):
    fail("alert label reads %r" % alert)
read = [read_as("state", "following"), read_as("paused", "paused: 2 new lines below"),
        read_as("lines", r"5 lines, \d+ bytes"), read_as("watching", "watching 2 phrases")]
print("status line reads %r" % read)
for name in ["not found", "watching 2 phrases", "paused: 2 new lines below"]:
    wait_for("the name %r announced (heard %r)" % (name, renamed), lambda: name in renamed)
print("caret lines read, moves announced %s, names announced %r, alert label %r"
      % (moves, renamed, alert))

# Search > Matching Lines by its key: a list named "matching lines" whose rows read
# "line number, text"; F6 puts the focus in it. The alert brought the watch-words window to
# the front: the main window is activated first.
subprocess.run(["wmctrl", "-a", "Quorvwatch Ver."], check=True)
wait_for("the main window active",
         lambda: find(app, lambda o: o.getRole() == pyatspi.ROLE_FRAME and
                      o.name.startswith("Quorvwatch") and
                      o.getState().contains(pyatspi.STATE_ACTIVE)))
keys("ctrl+shift+m")
matching = wait_for("a list named 'matching lines'",
                    lambda: find(app, lambda o: o.name == "matching lines" and
                                 o.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX,
                                                 pyatspi.ROLE_TABLE)))
row = wait_for("the row '4, 12:00 ERROR disk full'",
               lambda: find(matching, lambda o: o.name == "4, 12:00 ERROR disk full"))
keys("F6")
wait_for("the list focused", lambda: find(matching, lambda o: o.getState().contains(
    pyatspi.STATE_FOCUSED)) or matching.getState().contains(pyatspi.STATE_FOCUSED))
print("matching lines read: %r in %r" % (row.name, matching.getRoleName()))
