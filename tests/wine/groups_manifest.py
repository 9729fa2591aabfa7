"""End-to-end group on manifests in the window: File > Check against a manifest, and a
manifest dropped on the window, each appending what morvanik-cli.exe --check prints."""

import os

import sav_files
import xdnd
from program import BLANK_LINE, ERROR_4, IDOK, ID_FILE_CHECK
from steps import no_dialog_for_a_while

CHECK_TITLE = "Check against a manifest"


def crlf(text):
    return text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def group_manifest(s):
    s.write("archive/first.sav", sav_files.uncompressed())
    s.write("archive/sub/second.sav", sav_files.compressed())
    s.write("archive/sub/third.sav", sav_files.compressed(b"@(#) third"))
    manifest = s.windows_path("archive/manifest.csv")
    s.cli_output("--manifest", manifest, "-r", s.windows_path("archive"))
    # One file changed, one gone: the check has something to say of each.
    s.write("archive/sub/second.sav", sav_files.compressed(b"@(#) changed since"))
    os.remove(s.unix_path("archive/sub/third.sav"))
    expected = crlf(s.cli_output("--check", manifest, statuses=(0, 1)))
    s.check("the console's check names a change", b"changed" in expected and b"missing" in expected, repr(expected))
    # A table that is no manifest: its first line is not the header row.
    s.write("archive/notes.csv", b"name,size\r\n" + b"first.sav,1\r\n" * 20)

    s.launch()
    xid = int(s.ask("activate")[1])
    s.require("Wine's X window of the main window", xid != 0)

    def drop(relative, name):
        g = s.geometry()
        steps = xdnd.drop(s.display, xid, g["client"][0] + 60, g["client"][1] + g["pane"][1] + 60,
                          [s.unix_path(relative)])
        s.check(name + ": the window took the drop", steps[-1:] == ["finished"] and "accepted" in steps, repr(steps))

    drop("archive/manifest.csv", "dropped manifest")
    s.wait_pane(expected, "dropped manifest: checked, as --check prints it")
    s.check("dropped manifest: modified", s.modified() == 1)
    s.wait_status(b"", "dropped manifest: status empty afterwards")

    s.ask("command", ID_FILE_CHECK)
    s.file_dialog(CHECK_TITLE, manifest, "File > Check against a manifest")
    expected += BLANK_LINE + crlf(s.cli_output("--check", manifest, statuses=(0, 1)))
    s.wait_pane(expected, "File > Check: appended after a blank line")

    drop("archive/notes.csv", "dropped table that is no manifest")
    s.message_box(ERROR_4, "a table that is no manifest is opened as a data file", icon=False)
    s.press(IDOK)
    no_dialog_for_a_while(s, "no further box")
    s.check_bytes("the table: pane unchanged", s.pane(), expected)
    s.quit_program()
