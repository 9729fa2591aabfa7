"""End-to-end group on long work: a file of almost 4 GiB read on a worker while the
window keeps answering, shows how far it has come, and can be stopped."""

import re
import time

import sav_files
from program import IDCANCEL, IDNO, IDYES, ID_FILE_COMPARE, ID_FILE_OPEN, ID_FILE_SAVEAS, OPEN_TITLE, SAVE_PROMPT, SAVE_TITLE
from session import Failure
from steps import put_samples

# Sparse, so that it costs no disk, and read whole by the CRC of its data: 2 to 7 s here
# the first time. Each reading that must last gets a file of its own, which no reading
# before has brought into memory.
BIG_SIZE = 0xFFFFF000
ANSWER_LIMIT_MS = 1000
# A stop is told by the bytes left unread when at least 1 / TOLD_AT_ESCAPE of the file was left at Esc.
TOLD_AT_ESCAPE = 4
PROGRESS = re.compile(rb"^Reading file (.*): (\d+) of (\d+) bytes \((\d+) %\)$")


def unended_bytecode():
    """Bytecode whose end code is padding: the check of the data's end walks every
    byte the file is made up to, long after the CRCs are done."""
    data = bytearray(sav_files.compressed(b"@(#) almost 4 GiB of bytecode"))
    assert data[-4] == sav_files.END_OF_DATA
    data[-4] = 0
    return bytes(data)


def write_big(s, name, content=None, folder="big"):
    relative = "%s/%s almost 4 GiB.sav" % (folder, name)
    path = s.write(relative, content or sav_files.uncompressed(b"@(#) almost 4 GiB"))
    with open(s.unix_path(relative), "r+b") as f:
        f.truncate(BIG_SIZE)
    return path


def start_big(s, big):
    """Open, the file chosen, and the reading started. (Wine's open dialog takes its
    time to return once it has closed, and the window answers nothing meanwhile, as
    before any reading.)"""
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, big, "open the big file")
    s.wait_until("the reading to start", lambda: s.status().startswith(b"Reading file "))


def escape_held(s):
    """Esc pressed while the program is held, so that the work it was doing can't end
    before the key arrives, however slow the machine."""
    with s.program_held():
        s.x("xdotool", "key", "Escape")


def watch_stop(s, figures, status, name):
    """After Esc pressed at status, waits for the status to clear. A reading stopped at
    its next step leaves most of what was left at Esc unread; one that went on to its
    end shows figures near the file's end on its way there. Told by the bytes shown
    (group 2 of the pattern figures), not by the seconds, which a loaded machine
    stretches."""
    at_escape = figures.match(status)
    if not s.check(name + ": figures shown at Esc", at_escape is not None, repr(status)):
        return
    last = [int(at_escape.group(2))]

    def cleared():
        status = s.status()
        later = figures.match(status)
        if later:
            last[0] = int(later.group(2))
        return status == b""

    try:
        s.wait_until(name + ": the status to clear", cleared)
    except Failure:
        pass
    s.check_bytes(name + ": the status cleared", s.status(), b"")
    left_at_escape, left_at_last = BIG_SIZE - int(at_escape.group(2)), BIG_SIZE - last[0]
    s.note("%s: %d bytes were left at Esc, %d when the figures were last shown" % (name, left_at_escape, left_at_last))
    # Near the end, the few bytes left go by while the key is being taken, stopped or not.
    if left_at_escape < BIG_SIZE // TOLD_AT_ESCAPE:
        s.note("%s: the figures were first seen too near the end to tell the stop by them" % name)
        return
    s.check(name + ": stopped with most of what was left unread", 2 * left_at_last > left_at_escape,
            "%d bytes left at Esc, %d when the figures were last shown" % (left_at_escape, left_at_last))


def stop_with_escape(s, figures, name):
    """Esc once the reading of the big file shows its first figures."""
    s.focus_pane()

    def with_figures():
        status = s.status()
        return status if figures.match(status) else None

    status = s.wait_until(name + ": the first figures", with_figures)
    escape_held(s)
    watch_stop(s, figures, status, name)


def watch_job(s, big, name):
    """While the job runs, the window is moved and resized once and asked to start a
    second job; it answers, opens no dialog, and each status text that shows figures
    names the file and counts up. A probe unanswered within its limit starts a spell of
    silence that the next answer ends: a window whose thread did the reading would be
    silent all through it, where one kept from running by a loaded machine is silent
    for a part of it only."""
    seen = []
    spells = []
    silent_since = None
    dialogs = []
    started = time.monotonic()
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        asked = time.monotonic()
        reply = s.ask("answers", ANSWER_LIMIT_MS, may_fail=True)
        if reply[0] != "ok" and silent_since is None:
            silent_since = asked
        elif reply[0] == "ok" and silent_since is not None:
            spells.append((silent_since - started, asked - silent_since))
            silent_since = None
        status = s.status()
        if status == b"":
            break
        if not seen or seen[-1] != status:
            seen.append(status)
        if len(seen) == 1:
            s.ask("place", 30, 40, 700, 420)
            s.ask("command", ID_FILE_OPEN)
            s.ask("command", ID_FILE_COMPARE)
        dialogs.append(s.any_dialog())
        time.sleep(0.1)
    reading = time.monotonic() - started
    if silent_since is not None:
        spells.append((silent_since - started, reading - (silent_since - started)))
    g = s.geometry()
    s.check(name + ": moved and resized meanwhile", g["window"] == (30, 40, 730, 460), repr(g["window"]))
    longest = max((length for _, length in spells), default=0.0)
    s.check(name + ": the window answered within 1 s, but for spells shorter than half the reading",
            longest < reading / 2, "silent at %s of a reading of %.1f s" %
            (", ".join("%.1f s for %.1f s" % spell for spell in spells), reading))
    dialogs.append(s.any_dialog())
    s.check(name + ": Open and Compare opened no dialog meanwhile", not any(dialogs), repr(dialogs))
    figures = [PROGRESS.match(t) for t in seen if t != b"Reading file " + big.encode()]
    s.check(name + ": every status names the file and its figures",
            all(m is not None and m.group(1) == big.encode() and int(m.group(3)) == BIG_SIZE for m in figures),
            repr(seen[:6]))
    counts = [int(m.group(2)) for m in figures if m is not None]
    s.check(name + ": the status bar moved", len(counts) >= 2 and counts == sorted(counts) and counts[0] < counts[-1],
            repr(seen[:6]))


def group_long_read(s):
    paths = put_samples(s)
    s.launch('"%s"' % paths["first"])
    first = s.cli_report(paths["first"])
    s.wait_pane(first, "report")
    s.ask("command", ID_FILE_SAVEAS)
    s.file_dialog(SAVE_TITLE, s.windows_path("out.TEXT"), "saved before the big file")
    s.wait_until("the pane saved", lambda: s.modified() == 0)

    # Stopped with Esc once the reading shows its figures: the pane and its modified
    # flag as they were, and the commands that start a job back.
    stopped = write_big(s, "stopped")
    start_big(s, stopped)
    stop_with_escape(s, PROGRESS, "Esc")
    s.check_bytes("Esc: pane unchanged", s.pane(), first)
    s.check("Esc: still unmodified", s.modified() == 0)
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, None, "after Esc: Open works again")

    # A bytecode file's reading walks its data for their end beside the CRCs, and Esc
    # stops the walk as it stops them.
    walked = write_big(s, "walked", unended_bytecode())
    start_big(s, walked)
    stop_with_escape(s, PROGRESS, "Esc while the check walks")
    s.check_bytes("Esc while the check walks: pane unchanged", s.pane(), first)
    s.check("Esc while the check walks: still unmodified", s.modified() == 0)

    # Read to its end while the window is worked.
    whole = write_big(s, "whole")
    start_big(s, whole)
    watch_job(s, whole, "read to the end")
    expected = first + s.cli_report(whole)
    s.wait_pane(expected, "read to the end: the report appended")
    s.check("read to the end: modified", s.modified() == 1)

    # Closed while reading: the question as always, then the window goes at once.
    closed = write_big(s, "closed")
    start_big(s, closed)
    s.ask("close")
    s.message_box(SAVE_PROMPT, "closed while reading: asks", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.ask("press", "MORVANIK", IDNO)
    s.check("closed while reading: exit code 0", s.wait_exit() == 0)
