"""End-to-end groups on the commands: open, save, a failed write, the close prompt."""

import os
import subprocess
import time

from program import (
    EN_CHANGE_HIGH, ERROR_4, IDCANCEL, IDNO, IDOK, IDYES, ID_FILE_EXIT, ID_FILE_NEW,
    ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVEAS, ID_TB_NEW, ID_TB_OPEN, ID_TB_SAVE, OPEN_TITLE,
    SAVE_PROMPT, SAVE_TITLE)
from session import DIALOG_LIMIT_MS, hex_bytes
from steps import no_dialog_for_a_while, put_samples, read_saved, saved_exists, wait_saved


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
    s.ask("command", ID_FILE_OPEN | EN_CHANGE_HIGH)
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
        # Open waits, greyed, while a file is read.
        s.wait_pane(s.cli_report(paths["first"]), name + ": the first report again")
        s.ask("command", ID_FILE_OPEN)
        s.file_dialog(OPEN_TITLE, paths["second"], name + ": reopen")
        s.wait_pane(both, name + ": two reports again")
        s.ask("command", ID_FILE_SAVEAS)
        s.file_dialog(SAVE_TITLE, target, name + ": Save As again", replace=True)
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
    s.message_box(SAVE_PROMPT, "New on the unsaved reports asks", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.press(IDNO)
    s.wait_pane(b"", "New before the next rows")
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, paths["first"], "reopen")
    s.wait_pane(s.cli_report(paths["first"]), "the first report for the next rows")
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, paths["second"], "reopen")
    s.wait_pane(both, "two reports for the next rows")

    # Save As to an existing file replaces it once the user says Yes to the question.
    with open(s.unix_path("out/existing.TEXT"), "wb") as f:
        f.write(b"x" * 5000)
    s.ask("command", ID_FILE_SAVEAS)
    s.file_dialog(SAVE_TITLE, s.windows_path("out/existing.TEXT"), "Save As over an existing file", replace=True)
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
    holder = s.spawn([s.args.wine, s.args.driver, "hold", held], stdin=subprocess.PIPE,
                     stdout=subprocess.PIPE, env=s.environment())
    s.require("another process holds the file", holder.stdout.readline().startswith(b"ok\theld"))

    s.launch('"%s"' % paths["first"])
    first = s.cli_report(paths["first"])
    s.wait_pane(first, "report")

    expected_box = b"The text was not saved"
    s.ask("command", ID_FILE_SAVEAS)
    s.file_dialog(SAVE_TITLE, held, "Save As to a held file", replace=True)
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
    holder = s.spawn([s.args.wine, s.args.driver, "hold", good], stdin=subprocess.PIPE,
                     stdout=subprocess.PIPE, env=s.environment())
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
    s.file_dialog(SAVE_TITLE, target, "Save As", replace=True)
    s.wait_status(b"File saved at ", "saved")
    s.ask("close")
    s.check("saved text: closes without asking, exit code 0", s.wait_exit() == 0)

    # Yes with a title already chosen: saved under it, then closed.
    s.launch('"%s"' % paths["second"])
    second = s.cli_report(paths["second"])
    s.wait_pane(second, "second report")
    s.ask("command", ID_FILE_SAVEAS)
    s.file_dialog(SAVE_TITLE, target, "Save As", replace=True)
    s.wait_status(b"File saved at ", "saved")
    s.keys("ctrl+End", "z")
    s.wait_pane(second + b"z", "typed after saving")
    s.ask("close")
    s.message_box(SAVE_PROMPT, "typed after saving: close asks", buttons=(IDCANCEL, IDYES, IDNO), icon=True)
    s.press(IDYES)
    s.check("Yes with a chosen file: closes, exit code 0", s.wait_exit() == 0)
    s.check_bytes("Yes with a chosen file: written", read_saved(s, target), second + b"z")
