"""End-to-end groups on the user's input: keys and the menu by keys, dropped files."""

import os

import sav_files
import xdnd
from program import (
    ABOUT_START, IDCANCEL, IDNO, IDOK, IDYES, ID_FILE_NEW, ID_FILE_OPEN, ID_HELP_ABOUT,
    OPEN_TITLE, SAVE_PROMPT, SAVE_TITLE, SW_MAXIMIZE)
from session import DIALOG_LIMIT_MS
from steps import no_dialog_for_a_while, put_samples, wait_saved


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
    s.message_box(SAVE_PROMPT, "New on the typed text asks", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.press(IDNO)
    s.wait_pane(b"", "New, No: empties the pane")
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, paths["first"], "reopen")
    s.wait_pane(first, "one report")
    s.keys("Home", "ctrl+Home")
    s.wait_until("the caret at the start", lambda: s.ask("selection")[1:] == ["0", "0"])
    # Wine's edit control selects everything on Ctrl+A by itself, so under Wine this
    # shows the user's result but can't tell the pane's own handling of the key apart.
    modified = s.modified()
    s.keys("ctrl+a")
    s.wait_until("ctrl+a to select the whole report", lambda: s.ask("selection")[1:] == ["0", str(len(first))])
    s.check_bytes("ctrl+a leaves the text as it was", s.pane(), first)
    s.check("ctrl+a leaves the modified flag as it was", s.modified() == modified)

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
        ("alt+f d", ["alt+f", "d"], ("dialog", "Compare two folders: folder A")),
        ("alt+f r", ["alt+f", "r"], ("dialog", "Report on the SPSS data files of a folder")),
        ("alt+f b", ["alt+f", "b"], ("dialog", "Report on the SPSS data files of a folder and its subfolders")),
        ("alt+f t", ["alt+f", "t"], ("dialog", "Record a manifest of a folder")),
        ("alt+f u", ["alt+f", "u"], ("dialog", "Record a manifest of a folder and its subfolders")),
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
    menu_keys(s, paths, first)
    s.keys("alt+f", "e")
    s.message_box(SAVE_PROMPT, "menu by keys alt+f e asks", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.press(IDCANCEL)
    s.check("alt+f e, Cancel: the window stays", s.window_stays())
    s.keys("alt+x")
    s.message_box(SAVE_PROMPT, "alt+x asks", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.press(IDNO)
    s.check("alt+x, No: exit code 0", s.wait_exit() == 0)


def menu_keys(s, paths, first):
    """The keys that the menu shows beside its items, and Help > User's guide."""
    s.keys("x")
    s.keys("ctrl+n")
    s.message_box(SAVE_PROMPT, "ctrl+n on typed text asks", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.press(IDNO)
    s.wait_pane(b"", "ctrl+n, No: the pane emptied")
    s.keys("ctrl+o")
    s.file_dialog(OPEN_TITLE, paths["first"], "ctrl+o after ctrl+n")
    s.wait_pane(first, "ctrl+o after ctrl+n: the report")
    target = s.windows_path("keys.TEXT")
    s.keys("ctrl+s")
    s.file_dialog(SAVE_TITLE, target, "ctrl+s asks for a name while the title is the program's")
    wait_saved(s, target, first, "ctrl+s, first time")
    s.keys("y")
    s.wait_pane(first + b"y", "typed after the save")
    s.keys("ctrl+s")
    no_dialog_for_a_while(s, "ctrl+s again asks nothing")
    wait_saved(s, target, first + b"y", "ctrl+s again: the same file rewritten")
    s.check_bytes("ctrl+s: the title names the file", s.title(), target.encode())

    s.keys("alt+h", "u")
    # Notepad names the file it shows in its title, once it has read it.
    reply = s.ask("window-titled", "MORVANIK.TXT", DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS, may_fail=True)
    if s.check("alt+h u opens the user's guide, MORVANIK.TXT", reply[0] == "ok", " ".join(reply[1:])):
        s.ask("close-titled", "MORVANIK.TXT")
    s.keys("z")
    s.wait_pane(first + b"yz", "typed after the user's guide")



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
    # The window is shown normally before the analysis starts, so by the time the
    # report stands in the pane it is no longer maximised.
    s.check("maximised: back to normal size once the report is there", s.ask("zoomed")[1] == "0")
    s.quit_program()
