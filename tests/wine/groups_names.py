"""End-to-end group on file names in any script: Greek, Chinese and an emoji on a
Western (cp1252) system, through the open dialog, a drop, the command line and the
"Open with" command; a pane holding such a name saved in UTF-8; a name that cp1252
holds saved as it always was."""

import os

import sav_files
import xdnd
from program import ERROR_4, IDOK, ID_FILE_OPEN, ID_FILE_SAVEAS, OPEN_TITLE, SAVE_TITLE, UTF8_MARK
from session import Failure
from steps import read_saved

# Each name and the product text of its file, so that each report can only be its own.
NAMES = [
    ("Greek", "\u0394\u03b5\u03b4\u03bf\u03bc\u03ad\u03bd\u03b1", b"@(#) Greek name"),
    ("Chinese", "\u6570\u636e", b"@(#) Chinese name"),
    ("emoji", "\U0001f4ca survey", b"@(#) emoji name"),
]
CP1252_NAME = "M\u00fcller"
REG_FILE = os.path.join("tools", "open-with-morvanik.reg")


def put_named_files(s, folder):
    """Each name's file in folder (relative to drive C), the report that morvanik-cli.exe
    prints for it (UTF-8, as the name isn't cp1252), and its bytes:
    name -> (path, report, data)."""
    files = {}
    for script, name, product in NAMES:
        data = sav_files.compressed(product)
        path = s.write("%s/%s.sav" % (folder, name), data)
        files[script] = (path, s.cli_report(path), data)
    return files


def open_with_command(s, path):
    """The command that "Open with" runs, as the .reg file registers it, with this
    program's path and the file's path put in as the shell puts them."""
    with open(os.path.join(s.args.source, REG_FILE), encoding="ascii") as f:
        lines = f.read().splitlines()
    start = lines.index(next(l for l in lines if l.strip().endswith("\\shell\\open\\command]")))
    value = next(l for l in lines[start:] if l.startswith("@=")).split("=", 1)[1]
    command = value[1:-1].replace('\\"', '"').replace("\\\\", "\\")
    program = command.split('"')[1]
    return command.replace(program, "C:\\Program Files\\MORVANIK\\morvanik.exe").replace("%1", path)


def group_names(s):
    """The open dialog, a save, drops, and a cp1252 name."""
    files = put_named_files(s, "intl")
    # A name that best fit would turn into another existing file's name.
    s.write("intl/L\u00f3dz.sav", sav_files.uncompressed(b"@(#) the best-fit name"))
    lodz = s.write("intl/\u0141\u00f3d\u017a.sav", sav_files.compressed(b"@(#) the real name"))

    # The open dialog.
    s.launch()
    expected = b""
    for script, _, _ in NAMES:
        path, report, _ = files[script]
        s.ask("command", ID_FILE_OPEN)
        s.file_dialog(OPEN_TITLE, path, "open dialog, " + script)
        expected += report
        wait_pane_utf8(s, expected, "open dialog, %s: the report names %s" % (script, path))
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, lodz, "open dialog, best-fit name")
    expected += s.cli_report(lodz)
    wait_pane_utf8(s, expected, "open dialog, best-fit name: the file itself, not its best fit")
    s.check_bytes("open dialog: the title is still the program's name", s.title_utf8(), b"MORVANIK")

    # A Greek name that is no SPSS file: its message, and the status bar names it.
    not_spss = s.write("intl/%s notes.sav" % NAMES[0][1], sav_files.not_spss())
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, not_spss, "open dialog, Greek name of no SPSS file")
    s.message_box(ERROR_4, "Greek name of no SPSS file", icon=False)
    s.check_bytes("Greek name of no SPSS file: the status bar names it", s.status_utf8(),
                  b"Reading file " + not_spss.encode("utf-8"))
    s.press(IDOK)
    s.check_bytes("Greek name of no SPSS file: pane unchanged", s.pane_utf8(), expected)
    g = s.geometry()
    s.screenshot("names", crop=g["window"])

    # Saved in UTF-8 with its mark, under a name of the same kind; the title names it.
    target = s.windows_path("out/%s.TEXT" % NAMES[0][1])
    os.makedirs(s.unix_path("out"), exist_ok=True)
    s.ask("command", ID_FILE_SAVEAS)
    s.file_dialog(SAVE_TITLE, target, "save, Greek name")
    s.wait_until("the text saved", lambda: s.status() == b"File saved at ")
    s.check_bytes("saved: UTF-8 with its mark", read_saved(s, target), UTF8_MARK + expected)
    s.check_bytes("saved: the title names the file", s.title_utf8(), target.encode("utf-8"))
    s.quit_program()
    group_names_dropped(s, files)
    group_names_cp1252(s)


def group_names_started(s):
    """The command line and "Open with"."""
    files = put_named_files(s, "intl")
    # The command line, each name as the only argument.
    for script, _, _ in NAMES:
        path, report, _ = files[script]
        s.launch_utf8('"%s"' % path)
        wait_pane_utf8(s, report, "command line, " + script)
        s.quit_program()

    # "Open with": the command that the .reg file registers.
    for script, _, _ in NAMES:
        path, report, _ = files[script]
        command = open_with_command(s, path)
        s.ask("launch-utf8", command.encode("utf-8").hex(), "C:\\")
        s.note("started: " + command)
        s.ask("find-main", 60000, limit_ms=60000)
        wait_pane_utf8(s, report, "Open with, " + script)
        s.quit_program()


def wait_pane_utf8(s, expected, name):
    try:
        s.wait_until(name, lambda: s.pane_utf8() == expected)
    except Failure:
        pass
    return s.check_bytes(name, s.pane_utf8(), expected)


def group_names_dropped(s, files):
    """Dropped from outside the drives: Wine names them on drive Z:."""
    outside = os.path.join(s.work, "drop names")
    os.makedirs(outside, exist_ok=True)
    s.launch()
    xid = int(s.ask("activate")[1])
    s.require("Wine's X window of the main window", xid != 0)
    expected = b""
    for script, name, _ in NAMES:
        unix = os.path.join(outside, name + ".sav")
        with open(unix, "wb") as f:
            f.write(files[script][2])
        g = s.geometry()
        steps = xdnd.drop(s.display, xid, g["client"][0] + 60, g["client"][1] + g["pane"][1] + 60, [unix])
        s.check("drop, %s: the window took it" % script, steps[-1:] == ["finished"], repr(steps))
        expected += s.cli_report("Z:" + unix.replace("/", "\\"))
        wait_pane_utf8(s, expected, "drop, " + script)
    s.quit_program()


def group_names_cp1252(s):
    """A name that cp1252 holds: the pane, the title and the saved file in cp1252 bytes,
    as the program always wrote them."""
    path = s.write("intl/%s.sav" % CP1252_NAME, sav_files.uncompressed(b"@(#) cp1252 name"))
    expected = s.cli_report(path)
    s.check("cp1252 name: morvanik-cli.exe names it in cp1252",
            expected.startswith(b"\r\n" + path.encode("cp1252") + b"\r\n"), repr(expected[:40]))
    s.launch()
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, path, "cp1252 name")
    s.wait_pane(expected, "cp1252 name: the report in cp1252 bytes")
    target = s.windows_path("out/%s.TEXT" % CP1252_NAME)
    s.ask("command", ID_FILE_SAVEAS)
    s.file_dialog(SAVE_TITLE, target, "cp1252 name: save")
    s.wait_until("the text saved", lambda: s.status() == b"File saved at ")
    s.check_bytes("cp1252 name: saved in cp1252, no mark", read_saved(s, target), expected)
    s.check_bytes("cp1252 name: the title in cp1252", s.title(), target.encode("cp1252"))
    s.quit_program()
