"""End-to-end groups on folders in the window: File > Report on a folder (and its
subfolders), or a folder dropped on the window, is reported on as morvanik-cli.exe
reports the folder given to it: its standard output, then the lines it writes to standard
error; File > Compare two folders (and their subfolders) adds what --compare [-r] prints
for them. The folders are typed into the picker's name box, as a user may type them."""

import os
import subprocess

import sav_files
import xdnd
from program import (BLANK_LINE, ID_FILE_COMPARE_FOLDERS, ID_FILE_COMPARE_TREES, ID_FILE_REPORT_FOLDER,
                     ID_FILE_REPORT_TREE)
from session import Failure, die_with_parent
from steps import no_dialog_for_a_while

REPORT_TITLE = "Report on the SPSS data files of a folder"
REPORT_TREE_TITLE = "Report on the SPSS data files of a folder and its subfolders"
FOLDERS_TITLE = "Compare two folders: folder %s"
TREES_TITLE = "Compare two folders and their subfolders: folder %s"


def crlf(text):
    return text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def cli_streams(s, *arguments):
    """What morvanik-cli.exe writes to standard output and to standard error. Standard
    error goes to a file: the Wine processes that the tool's start may leave running
    hold a pipe open, so it would never end."""
    errors = os.path.join(s.work, "cli-stderr")
    with open(errors, "wb") as stderr:
        result = subprocess.run([s.args.wine, s.args.cli] + list(arguments), env=s.environment(),
                                stdout=subprocess.PIPE, stderr=stderr, timeout=120, cwd=s.drive_c,
                                preexec_fn=die_with_parent)
    if result.returncode not in (0, 1):
        raise Failure("morvanik-cli.exe %s exited with %d" % (" ".join(arguments), result.returncode))
    with open(errors, "rb") as stderr:
        return crlf(result.stdout), crlf(stderr.read())


def group_folders(s):
    delivery = os.path.join(s.work, "delivery folder")
    files = [("wave 1.sav", sav_files.uncompressed(b"@(#) wave 1")),
             ("wave 2.SAV", sav_files.compressed(b"@(#) wave 2")),
             ("broken.sav", sav_files.not_spss()),
             ("notes.txt", b"not looked at"),
             ("later/wave 3.sav", sav_files.compressed(b"@(#) wave 3"))]
    for name, data in files:
        path = os.path.join(delivery, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    empty = os.path.join(s.work, "empty folder")
    os.makedirs(empty)
    # Wine shows a Unix folder outside the prefix's drives on drive Z:.
    windows = "Z:" + delivery.replace("/", "\\")
    out, err = cli_streams(s, windows)
    s.check("the console names the broken file on standard error", b"ERROR 4" in err, repr(err))
    s.check("the console leaves the subfolder out", b"wave 3" not in out, repr(out[:200]))

    s.launch()
    xid = int(s.ask("activate")[1])
    s.require("Wine's X window of the main window", xid != 0)

    def drop(path, name):
        g = s.geometry()
        steps = xdnd.drop(s.display, xid, g["client"][0] + 60, g["client"][1] + g["pane"][1] + 60, [path])
        s.check(name + ": the window took the drop", steps[-1:] == ["finished"] and "accepted" in steps, repr(steps))

    drop(delivery, "dropped folder")
    expected = out + err
    s.wait_pane(expected, "dropped folder: the reports, then the lines of standard error")
    s.check("dropped folder: modified", s.modified() == 1)
    s.wait_status(b"", "dropped folder: status empty afterwards")

    drop(empty, "dropped empty folder")
    _, empty_err = cli_streams(s, "Z:" + empty.replace("/", "\\"))
    expected += BLANK_LINE + empty_err
    s.wait_pane(expected, "dropped empty folder: the console's sentence, after a blank line")

    for name, command, title, options in [("File > Report on a folder", ID_FILE_REPORT_FOLDER, REPORT_TITLE, ()),
                                          ("and its subfolders", ID_FILE_REPORT_TREE, REPORT_TREE_TITLE, ("-r",))]:
        s.ask("command", command)
        s.file_dialog(title, windows, name + ": the folder typed into the picker")
        out, err = cli_streams(s, *options, windows)
        expected += BLANK_LINE + out + err
        s.wait_pane(expected, name + ": after a blank line, as the console prints it")
    s.check("the subfolders' item takes the subfolder", b"wave 3" in out, repr(out[-200:]))

    s.ask("command", ID_FILE_REPORT_FOLDER)
    s.file_dialog(REPORT_TITLE, None, "picker cancelled")
    no_dialog_for_a_while(s, "picker cancelled: nothing follows")
    s.check_bytes("picker cancelled: pane unchanged", s.pane(), expected)
    s.quit_program()


def put_folder(s, relative, files):
    for name, data in files:
        s.write(relative + "/" + name, data)
    return s.windows_path(relative)


def group_folder_compare(s):
    """Two deliveries, file by file: equal, changed, in one of them only, and a subfolder
    that the plain compare leaves out and names."""
    first = sav_files.uncompressed(b"@(#) wave 1")
    a = put_folder(s, "deliveries/march", [("wave 1.sav", first), ("wave 2.sav", sav_files.compressed(b"@(#) a")),
                                           ("only in march.sav", first), ("later/wave 3.sav", first)])
    b = put_folder(s, "deliveries/april", [("wave 1.sav", first), ("wave 2.sav", sav_files.compressed(b"@(#) b")),
                                           ("only in april.sav", first), ("later/wave 3.sav", first)])
    plain, plain_err = cli_streams(s, "--compare", a, b)
    tree, tree_err = cli_streams(s, "--compare", "-r", a, b)
    s.check("the console names the subfolder left out", b"later" in plain and b"-r" in plain, repr(plain))
    s.check("the console compares the subfolder with -r", b"later/wave 3.sav: equal" in tree, repr(tree))

    report_path = s.write("deliveries/wave 1.sav", first)
    s.launch('"%s"' % report_path)
    expected = s.cli_report(report_path)
    s.wait_pane(expected, "report of the file given")

    s.ask("command", ID_FILE_COMPARE_FOLDERS)
    s.file_dialog(FOLDERS_TITLE % "A", a, "compare: folder A")
    s.file_dialog(FOLDERS_TITLE % "B", b, "compare: folder B")
    expected += BLANK_LINE + plain + plain_err
    s.wait_pane(expected, "compare: after a blank line, as --compare prints it")
    s.check("compare: modified", s.modified() == 1)
    s.wait_status(b"", "compare: status empty afterwards")

    # By the keys of the menu: File, then W.
    s.keys("alt+f", "w")
    s.file_dialog(TREES_TITLE % "A", a, "with subfolders, by keys: folder A")
    s.file_dialog(TREES_TITLE % "B", b, "with subfolders, by keys: folder B")
    expected += BLANK_LINE + tree + tree_err
    s.wait_pane(expected, "with subfolders: as --compare -r prints it")

    s.ask("command", ID_FILE_COMPARE_FOLDERS)
    s.file_dialog(FOLDERS_TITLE % "A", None, "cancelled at A")
    no_dialog_for_a_while(s, "cancelled at A: nothing follows")
    s.ask("command", ID_FILE_COMPARE_TREES)
    s.file_dialog(TREES_TITLE % "A", a, "cancelled at B: folder A")
    s.file_dialog(TREES_TITLE % "B", None, "cancelled at B")
    no_dialog_for_a_while(s, "cancelled at B: nothing follows")
    s.check_bytes("cancelled: pane unchanged", s.pane(), expected)
    s.quit_program()
