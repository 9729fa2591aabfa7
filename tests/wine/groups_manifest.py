"""End-to-end groups on manifests in the window: File > Record a manifest (of a folder
and its subfolders), appending what morvanik-cli.exe --manifest prints and writing the
manifest it writes; File > Check against a manifest, and a manifest dropped on the
window, each appending what morvanik-cli.exe --check prints."""

import os
import re

import sav_files
import xdnd
from groups_folders import cli_streams
from groups_jobs import BIG_SIZE, escape_held, watch_stop, write_big
from program import BLANK_LINE, ERROR_4, FILE_NAME_ID, IDNO, IDOK, ID_FILE_CHECK, ID_FILE_RECORD, ID_FILE_RECORD_TREE
from session import DIALOG_LIMIT_MS, hex_bytes
from steps import no_dialog_for_a_while, read_saved, saved_exists

CHECK_TITLE = "Check against a manifest"
RECORD_TITLE = "Record a manifest of a folder"
RECORD_TREE_TITLE = "Record a manifest of a folder and its subfolders"
RECORD_SAVE_TITLE = "Record a manifest: save it as"
# Recordings of the big file made before one is seen moving within it and stopped.
RECORD_ATTEMPTS = 3
RECORDING = re.compile(rb"^Recording a manifest of (.*): (\d+) of (\d+) bytes \((\d+) %\)$")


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
    # A manifest of no file vouches for nothing: its check fails and says so.
    header = read_saved(s, manifest).split(b"\r\n")[0] + b"\r\n"
    empty = s.write("archive/empty.csv", header)
    empty_expected = crlf(s.cli_output("--check", empty, statuses=(1,)))
    s.check("the console's check of no file says so", b"no file checked" in empty_expected, repr(empty_expected))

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

    drop("archive/empty.csv", "dropped manifest of no file")
    expected += BLANK_LINE + empty_expected
    s.wait_pane(expected, "dropped manifest of no file: as --check prints it")

    drop("archive/notes.csv", "dropped table that is no manifest")
    s.message_box(ERROR_4, "a table that is no manifest is opened as a data file", icon=False)
    s.press(IDOK)
    no_dialog_for_a_while(s, "no further box")
    s.check_bytes("the table: pane unchanged", s.pane(), expected)
    s.quit_program()


def record_by_console(s, manifest, *arguments):
    """What morvanik-cli.exe --manifest prints, standard error after standard output, and
    the manifest it writes; the manifest is taken away again for the window to write."""
    out, err = cli_streams(s, "--manifest", manifest, *arguments)
    written = read_saved(s, manifest)
    os.remove(s.unix_path(manifest[3:].replace("\\", "/")))
    return out + err, written


def group_manifest_record(s):
    """A folder recorded through the window as the console records it: the same lines,
    the same manifest, byte for byte; an existing manifest replaced only after a Yes."""
    uncompressed = sav_files.uncompressed()
    s.write("delivery/first.sav", uncompressed)
    s.write("delivery/broken.sav", sav_files.not_spss())
    s.write("delivery/cut short.sav", uncompressed[:-5])
    s.write("delivery/sub/second.sav", sav_files.compressed())
    folder = s.windows_path("delivery")
    manifest = s.windows_path("delivery/manifest.csv")
    plain, plain_manifest = record_by_console(s, manifest, folder)
    tree, tree_manifest = record_by_console(s, manifest, "-r", folder)
    s.check("the console's recording names the broken and the cut-short file",
            ERROR_4 in plain and b"cut short" in plain, repr(plain))

    s.launch()
    s.ask("command", ID_FILE_RECORD)
    s.file_dialog(RECORD_TITLE, folder, "record: the folder typed into the picker")
    owned = s.ask("dialog", RECORD_SAVE_TITLE, DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS)
    s.check("record: the save dialog owned by the main window", owned[1] == "1")
    name = s.ask("dialog-text", RECORD_SAVE_TITLE, FILE_NAME_ID)
    s.check_bytes("record: the save dialog suggests a manifest's name", hex_bytes(name[1]), b"manifest.csv")
    # OK as it comes: the manifest goes into the folder recorded.
    s.press(IDOK, RECORD_SAVE_TITLE)
    expected = plain
    s.wait_pane(expected, "record: as --manifest prints it, standard error after")
    s.check_bytes("record: the manifest as the console writes it", read_saved(s, manifest), plain_manifest)
    s.check("record: modified", s.modified() == 1)
    s.wait_status(b"", "record: status empty afterwards")

    # Onto the manifest just written: No keeps it, and the save dialog is cancelled.
    s.ask("command", ID_FILE_RECORD_TREE)
    s.file_dialog(RECORD_TREE_TITLE, folder, "again, No: the folder")
    s.ask("dialog", RECORD_SAVE_TITLE, DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS)
    s.fill(RECORD_SAVE_TITLE, manifest)
    s.replace_prompt(RECORD_SAVE_TITLE, "again, No", IDNO)
    s.file_dialog(RECORD_SAVE_TITLE, None, "again, No: save dialog cancelled")
    no_dialog_for_a_while(s, "again, No: nothing follows")
    s.check_bytes("again, No: pane unchanged", s.pane(), expected)
    s.check_bytes("again, No: the manifest kept", read_saved(s, manifest), plain_manifest)

    # Yes stands for --force.
    s.ask("command", ID_FILE_RECORD_TREE)
    s.file_dialog(RECORD_TREE_TITLE, folder, "again, Yes: the folder")
    s.file_dialog(RECORD_SAVE_TITLE, manifest, "again, Yes", replace=True)
    expected += BLANK_LINE + tree
    s.wait_pane(expected, "again, Yes: as --manifest --force -r prints it, after a blank line")
    s.check_bytes("again, Yes: the manifest as -r writes it", read_saved(s, manifest), tree_manifest)

    s.ask("command", ID_FILE_RECORD)
    s.file_dialog(RECORD_TITLE, None, "cancelled at the folder")
    no_dialog_for_a_while(s, "cancelled at the folder: nothing follows")
    s.ask("command", ID_FILE_RECORD)
    s.file_dialog(RECORD_TITLE, folder, "cancelled at the save: the folder")
    s.file_dialog(RECORD_SAVE_TITLE, None, "cancelled at the save")
    no_dialog_for_a_while(s, "cancelled at the save: nothing follows")
    s.check_bytes("cancelled: pane unchanged", s.pane(), expected)
    s.check_bytes("cancelled: the manifest kept", read_saved(s, manifest), tree_manifest)
    s.check("no other manifest written", not saved_exists(s, s.windows_path("delivery/manifest.csv.csv")))

    # Saved beside the folder rather than in it or above: every file is refused, and a
    # manifest of none would pass every check, so none is written.
    s.write("elsewhere/notes.txt", b"not a manifest")
    elsewhere = s.windows_path("elsewhere/manifest.csv")
    out, err = cli_streams(s, "--manifest", elsewhere, folder)
    s.check("the console's recording of no file says so", out == b"" and b"no file recorded" in err, repr(err))
    s.ask("command", ID_FILE_RECORD)
    s.file_dialog(RECORD_TITLE, folder, "elsewhere: the folder")
    s.file_dialog(RECORD_SAVE_TITLE, elsewhere, "elsewhere: saved beside the folder")
    expected += BLANK_LINE + err
    s.wait_pane(expected, "elsewhere: as --manifest prints it, after a blank line")
    s.check("elsewhere: no manifest written", not saved_exists(s, elsewhere))

    # Replaced after a Yes, then stopped with Esc while the big file is read, once the
    # status bar has moved within it: the reading stops part-way, the manifest that was
    # there keeps its bytes, and the pane adds nothing.
    record_and_stop(s, expected)
    s.quit_program()


def record_and_stop(s, expected):
    """Where a loaded machine let the reading end before the status was seen to move
    within the file, there was nothing to stop: the recording is made again, of a
    folder whose file no reading has brought into memory."""
    for attempt in range(1, RECORD_ATTEMPTS + 1):
        folder = "big" if attempt == 1 else "big %d" % attempt
        big_folder = s.windows_path(folder)
        write_big(s, "recorded", folder=folder)
        big_manifest = s.write(folder + "/manifest.csv", b"kept\r\n")
        s.ask("command", ID_FILE_RECORD)
        s.file_dialog(RECORD_TITLE, big_folder, "stopped: the folder")
        s.file_dialog(RECORD_SAVE_TITLE, big_manifest, "stopped: onto a manifest", replace=True)
        s.focus_pane()
        s.wait_until("the recording to start", lambda: s.status().startswith(b"Recording a manifest of "))
        seen = []

        def figures():
            return [RECORDING.match(t) for t in seen if t not in (b"", b"Recording a manifest of " + big_folder.encode())]

        def moved():
            status = s.status()
            if not seen or seen[-1] != status:
                seen.append(status)
            return status == b"" or len(figures()) >= 2 or any(m is None for m in figures())

        s.wait_until("the status bar to move", moved)
        counts = [int(m.group(2)) for m in figures() if m is not None]
        ended = seen[-1] == b"" or (counts and counts[-1] == BIG_SIZE)
        if ended and None not in figures() and attempt < RECORD_ATTEMPTS:
            s.note("stopped: the reading ended before the status was seen to move within it: %r" % seen[:6])
            s.wait_until("the recording to end", lambda: s.status() == b"")
            expected = s.pane()
            continue
        if not ended:
            escape_held(s)
        s.check("stopped: every status names the folder and its figures",
                all(m is not None and m.group(1) == big_folder.encode() and int(m.group(3)) == BIG_SIZE
                    for m in figures()), repr(seen[:6]))
        s.check("stopped: the status bar moved within the file",
                len(counts) >= 2 and counts[0] < counts[-1] < BIG_SIZE, repr(seen[:6]))
        watch_stop(s, RECORDING, seen[-1], "stopped")
        s.check_bytes("stopped: pane unchanged", s.pane(), expected)
        s.check_bytes("stopped: the manifest there before kept", read_saved(s, big_manifest), b"kept\r\n")
        return
