"""Steps and checks that several groups of the end-to-end tests share."""

import os
import time
import zlib

import sav_files
from program import GAP_UNDER_TOOLBAR, NO_DIALOG_SECONDS
from session import Failure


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
