"""End-to-end groups on the window itself: start-up, place and layout, command lines, the toolbar."""

import os

import sav_files
import toolbar_image
from program import (
    ERROR_1, IDOK, ID_TB_NEW, ID_TB_OPEN, ID_TB_SAVE, MAIN_HEIGHT, MAIN_WIDTH, OPEN_TITLE,
    SAVE_TITLE)
from session import Failure
from steps import check_layout, crc_lines, no_dialog_for_a_while, put_samples, read_saved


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
    # Reports pile up: the pane must take far more than the edit control's 32 K default.
    s.check("pane takes more than 32 K characters", s.text_limit() > 0x100000, str(s.text_limit()))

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
    # An argument of 259 characters fits the program's path buffer; one more doesn't.
    fits = "e2e/" + "d" * 40 + "/" + "f" * (259 - len("C:\\e2e\\") - 40 - 1 - len(".sav")) + ".sav"
    fits = s.write(fits, sav_files.uncompressed(b"@(#) 259 characters"))
    assert len(fits) == 259
    too_long = fits[:-4] + "x.sav"
    # A download that stopped 45 bytes short: one whole case of the three of 40 bytes.
    cut = s.write("e2e/cut short.sav", sav_files.uncompressed()[:-45])
    cut_warning = b"warning: cut short: the data end inside case 2 of the 3 the file says it holds\r\n"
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
        ("argument of 259 characters", fits, ("report", fits)),
        ("argument of 260 characters", too_long, ("too long",)),
        ("argument of 300 characters", "C:\\" + "z" * 297, ("too long",)),
        ("path of a missing file", "C:\\e2e\\missing.sav", ("box", ERROR_1)),
        ("a file cut short", '"%s"' % cut, ("cut short", cut)),
    ]
    for name, arguments, outcome in rows:
        s.note("--- " + name)
        s.launch(arguments, wait_window=outcome[0] != "too long")
        if outcome[0] == "report":
            s.wait_pane(s.cli_report(outcome[1]), name + ": report as morvanik-cli prints it")
            s.check(name + ": modified", s.modified() == 1)
        elif outcome[0] == "cut short":
            # The report's bytes as morvanik-cli prints them (exit status 1), then the warning.
            s.wait_pane(s.cli_output(outcome[1], statuses=(1,)) + cut_warning,
                        name + ": the report, then the warning as a line of the pane")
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

    # The old toolbar goes last in a rebuild, so once it is gone the rebuild is over.
    before = set(s.toolbar_handles())
    s.ask("button-face", 120, 200, 255)
    s.wait_until("the toolbar made again after the colour change", lambda: not before & set(s.toolbar_handles()))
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
