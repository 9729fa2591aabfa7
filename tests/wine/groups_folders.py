"""End-to-end group on folders in the window: a folder dropped on the window is reported
on as morvanik-cli.exe reports the folder given to it: its standard output, then the
lines it writes to standard error."""

import os
import subprocess

import sav_files
import xdnd
from program import BLANK_LINE
from session import Failure, die_with_parent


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
    s.quit_program()
