#!/usr/bin/env python3
"""End-to-end tests of the real morvanik.exe under Wine on a virtual X display.

    e2e.py --app morvanik.exe --cli morvanik-cli.exe --driver morvanik-test-driver.exe \
           --wine wine64 --wineserver wineserver --source REPO --work DIR --shots DIR GROUP

Each GROUP is one ctest test with a Wine prefix of its own. The program is worked as a
user works it: started with a command line, through its menu, toolbar and keys (real
key presses and clicks by xdotool), its dialogs, and files dropped through X
drag-and-drop; what it shows is read back by the test driver. A report is right when
it equals, byte for byte, what morvanik-cli.exe prints for the same path."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sav_files  # noqa: E402
import toolbar_image  # noqa: E402
import xdnd  # noqa: E402
from session import DIALOG_LIMIT_MS, Failure, Session, hex_bytes  # noqa: E402

ID_TB_NEW, ID_TB_OPEN, ID_TB_SAVE = 50, 51, 52
ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVEAS, ID_FILE_EXIT, ID_HELP_ABOUT = 1000, 1001, 1002, 1003, 1010, 1900
IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7
SW_MAXIMIZE = 3
BN_CLICKED_HIGH = 1 << 16  # a notification code in the high half of wParam

OPEN_TITLE = "Open a SPSS data file to compute CRC32 values for"
SAVE_TITLE = "Save text as"
MAIN_WIDTH, MAIN_HEIGHT = 540, 370
GAP_UNDER_TOOLBAR = 2
ERROR_4 = b"ERROR 4  Seems not to be a SPSS file"
ERROR_1 = b"ERROR 1  File open error"
SAVE_PROMPT = b"Save text?"
NO_DIALOG_SECONDS = 2.0
RUN_LIMIT_SECONDS = 540  # below the ctest TIMEOUT of 600  # how long a dialog that must not open is watched for

ABOUT_START = (b"\r\nCompute crc32 values for parts of a SPSS data file.\r\n\r\n"
               b"Separate crc32 values are computed for\r\n- the file header\r\n- the dictionary\r\n"
               b"- the data.\r\n\r\nThis enables you to quickly check SPSS files for equality\r\n"
               b"of the dictionaries and/or the data.\r\n\r\nNote\r\n\r\n"
               b"The CRC32 value for the dictionaries of two SPSS files can only be\r\n"
               b"equal if the files were written by the same version of SPSS,\r\n"
               b"because the SPSS version number is contained in the dictionary.\r\n"
               b"For details see MORVANIK.TXT.\r\n\r\n")


def put_samples(s):
    """The SPSS files of a run, in the prefix: name -> Windows path."""
    paths = {
        "first": s.write("e2e/first.sav", sav_files.uncompressed()),
        "second": s.write("e2e/second.sav", sav_files.compressed()),
        "blanks": s.write("e2e/folder with blanks/file with blanks.sav", sav_files.compressed(b"@(#) blanks")),
        "text": s.write("e2e/notes.sav", sav_files.not_spss()),
    }
    bundled = os.path.join(s.args.source, "samples", "example.sav")
    if os.path.exists(bundled):
        with open(bundled, "rb") as f:
            paths["example"] = s.write("e2e/example.sav", f.read())
    return paths


def read_saved(s, windows_path):
    relative = windows_path[3:].replace("\\", "/")
    with open(s.unix_path(relative), "rb") as f:
        return f.read()


def saved_exists(s, windows_path):
    return os.path.exists(s.unix_path(windows_path[3:].replace("\\", "/")))


def wait_saved(s, windows_path, expected, name):
    """Waits until the file holds expected, then checks it and the status text. (The
    status may say "File saved at " from an earlier save already.)"""
    def holds():
        return saved_exists(s, windows_path) and read_saved(s, windows_path) == expected
    try:
        s.wait_until(name, holds)
    except Failure:
        pass
    s.check_bytes(name + ": file holds the pane's text", read_saved(s, windows_path), expected)
    s.check_bytes(name + ": status says so", s.status(), b"File saved at ")


def no_dialog_for_a_while(s, name):
    """Watches that no dialog opens, for a short while: for commands that must not ask."""
    deadline = time.monotonic() + NO_DIALOG_SECONDS
    while time.monotonic() < deadline:
        title = s.any_dialog()
        if title is not None:
            return s.check(name, False, "dialog %r opened" % title)
        time.sleep(0.1)
    return s.check(name, True)


def check_layout(s, name):
    """Toolbar on top, status bar at the bottom, the pane between them: it starts 2
    pixels below the toolbar's client height t and is h - t - s - 2 high, with s the
    status bar's client height, and it is as wide as the client area."""
    g = s.geometry()
    client_width = g["client"][2] - g["client"][0]
    client_height = g["client"][3] - g["client"][1]
    toolbar, pane, status = g["toolbar"], g["pane"], g["status"]
    t, s_height = g["toolbar_client_height"], g["status_client_height"]
    rows = [
        ("toolbar at the top", toolbar[1] == 0, toolbar),
        ("pane starts 2 pixels under the toolbar's client height", pane[1] == t + GAP_UNDER_TOOLBAR, (t, pane)),
        ("pane height h - t - s - 2", pane[3] - pane[1] == client_height - t - s_height - GAP_UNDER_TOOLBAR,
         (client_height, t, s_height, pane)),
        ("pane doesn't reach under the status bar", pane[3] <= status[1], (pane, status)),
        ("pane as wide as the client area", pane[0] == 0 and pane[2] == client_width, (pane, client_width)),
        ("status bar at the bottom", status[3] == client_height, (status, client_height)),
    ]
    for row, passed, values in rows:
        s.check("%s: %s" % (name, row), passed, "rectangles %r" % (values,))
    return g


def crc_lines(data):
    """The three CRC lines that a report of this file must hold, computed here with zlib
    from the regions that sav_files wrote."""
    end = data.index(sav_files.TERMINATION, sav_files.HEADER_SIZE) + len(sav_files.TERMINATION)
    return [b"CRC32 of header      %08X" % zlib.crc32(data[:176]),
            b"CRC32 of dictionary  %08X" % zlib.crc32(data[176:end])]


# ---- the groups ----

def group_startup(s):
    """Started with a file argument; the window's place, layout and first state."""
    paths = put_samples(s)
    s.launch('"%s"' % paths["first"])
    expected = s.cli_report(paths["first"])
    s.wait_pane(expected, "pane holds the report as morvanik-cli prints it")
    for line in crc_lines(sav_files.uncompressed()):
        s.check("report holds %r" % line.decode(), line in s.pane())
    s.check("pane marked modified", s.modified() == 1)
    s.wait_status(b"", "status bar empty")
    s.check_bytes("title", s.title(), b"MORVANIK")
    s.check("one toolbar", s.toolbars() == 1)

    g = s.geometry()
    width, height = g["screen"]
    x = width // 2 - MAIN_WIDTH // 2
    y = height // 2 - MAIN_HEIGHT // 2
    s.check("screen is the virtual display's", g["screen"] == s.screen, repr(g["screen"]))
    s.check("window centred at (%d, %d), 540 x 370" % (x, y),
            g["window"] == (x, y, x + MAIN_WIDTH, y + MAIN_HEIGHT), repr(g["window"]))
    check_layout(s, "layout at start")

    values = [int(v) for v in s.ask("styles")[1:]]
    names = ["main style", "main extended style", "pane style", "pane extended style", "status bar style",
             "status bar extended style", "toolbar style", "toolbar id", "menu"]
    found = dict(zip(names, values))
    rows = [
        # (name, mask, expected): the bits that the program chose, whatever the
        # system adds (WS_CLIPSIBLINGS, scroll bars shown, ...).
        ("main style", 0x00CF0000, 0x00CF0000),        # WS_OVERLAPPEDWINDOW
        ("main extended style", 0x10, 0x10),           # WS_EX_ACCEPTFILES
        ("pane style", 0xFFFFFFFF & ~0x00300000, 0x503001C4 & ~0x00300000),
        ("pane extended style", 0x0FFF & ~0x0200, 0),  # none of its own (the edit adds a client edge)
        ("status bar style", 0xFFFFFFFF & ~0x04000000, 0x50000010),
        ("toolbar style", 0x50000000, 0x50000000),     # WS_CHILD | WS_VISIBLE
        ("toolbar id", -1, 0),
        ("menu", -1, 1),
    ]
    for name, mask, expected_value in rows:
        s.check("%s: 0x%08X" % (name, expected_value), found[name] & mask == expected_value,
                "found 0x%08X, mask 0x%08X" % (found[name], mask & 0xFFFFFFFF))
    s.ask("place", 10, 20, 700, 500)
    s.wait_until("the window to take its new size", lambda: s.geometry()["window"] == (10, 20, 710, 520))
    check_layout(s, "layout after resizing to 700 x 500")
    s.ask("place", 30, 40, 420, 260)
    s.wait_until("the window to take its new size", lambda: s.geometry()["window"] == (30, 40, 450, 300))
    check_layout(s, "layout after resizing to 420 x 260")

    s.quit_program()
    s.check("exit code 0", s.wait_exit() == 0)

    # The bundled sample, written by PSPP, gives the same report as the command-line tool.
    if "example" in paths:
        s.launch(paths["example"])
        s.wait_pane(s.cli_report(paths["example"]), "bundled sample: report as morvanik-cli prints it")
        s.quit_program()


def group_centred_odd_screen(s):
    """On a screen of odd size, each half is taken on its own before subtracting."""
    s.launch()
    g = s.geometry()
    width, height = g["screen"]
    x = width // 2 - MAIN_WIDTH // 2
    y = height // 2 - MAIN_HEIGHT // 2
    s.check("screen %dx%d" % s.screen, g["screen"] == s.screen, repr(g["screen"]))
    s.check("window at (%d, %d)" % (x, y), g["window"][:2] == (x, y), repr(g["window"]))
    s.check_bytes("empty pane", s.pane(), b"")
    s.check("not modified", s.modified() == 0)
    s.quit_program()


def group_arguments(s):
    """Command lines: quoted blanks, empty and unbalanced arguments, long arguments."""
    paths = put_samples(s)
    # An argument of 127 characters fits the program's 128-byte buffer; one more doesn't.
    fits = "e2e/" + "d" * 40 + "/" + "f" * (127 - len("C:\\e2e\\") - 40 - 1 - len(".sav")) + ".sav"
    fits = s.write(fits, sav_files.uncompressed(b"@(#) 127 characters"))
    assert len(fits) == 127
    too_long = fits[:-4] + "x.sav"
    rows = [
        # (name, arguments, what the window shows)
        ("quoted path with blanks", '"%s"' % paths["blanks"], ("report", paths["blanks"])),
        ("quotes in the middle join one argument", 'C:\\e2e\\"folder with blanks"\\"file with blanks.sav"',
         ("report", paths["blanks"])),
        ("TAB before the argument", "\t" + paths["second"], ("report", paths["second"])),
        ("empty quoted argument", '""', ("empty",)),
        ("two blanks and nothing else", "  ", ("empty",)),
        ("unbalanced quote", '"%s' % paths["first"], ("empty",)),
        ("unbalanced quote after the argument", '%s "' % paths["first"], ("empty",)),
        ("argument of 127 characters", fits, ("report", fits)),
        ("argument of 128 characters", too_long, ("too long",)),
        ("argument of 300 characters", "C:\\" + "z" * 297, ("too long",)),
        ("path of a missing file", "C:\\e2e\\missing.sav", ("box", ERROR_1)),
    ]
    for name, arguments, outcome in rows:
        s.note("--- " + name)
        s.launch(arguments, wait_window=outcome[0] != "too long")
        if outcome[0] == "report":
            s.wait_pane(s.cli_report(outcome[1]), name + ": report as morvanik-cli prints it")
            s.check(name + ": modified", s.modified() == 1)
        elif outcome[0] == "empty":
            no_dialog_for_a_while(s, name + ": no box")
            s.check_bytes(name + ": empty pane", s.pane(), b"")
            s.check(name + ": not modified", s.modified() == 0)
        elif outcome[0] == "too long":
            text = s.message_box(None, name)
            if text is not None:
                says = b"command line" in text and (b"too long" in text or b"longer than" in text)
                s.check(name + ": the box says the argument is too long", says, repr(text))
                s.press(IDOK)
            s.ask("find-main", 60000, limit_ms=60000)
            s.check_bytes(name + ": empty pane", s.pane(), b"")
            s.check(name + ": not modified", s.modified() == 0)
        elif outcome[0] == "box":
            s.message_box(outcome[1], name, icon=False)
            s.press(IDOK)
            s.ask("find-main", 60000, limit_ms=60000)
            s.check_bytes(name + ": empty pane", s.pane(), b"")
            s.check(name + ": modified even so", s.modified() == 1)
        s.wait_status(b"", name + ": status bar empty")
        s.quit_program()
        s.check(name + ": exit code 0", s.wait_exit() == 0)


def group_open(s):
    """The open dialog from the menu and the toolbar; a file that isn't SPSS."""
    paths = put_samples(s)
    s.launch()
    s.check_bytes("starts empty", s.pane(), b"")

    s.ask("command", ID_FILE_OPEN)
    s.ask("dialog", OPEN_TITLE, DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS)
    filters = [hex_bytes(f) for f in s.ask("filters", OPEN_TITLE)[1:]]
    s.check("open dialog filters", filters == [b"SPSS data files (.sav)", b"All files"], repr(filters))
    s.file_dialog(OPEN_TITLE, paths["first"], "menu Open")
    first = s.cli_report(paths["first"])
    s.wait_pane(first, "menu Open: report of the first file")
    s.check("modified", s.modified() == 1)

    s.ask("command", ID_TB_OPEN)
    s.file_dialog(OPEN_TITLE, paths["second"], "toolbar Open")
    both = first + s.cli_report(paths["second"])
    s.wait_pane(both, "toolbar Open: second report appended")
    s.wait_status(b"", "status bar empty after two reports")
    s.check_bytes("title unchanged", s.title(), b"MORVANIK")

    g = s.geometry()
    s.x("xdotool", "mousemove", str(g["screen"][0] - 1), str(g["screen"][1] - 1))
    s.screenshot("two-reports", crop=g["window"])
    s.screenshot("two-reports-screen")

    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, None, "cancelled Open")
    no_dialog_for_a_while(s, "cancelled Open: nothing follows")
    s.check_bytes("cancelled Open: pane unchanged", s.pane(), both)

    # A command with a notification code in the high half of wParam is no command.
    s.ask("command", ID_FILE_OPEN | BN_CLICKED_HIGH)
    no_dialog_for_a_while(s, "wParam with a high half opens nothing")

    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, paths["text"], "not an SPSS file")
    s.message_box(ERROR_4, "not an SPSS file", icon=False)
    s.check_bytes("while the box shows, the status bar names the file as given",
                  s.status(), b"Reading file " + paths["text"].encode())
    s.press(IDOK)
    s.wait_status(b"", "status bar empty after the box")
    s.check_bytes("pane unchanged after the failure", s.pane(), both)
    s.check("still modified", s.modified() == 1)
    s.quit_program()

    # A failed analysis on an empty pane marks it modified, so closing asks.
    s.launch()
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, paths["text"], "not an SPSS file on an empty pane")
    s.message_box(ERROR_4, "not an SPSS file on an empty pane", icon=False)
    s.press(IDOK)
    s.check_bytes("pane still empty", s.pane(), b"")
    s.check("marked modified after the failure", s.modified() == 1)
    s.ask("close")
    s.message_box(SAVE_PROMPT, "closing after the failure asks", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.press(IDNO)
    s.check("No closes, exit code 0", s.wait_exit() == 0)


def group_save(s):
    """Save As, Save without a dialog, Save after New, a title longer than 127."""
    paths = put_samples(s)
    os.makedirs(s.unix_path("out"), exist_ok=True)
    s.launch('"%s"' % paths["first"])
    first = s.cli_report(paths["first"])
    s.wait_pane(first, "report of the first file")

    target = s.windows_path("out/report.TEXT")
    s.ask("command", ID_FILE_SAVEAS)
    s.ask("dialog", SAVE_TITLE, DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS)
    filters = [hex_bytes(f) for f in s.ask("filters", SAVE_TITLE)[1:]]
    s.check("save dialog filters", filters == [b"Text files", b"All files"], repr(filters))
    s.file_dialog(SAVE_TITLE, target, "Save As")
    s.wait_status(b"File saved at ", "Save As: status says so")
    s.check_bytes("Save As: file holds the pane's text", read_saved(s, target), s.pane())
    s.check_bytes("Save As: title is the path", s.title(), target.encode())
    s.check("Save As: not modified", s.modified() == 0)

    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, paths["second"], "open another")
    both = first + s.cli_report(paths["second"])
    s.wait_pane(both, "two reports")
    s.check_bytes("opening keeps the title", s.title(), target.encode())
    s.wait_status(b"", "status empty before Save")

    for name, command in [("menu Save", ID_FILE_SAVE), ("toolbar Save", ID_TB_SAVE)]:
        with open(s.unix_path("out/report.TEXT"), "wb") as f:
            f.write(b"old")
        s.ask("command", command)
        wait_saved(s, target, both, name + ": rewritten with both reports")
        no_dialog_for_a_while(s, name + ": no dialog")
        s.check(name + ": not modified", s.modified() == 0)
        s.ask("command", ID_FILE_NEW)
        s.wait_pane(b"", name + ": New empties the pane")
        s.check_bytes(name + ": New sets the title back", s.title(), b"MORVANIK")
        s.wait_status(b"", name + ": New clears the status")
        # The same two reports and file again, for the next row.
        s.ask("command", ID_FILE_OPEN)
        s.file_dialog(OPEN_TITLE, paths["first"], name + ": reopen")
        s.ask("command", ID_FILE_OPEN)
        s.file_dialog(OPEN_TITLE, paths["second"], name + ": reopen")
        s.wait_pane(both, name + ": two reports again")
        s.ask("command", ID_FILE_SAVEAS)
        s.file_dialog(SAVE_TITLE, target, name + ": Save As again")
        s.wait_status(b"File saved at ", name + ": saved again")

    # One dialog record serves both dialogs: the filter chosen last is chosen next time.
    s.ask("command", ID_FILE_OPEN)
    s.ask("dialog", OPEN_TITLE, DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS)
    s.check("open dialog: first filter chosen at first", s.ask("filter", OPEN_TITLE)[1] == "0")
    s.check("open dialog: All files chosen", s.ask("filter", OPEN_TITLE, 1)[1] == "1")
    s.file_dialog(OPEN_TITLE, paths["first"], "All files chosen, file opened")
    s.wait_pane(both + first, "three reports")
    s.ask("command", ID_FILE_SAVEAS)
    s.ask("dialog", SAVE_TITLE, DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS)
    chosen = s.ask("filter", SAVE_TITLE)[1]
    s.check("save dialog comes with the filter chosen in the open dialog, All files", chosen == "1",
            "entry %s chosen" % chosen)
    s.file_dialog(SAVE_TITLE, None, "save dialog cancelled")
    s.ask("command", ID_FILE_NEW)
    s.wait_pane(b"", "New before the next rows")
    for path in [paths["first"], paths["second"]]:
        s.ask("command", ID_FILE_OPEN)
        s.file_dialog(OPEN_TITLE, path, "reopen")
    s.wait_pane(both, "two reports for the next rows")

    # Save As to an existing file replaces it without asking.
    with open(s.unix_path("out/existing.TEXT"), "wb") as f:
        f.write(b"x" * 5000)
    s.ask("command", ID_FILE_SAVEAS)
    s.file_dialog(SAVE_TITLE, s.windows_path("out/existing.TEXT"), "Save As over an existing file")
    wait_saved(s, s.windows_path("out/existing.TEXT"), both, "existing file replaced, no longer than the text")

    # Typed text is part of what is saved.
    s.keys("End", "ctrl+End", "x", "y")
    typed = both + b"xy"
    s.wait_pane(typed, "typed letters land at the end")
    s.check("typing marks modified", s.modified() == 1)
    s.ask("command", ID_TB_SAVE)
    wait_saved(s, s.windows_path("out/existing.TEXT"), typed, "typed text saved")

    # New, then Save: the title is the program's name again, so Save asks for a name.
    s.ask("command", ID_TB_NEW)
    s.wait_pane(b"", "toolbar New empties the pane")
    s.check_bytes("toolbar New: title", s.title(), b"MORVANIK")
    s.ask("command", ID_FILE_SAVE)
    s.file_dialog(SAVE_TITLE, None, "Save after New asks for a name")

    # A title longer than 127 characters names the whole file, not a cut-off one.
    long_folder = "out/" + "L" * 90
    os.makedirs(s.unix_path(long_folder), exist_ok=True)
    long_path = s.windows_path(long_folder + "/" + "n" * 100 + ".TEXT")
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, paths["first"], "long title: open")
    s.wait_pane(first, "long title: one report")
    s.ask("command", ID_FILE_SAVEAS)
    s.file_dialog(SAVE_TITLE, long_path, "long title: Save As")
    s.wait_status(b"File saved at ", "long title: saved")
    s.check_bytes("long title: title is the whole path (%d characters)" % len(long_path), s.title(),
                  long_path.encode())
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, paths["second"], "long title: open another")
    s.wait_pane(both, "long title: two reports")
    s.ask("command", ID_FILE_SAVE)
    s.wait_status(b"File saved at ", "long title: Save writes")
    no_dialog_for_a_while(s, "long title: Save asks nothing")
    s.check_bytes("long title: the whole path is rewritten", read_saved(s, long_path), both)
    cut = long_path[:127]
    s.check("long title: no file under the name cut at 127 characters", not saved_exists(s, cut), cut)
    s.quit_program()


def group_failed_write(s):
    """A file that can't be written: the user is told which, nothing is lost."""
    paths = put_samples(s)
    os.makedirs(s.unix_path("out"), exist_ok=True)
    held = s.windows_path("out/held.TEXT")
    holder = s.spawn([s.args.wine, s.args.driver, "hold", held], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=s.environment())
    s.require("another process holds the file", holder.stdout.readline().startswith(b"ok\theld"))

    s.launch('"%s"' % paths["first"])
    first = s.cli_report(paths["first"])
    s.wait_pane(first, "report")

    expected_box = b"The text was not saved"
    s.ask("command", ID_FILE_SAVEAS)
    s.file_dialog(SAVE_TITLE, held, "Save As to a held file")
    text = s.message_box(None, "Save As failure")
    if text is not None:
        s.check("Save As failure: the box names the file", held.encode() in text, repr(text))
        s.check("Save As failure: the box says the text wasn't saved", expected_box.lower() in text.lower(), repr(text))
        s.press(IDOK)
    s.check("Save As failure: still modified", s.modified() == 1)
    s.check_bytes("Save As failure: title unchanged", s.title(), b"MORVANIK")
    s.check_bytes("Save As failure: no \"File saved at \"", s.status(), b"")

    # Saved once under a good name, then that file is held: Save fails the same way.
    good = s.windows_path("out/good.TEXT")
    s.ask("command", ID_FILE_SAVEAS)
    s.file_dialog(SAVE_TITLE, good, "Save As to a good file")
    s.wait_status(b"File saved at ", "good file saved")
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, paths["second"], "open another")
    both = first + s.cli_report(paths["second"])
    s.wait_pane(both, "two reports")
    holder.stdin.write(b"release\n")
    holder.stdin.flush()
    holder.wait(timeout=60)
    holder = s.spawn([s.args.wine, s.args.driver, "hold", good], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=s.environment())
    s.require("another process holds the saved file", holder.stdout.readline().startswith(b"ok\theld"))
    s.ask("command", ID_FILE_SAVE)
    text = s.message_box(None, "Save failure")
    if text is not None:
        s.check("Save failure: the box names the file", good.encode() in text, repr(text))
        s.press(IDOK)
    s.check("Save failure: still modified", s.modified() == 1)
    s.check_bytes("Save failure: title unchanged", s.title(), good.encode())
    s.check_bytes("Save failure: no \"File saved at \"", s.status(), b"")

    # Yes at the close prompt with a failed write keeps the window.
    s.ask("close")
    s.message_box(SAVE_PROMPT, "close prompt", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.press(IDYES)
    s.message_box(None, "close prompt, Yes: write fails")
    s.press(IDOK)
    s.check("close prompt, Yes, failed write: window stays", s.window_stays())
    s.check_bytes("close prompt, Yes, failed write: text kept", s.pane(), both)

    holder.stdin.write(b"release\n")
    holder.stdin.flush()
    holder.wait(timeout=60)
    s.ask("command", ID_FILE_SAVE)
    s.wait_status(b"File saved at ", "released file: Save works")
    s.check_bytes("released file: holds both reports", read_saved(s, good), both)
    s.quit_program()


def group_close(s):
    """The close prompt from the close box and from Exit."""
    paths = put_samples(s)
    os.makedirs(s.unix_path("out"), exist_ok=True)
    s.launch('"%s"' % paths["first"])
    first = s.cli_report(paths["first"])
    s.wait_pane(first, "report")

    for name, close in [("close box", lambda: s.ask("close")), ("Exit", lambda: s.ask("command", ID_FILE_EXIT))]:
        close()
        s.message_box(SAVE_PROMPT, name + " with unsaved text", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
        s.press(IDCANCEL)
        s.check(name + ", Cancel: window stays", s.window_stays())
        s.check_bytes(name + ", Cancel: text kept", s.pane(), first)
        s.check(name + ", Cancel: still modified", s.modified() == 1)

    # Yes, then a cancelled save dialog: the user asked to save, so the window stays.
    s.ask("close")
    s.message_box(SAVE_PROMPT, "close, Yes", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.press(IDYES)
    s.file_dialog(SAVE_TITLE, None, "close, Yes: save dialog cancelled")
    s.check("close, Yes, dialog cancelled: window stays", s.window_stays())
    s.check_bytes("close, Yes, dialog cancelled: text kept", s.pane(), first)

    # Yes and a name: saved, then closed.
    target = s.windows_path("out/on-close.TEXT")
    s.ask("command", ID_FILE_EXIT)
    s.message_box(SAVE_PROMPT, "Exit, Yes", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.press(IDYES)
    s.file_dialog(SAVE_TITLE, target, "Exit, Yes: name given")
    s.check("Exit, Yes, saved: exit code 0", s.wait_exit() == 0)
    s.check_bytes("Exit, Yes, saved: file holds the text", read_saved(s, target), first)

    # Saved text: closing asks nothing.
    s.launch('"%s"' % paths["first"])
    s.wait_pane(first, "report again")
    s.ask("command", ID_FILE_SAVEAS)
    s.file_dialog(SAVE_TITLE, target, "Save As")
    s.wait_status(b"File saved at ", "saved")
    s.ask("close")
    s.check("saved text: closes without asking, exit code 0", s.wait_exit() == 0)

    # Yes with a title already chosen: saved under it, then closed.
    s.launch('"%s"' % paths["second"])
    second = s.cli_report(paths["second"])
    s.wait_pane(second, "second report")
    s.ask("command", ID_FILE_SAVEAS)
    s.file_dialog(SAVE_TITLE, target, "Save As")
    s.wait_status(b"File saved at ", "saved")
    s.keys("ctrl+End", "z")
    s.wait_pane(second + b"z", "typed after saving")
    s.ask("close")
    s.message_box(SAVE_PROMPT, "typed after saving: close asks", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.press(IDYES)
    s.check("Yes with a chosen file: closes, exit code 0", s.wait_exit() == 0)
    s.check_bytes("Yes with a chosen file: written", read_saved(s, target), second + b"z")


def group_keys(s):
    """The pane's keys, pressed on the X keyboard, and the menu worked by keys."""
    paths = put_samples(s)
    s.launch('"%s"' % paths["first"])
    first = s.cli_report(paths["first"])
    s.wait_pane(first, "report")

    s.keys("o")
    s.wait_pane(first + b"o", "plain O types the letter")
    no_dialog_for_a_while(s, "plain O opens nothing")
    s.keys("shift+o")
    s.wait_pane(first + b"oO", "Shift+O types the capital")

    for keys in ["ctrl+o", "ctrl+shift+o"]:
        s.keys(keys)
        s.file_dialog(OPEN_TITLE, None, keys + " opens the open dialog")
        s.check_bytes(keys + ": pane unchanged after cancelling", s.pane(), first + b"oO")

    s.keys("ctrl+o")
    s.file_dialog(OPEN_TITLE, paths["second"], "ctrl+o: a file chosen")
    appended = first + b"oO" + s.cli_report(paths["second"])
    s.wait_pane(appended, "ctrl+o: the report appended")

    s.ask("command", ID_FILE_NEW)
    s.wait_pane(b"", "New empties the pane")
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, paths["first"], "reopen")
    s.wait_pane(first, "one report")
    s.keys("Home", "ctrl+Home")
    s.wait_until("the caret at the start", lambda: s.ask("selection")[1:] == ["0", "0"])
    # Wine's edit control selects everything on Ctrl+A by itself, so under Wine this
    # shows the user's result but can't tell the pane's own handling of the key apart.
    s.keys("ctrl+a")
    selection = s.wait_until("the whole text selected",
                             lambda: s.ask("selection")[1:] == ["0", str(len(first))] and s.ask("selection"))
    s.check("ctrl+a selects the whole report", selection[1:] == ["0", str(len(first))], repr(selection))

    for keys in ["F1", "ctrl+F1"]:
        s.keys(keys)
        text = s.message_box(None, keys + " shows the about box", icon=False)
        if text is not None:
            s.check_bytes(keys + ": about text", text[:len(ABOUT_START)], ABOUT_START)
            credits = text[len(ABOUT_START):]
            s.check(keys + ": two credit lines, each ending with CR LF",
                    credits.count(b"\r\n") == 2 and credits.endswith(b"\r\n") and b"\r\n\r\n" not in credits,
                    repr(credits))
            s.press(IDOK)

    # The menu, by its mnemonics.
    menu_rows = [
        ("alt+f o", ["alt+f", "o"], ("dialog", OPEN_TITLE)),
        ("alt+f a", ["alt+f", "a"], ("dialog", SAVE_TITLE)),
        ("alt+f s", ["alt+f", "s"], ("dialog", SAVE_TITLE)),
        ("alt+h a", ["alt+h", "a"], ("box", b"\r\nCompute crc32")),
    ]
    for name, keys, outcome in menu_rows:
        s.keys(*keys)
        if outcome[0] == "dialog":
            s.file_dialog(outcome[1], None, "menu by keys " + name)
        else:
            text = s.message_box(None, "menu by keys " + name)
            if text is not None:
                s.check("menu by keys %s: about text" % name, text.startswith(outcome[1]), repr(text[:40]))
                s.press(IDOK)
    s.ask("command", ID_HELP_ABOUT)
    text = s.message_box(None, "Help About command")
    if text is not None:
        s.check("Help About: about text", text.startswith(ABOUT_START), repr(text[:40]))
        s.press(IDOK)
    s.keys("alt+f", "e")
    s.message_box(SAVE_PROMPT, "menu by keys alt+f e asks", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.press(IDNO)
    s.check("alt+f e, No: exit code 0", s.wait_exit() == 0)


def group_toolbar(s):
    """The toolbar's buttons and images, clicked; the rebuild on a colour change."""
    paths = put_samples(s)
    s.launch('"%s"' % paths["first"])
    first = s.cli_report(paths["first"])
    s.wait_pane(first, "report")
    strip = toolbar_image.Strip(os.path.join(s.args.source, "resources", "toolbar.bmp"))

    def buttons():
        values = [int(v) for v in s.ask("toolbar-buttons")[1:]]
        return [values[1 + 8 * i:9 + 8 * i] for i in range(values[0])]

    found = buttons()
    shape = [(b[0], b[1], b[3]) for b in found]
    # (image, command, style): a separator, then new, open and save.
    expected = [(0, 0, 1), (6, ID_TB_NEW, 0), (7, ID_TB_OPEN, 0), (8, ID_TB_SAVE, 0)]
    s.check("four buttons: separator, new, open, save", shape == expected, repr(shape))
    s.check("buttons enabled", all(b[2] & 4 for b in found), repr(found))

    def toolbar_colour(width, pixels, last_button):
        """The colour that the toolbar paints beside its buttons: the button face as
        the program sees it."""
        x = last_button[6] + 12
        y = (last_button[5] + last_button[7]) // 2
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])

    def check_images(name, expected_face=None):
        g = s.geometry()
        s.x("xdotool", "mousemove", str(g["screen"][0] - 1), str(g["screen"][1] - 1))
        found = buttons()
        width, height, pixels = s.screen_pixels()
        face = toolbar_colour(width, pixels, found[-1])
        if expected_face is not None:
            s.check("%s: toolbar painted in the face colour %r" % (name, expected_face), face == expected_face,
                    repr(face))
        # Grey 192 is the strip's own background: were it the face colour too, the
        # images would pass unrecoloured.
        s.check("%s: face colour %r isn't the strip's grey" % (name, face), face != (192, 192, 192))
        for button in found:
            if button[0] == 0:
                continue
            rect = tuple(button[4:8])

            def matched():
                width, height, pixels = s.screen_pixels()
                return strip.find_in(pixels, width, rect, button[0], face)

            try:
                result = s.wait_until("image %d drawn in its button" % button[0], matched, limit=15)
            except Failure as e:
                s.check("%s: image %d drawn in button %d" % (name, button[0], button[1]), False, str(e))
                continue
            s.check("%s: image %d in button %d, its background recoloured to %r" %
                    (name, button[0], button[1], face), result["background_ok"], repr(result))

    check_images("at start")
    s.screenshot("start", crop=s.geometry()["window"])
    s.quit_program()

    # Under Wine a colour set by another process reaches the program's windows as
    # WM_SYSCOLORCHANGE, but not its own GetSysColor; so a start with a face colour of
    # its own checks the recolouring, and the change below checks the rebuild. (The
    # registry value counts only while no process has set a colour.)
    s.registry("HKCU\\Control Panel\\Colors", "ButtonFace", "255 200 120")
    s.launch('"%s"' % paths["first"])
    s.wait_pane(first, "report, with a face colour of its own")
    check_images("started with face colour 255 200 120", expected_face=(255, 200, 120))
    s.screenshot("own-face", crop=s.geometry()["window"])

    s.ask("button-face", 120, 200, 255)
    s.wait_until("one toolbar after the colour change", lambda: s.toolbars() == 1)
    s.check("one toolbar after a system colour change", s.toolbars() == 1)
    check_images("after the colour change")
    for _ in range(3):
        s.ask("syscolorchange")
    s.check("one toolbar after three more WM_SYSCOLORCHANGE", s.toolbars() == 1)
    check_layout(s, "layout after the rebuilds")
    shape = [(b[0], b[1], b[3]) for b in buttons()]
    s.check("the rebuilt toolbar has the same buttons", shape == expected, repr(shape))

    # Clicks on the buttons, by the X pointer.
    def click(command):
        for button in buttons():
            if button[1] == command:
                x = (button[4] + button[6]) // 2
                y = (button[5] + button[7]) // 2
                s.x("xdotool", "mousemove", str(x), str(y), "click", "1")
                return
        raise Failure("no button %d" % command)

    click(ID_TB_OPEN)
    s.file_dialog(OPEN_TITLE, paths["second"], "clicked Open")
    both = first + s.cli_report(paths["second"])
    s.wait_pane(both, "clicked Open: report appended")
    os.makedirs(s.unix_path("out"), exist_ok=True)
    target = s.windows_path("out/clicked.TEXT")
    click(ID_TB_SAVE)
    s.file_dialog(SAVE_TITLE, target, "clicked Save with no file chosen asks for a name")
    s.wait_status(b"File saved at ", "clicked Save: saved")
    s.check_bytes("clicked Save: file holds the text", read_saved(s, target), both)
    click(ID_TB_NEW)
    s.wait_pane(b"", "clicked New empties the pane")
    s.check_bytes("clicked New: title", s.title(), b"MORVANIK")
    s.wait_status(b"", "clicked New: status cleared")
    s.quit_program()


def group_drop(s):
    """Files dropped through X drag-and-drop: the first of each drop is analysed."""
    outside = os.path.join(s.work, "drop files")
    os.makedirs(outside, exist_ok=True)
    files = []
    for name, data in [("dropped first.sav", sav_files.uncompressed(b"@(#) dropped first")),
                       ("dropped second.sav", sav_files.compressed(b"@(#) dropped second")),
                       ("dropped third.sav", sav_files.compressed(b"@(#) dropped third"))]:
        path = os.path.join(outside, name)
        with open(path, "wb") as f:
            f.write(data)
        files.append(path)
    # Wine shows a Unix file outside the prefix's drives on drive Z:.
    windows = ["Z:" + p.replace("/", "\\") for p in files]

    s.launch()
    reply = s.ask("activate")
    xid = int(reply[1])
    s.require("Wine's X window of the main window", xid != 0)

    def drop(paths, name):
        g = s.geometry()
        x = g["client"][0] + 60
        y = g["client"][1] + g["pane"][1] + 60
        steps = xdnd.drop(s.display, xid, x, y, paths)
        s.check(name + ": the window took the drop", steps[-1:] == ["finished"] and "accepted" in steps, repr(steps))

    drop(files, "three files")
    report = s.cli_report(windows[0])
    s.wait_pane(report, "three files: only the first analysed")
    s.check("drop marks modified", s.modified() == 1)
    s.wait_status(b"", "status empty after the drop")
    no_dialog_for_a_while(s, "no box after the drop")

    drop(files[1:], "two more files")
    both = report + s.cli_report(windows[1])
    s.wait_pane(both, "second drop: its first file appended")

    # A maximised window is shown normally again when a file is analysed.
    s.ask("show", SW_MAXIMIZE)
    s.wait_until("the window maximised", lambda: s.ask("zoomed")[1] == "1")
    drop(files[2:], "drop on the maximised window")
    s.wait_pane(both + s.cli_report(windows[2]), "maximised: third report appended")
    s.wait_until("the window shown normally", lambda: s.ask("zoomed")[1] == "0")
    s.check("maximised: back to normal size", s.ask("zoomed")[1] == "0")
    s.quit_program()


GROUPS = {
    "startup": (group_startup, (1024, 768)),
    "centred_odd_screen": (group_centred_odd_screen, (1279, 1023)),
    "arguments": (group_arguments, (1024, 768)),
    "open": (group_open, (1024, 768)),
    "save": (group_save, (1024, 768)),
    "failed_write": (group_failed_write, (1024, 768)),
    "close": (group_close, (1024, 768)),
    "keys": (group_keys, (1024, 768)),
    "toolbar": (group_toolbar, (1024, 768)),
    "drop": (group_drop, (1024, 768)),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ["app", "cli", "driver", "wine", "wineserver", "source", "work", "shots"]:
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--keep", action="store_true", help="keep the Wine prefix after a passing run")
    parser.add_argument("group", choices=sorted(GROUPS))
    args = parser.parse_args()
    for name in ["xdotool", "import", "Xvfb"]:
        if not shutil.which(name):
            print("missing %s: install the packages in tools/debian-packages.txt" % name)
            return 1
    run, screen = GROUPS[args.group]
    session = Session(args, args.group, screen)

    def stop_now(number, frame):
        raise Failure("stopped by signal %d" % number)

    # Ends the run, and every process it started, before ctest's own time limit would
    # kill it without that.
    signal.signal(signal.SIGALRM, stop_now)
    signal.signal(signal.SIGTERM, stop_now)
    signal.alarm(RUN_LIMIT_SECONDS)
    try:
        session.start()
        run(session)
    except Failure as e:
        session.failures.append(str(e))
        session.note("STOPPED: %s" % e)
    finally:
        signal.alarm(0)
        session.stop()
    if session.failures:
        print("%d failed: %s" % (len(session.failures), "; ".join(session.failures)))
        return 1
    if not args.keep:
        shutil.rmtree(session.prefix, ignore_errors=True)
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
