"""End-to-end group on long work: a file of almost 4 GiB read on a worker while the
window keeps answering, shows how far it has come, and can be stopped."""

import re
import time

import sav_files
from program import IDCANCEL, IDNO, IDYES, ID_FILE_COMPARE, ID_FILE_OPEN, ID_FILE_SAVEAS, OPEN_TITLE, SAVE_PROMPT, SAVE_TITLE
from steps import put_samples

# Sparse, so that it costs no disk, and read whole by the CRC of its data: 2 to 7 s here
# the first time. Each reading that must last gets a file of its own, which no reading
# before has brought into memory.
BIG_SIZE = 0xFFFFF000
ANSWER_LIMIT_MS = 1000
# How soon a reading asked to stop has stopped: at its next step.
STOP_SECONDS = 5
PROGRESS = re.compile(rb"^Reading file (.*): (\d+) of (\d+) bytes \((\d+) %\)$")


def unended_bytecode():
    """Bytecode whose end code is padding: the check of the data's end walks every
    byte the file is made up to, long after the CRCs are done."""
    data = bytearray(sav_files.compressed(b"@(#) almost 4 GiB of bytecode"))
    assert data[-4] == sav_files.END_OF_DATA
    data[-4] = 0
    return bytes(data)


def write_big(s, name, content=None):
    relative = "big/%s almost 4 GiB.sav" % name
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


def watch_job(s, big, name):
    """While the job runs, the window is moved and resized once and asked to start a
    second job; it answers each time within the limit, opens no dialog, and each
    status text that shows figures names the file and counts up."""
    seen = []
    silent = []
    dialogs = []
    started = time.monotonic()
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        asked = time.monotonic()
        reply = s.ask("answers", ANSWER_LIMIT_MS, may_fail=True)
        if reply[0] != "ok":
            silent.append("%.1f s (%s after %.1f s)" % (asked - started, " ".join(reply[1:]), time.monotonic() - asked))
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
    g = s.geometry()
    s.check(name + ": moved and resized meanwhile", g["window"] == (30, 40, 730, 460), repr(g["window"]))
    s.check(name + ": the window answered within 1 s throughout", not silent, "no answer at " + ", ".join(silent))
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
    s.wait_until("the first figures", lambda: PROGRESS.match(s.status()))
    s.keys("Escape")
    s.wait_status(b"", "Esc: the status cleared")
    s.check_bytes("Esc: pane unchanged", s.pane(), first)
    s.check("Esc: still unmodified", s.modified() == 0)
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, None, "after Esc: Open works again")

    # A bytecode file's reading walks its data for their end beside the CRCs, and Esc
    # stops the walk as it stops them.
    walked = write_big(s, "walked", unended_bytecode())
    start_big(s, walked)
    s.wait_until("the first figures of the walk", lambda: PROGRESS.match(s.status()))
    s.keys("Escape")
    asked = time.monotonic()
    s.wait_status(b"", "Esc while the check walks: the status cleared")
    s.check("Esc while the check walks: stopped within %d s" % STOP_SECONDS,
            time.monotonic() - asked < STOP_SECONDS, "%.1f s" % (time.monotonic() - asked))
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
