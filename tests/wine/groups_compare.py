"""End-to-end groups on keeping text (New on a modified pane, Save as onto an existing
file) and on the comparison of two files in the window."""

import os

import sav_files
from program import (
    BLANK_LINE, BY_POSITION, COMPARE_TITLE_A, COMPARE_TITLE_B, ERROR_4, IDCANCEL, IDC_KEY_LIST, IDNO, IDOK, IDYES,
    ID_FILE_COMPARE, ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVEAS, ID_TB_NEW, KEY_TITLE, OPEN_TITLE, SAVE_PROMPT,
    SAVE_TITLE)
from session import DIALOG_LIMIT_MS, Failure, hex_bytes
from steps import no_dialog_for_a_while, put_samples, read_saved, saved_exists


def new_prompt(s, name):
    s.message_box(SAVE_PROMPT, name + ": asks", buttons=(IDCANCEL, IDYES, IDNO), icon=True)


def group_keep_text(s):
    """New on a modified pane asks "Save text?" as closing does; Save as onto an
    existing file asks before replacing it."""
    paths = put_samples(s)
    os.makedirs(s.unix_path("out"), exist_ok=True)
    s.launch('"%s"' % paths["first"])
    first = s.cli_report(paths["first"])
    s.wait_pane(first, "report")

    for name, command in [("menu New", ID_FILE_NEW), ("toolbar New", ID_TB_NEW)]:
        s.ask("command", command)
        new_prompt(s, name + ", Cancel")
        s.press(IDCANCEL)
        no_dialog_for_a_while(s, name + ", Cancel: nothing follows")
        s.check_bytes(name + ", Cancel: text kept", s.pane(), first)
        s.check(name + ", Cancel: still modified", s.modified() == 1)

    s.ask("command", ID_FILE_NEW)
    new_prompt(s, "New, Yes, save cancelled")
    s.press(IDYES)
    s.file_dialog(SAVE_TITLE, None, "New, Yes: save dialog cancelled")
    no_dialog_for_a_while(s, "New, Yes, save cancelled: nothing follows")
    s.check_bytes("New, Yes, save cancelled: text kept", s.pane(), first)
    s.check("New, Yes, save cancelled: still modified", s.modified() == 1)

    target = s.windows_path("out/before-new.TEXT")
    s.ask("command", ID_FILE_NEW)
    new_prompt(s, "New, Yes")
    s.press(IDYES)
    s.file_dialog(SAVE_TITLE, target, "New, Yes: name given")
    s.wait_pane(b"", "New, Yes, saved: pane emptied")
    s.check_bytes("New, Yes, saved: file holds the text", read_saved(s, target), first)
    s.check_bytes("New, Yes, saved: title back to the program's name", s.title(), b"MORVANIK")

    s.ask("command", ID_FILE_NEW)
    no_dialog_for_a_while(s, "New on an empty, unmodified pane asks nothing")

    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, paths["second"], "open for No")
    second = s.cli_report(paths["second"])
    s.wait_pane(second, "report for No")
    s.ask("command", ID_FILE_NEW)
    new_prompt(s, "New, No")
    s.press(IDNO)
    s.wait_pane(b"", "New, No: pane emptied")
    s.check("New, No: not modified", s.modified() == 0)
    s.check("New, No: nothing saved", not saved_exists(s, s.windows_path("out/second.TEXT")))

    # Save as onto a data file: the question, and No leaves the file as it was.
    s.ask("command", ID_FILE_OPEN)
    s.file_dialog(OPEN_TITLE, paths["first"], "open for Save as")
    s.wait_pane(first, "report for Save as")
    with open(s.unix_path("e2e/first.sav"), "rb") as f:
        data_before = f.read()
    s.ask("command", ID_FILE_SAVEAS)
    s.ask("dialog", SAVE_TITLE, DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS)
    s.fill(SAVE_TITLE, paths["first"])
    s.replace_prompt(SAVE_TITLE, "Save as onto the data file", IDNO)
    reply = s.ask("dialog", SAVE_TITLE, DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS, may_fail=True)
    s.check("Save as, No: back in the save dialog", reply[0] == "ok", " ".join(reply[1:]))
    s.file_dialog(SAVE_TITLE, None, "Save as, No: dialog cancelled")
    s.check_bytes("Save as, No: the data file's bytes untouched", read_saved(s, paths["first"]), data_before)
    s.check("Save as, No: still modified", s.modified() == 1)
    s.check_bytes("Save as, No: title unchanged", s.title(), b"MORVANIK")
    s.check_bytes("Save as, No: no \"File saved at \"", s.status(), b"")
    s.quit_program()


def cli_compare(s, a, b, *options):
    """morvanik-cli.exe --compare [OPTIONS] A B, in the pane's CR LF line ends."""
    text = s.cli_output("--compare", *options, a, b, statuses=(0, 1))
    return text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def key_rows(s, name):
    """Waits for the key's dialog; answers the rows it offers, once checked that "by
    position" comes first and is the one chosen."""
    owned = s.ask("dialog", KEY_TITLE, DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS, may_fail=True)
    s.require(name + ": the key's dialog shown", owned[0] == "ok", " ".join(owned[1:]))
    s.check(name + ": the key's dialog owned by the main window", owned[1] == "1")
    reply = s.ask("list-rows", KEY_TITLE, IDC_KEY_LIST)
    rows = [hex_bytes(row) for row in reply[2:]]
    s.check(name + ": by position first, and chosen", rows[:1] == [BY_POSITION] and reply[1] == "0",
            "chosen %s of %r" % (reply[1], rows))
    return rows


def press_key_enter(s, name):
    """Enter, as typed, in the key's list."""
    def focused():
        reply = s.ask("list-focus", KEY_TITLE, IDC_KEY_LIST)
        if reply[1] != "0":
            s.x("xdotool", "windowfocus", reply[1])
        return reply[2] == "1"

    s.wait_until(name + ": the key's list to have the keyboard focus", focused)
    s.x("xdotool", "key", "Return")


def answer_key(s, name, row=0, button=IDOK):
    """The key's dialog answered: the row chosen, then OK, Cancel or (None) Enter."""
    rows = key_rows(s, name)
    if row != 0:
        s.ask("list-choose", KEY_TITLE, IDC_KEY_LIST, row)
    if button is None:
        press_key_enter(s, name)
    else:
        s.ask("press", KEY_TITLE, button)
    s.wait_until(name + ": the key's dialog to close",
                 lambda: s.ask("no-dialog", KEY_TITLE, may_fail=True)[0] == "ok")
    return rows


def compare_in_window(s, a, b, name, key=True):
    """File > Compare two files, A and B chosen, and by position in the key's dialog;
    with key False that dialog is left to the caller (a file that isn't SPSS shows
    none)."""
    s.ask("command", ID_FILE_COMPARE)
    s.file_dialog(COMPARE_TITLE_A, a, name + ": file A")
    s.file_dialog(COMPARE_TITLE_B, b, name + ": file B")
    if key:
        answer_key(s, name)


def group_compare(s):
    """File > Compare two files: two open dialogs, A then B, and the comparison text
    that morvanik-cli.exe --compare prints, appended to the pane."""
    paths = put_samples(s)
    s.launch('"%s"' % paths["first"])
    first = s.cli_report(paths["first"])
    s.wait_pane(first, "report")

    s.ask("command", ID_FILE_COMPARE)
    s.ask("dialog", COMPARE_TITLE_A, DIALOG_LIMIT_MS, limit_ms=DIALOG_LIMIT_MS)
    filters = [hex_bytes(f) for f in s.ask("filters", COMPARE_TITLE_A)[1:]]
    s.check("compare dialog filters", filters == [b"SPSS data files (.sav, .zsav)", b"All files"], repr(filters))
    s.file_dialog(COMPARE_TITLE_A, paths["first"], "compare: file A")
    s.file_dialog(COMPARE_TITLE_B, paths["example"], "compare: file B")
    answer_key(s, "compare")
    expected = first + BLANK_LINE + cli_compare(s, paths["first"], paths["example"])
    s.wait_pane(expected, "compare: the pane holds the report, a blank line, then the comparison")
    s.check("compare: modified", s.modified() == 1)
    s.check_bytes("compare: title unchanged", s.title(), b"MORVANIK")
    s.wait_status(b"", "compare: status empty afterwards")

    # The same file twice: everything equal.
    compare_in_window(s, paths["second"], paths["second"], "compare, one file twice")
    expected += BLANK_LINE + cli_compare(s, paths["second"], paths["second"])
    s.wait_pane(expected, "compare, one file twice: appended")

    # By the keys of the menu: File, then C.
    s.keys("alt+f", "c")
    s.file_dialog(COMPARE_TITLE_A, paths["blanks"], "menu by keys: file A")
    s.file_dialog(COMPARE_TITLE_B, paths["second"], "menu by keys: file B")
    answer_key(s, "menu by keys", button=None)
    expected += BLANK_LINE + cli_compare(s, paths["blanks"], paths["second"])
    s.wait_pane(expected, "menu by keys: appended")
    g = s.geometry()
    s.x("xdotool", "mousemove", str(g["screen"][0] - 1), str(g["screen"][1] - 1))
    s.screenshot("comparison", crop=g["window"])

    # Cancelled at A, then at B: nothing happens.
    s.ask("command", ID_FILE_COMPARE)
    s.file_dialog(COMPARE_TITLE_A, None, "cancelled at A")
    no_dialog_for_a_while(s, "cancelled at A: nothing follows")
    s.ask("command", ID_FILE_COMPARE)
    s.file_dialog(COMPARE_TITLE_A, paths["first"], "cancelled at B: file A")
    s.file_dialog(COMPARE_TITLE_B, None, "cancelled at B")
    no_dialog_for_a_while(s, "cancelled at B: nothing follows")
    s.check_bytes("cancelled: pane unchanged", s.pane(), expected)

    # Failures: the message box that opening the file shows, one for each file, naming it.
    for name, a, b, which in [("A not SPSS", paths["text"], paths["first"], [b" (file A)"]),
                              ("B not SPSS", paths["first"], paths["text"], [b" (file B)"]),
                              ("neither SPSS", paths["text"], paths["text"], [b" (file A)", b" (file B)"])]:
        compare_in_window(s, a, b, name, key=False)
        for box, letter in enumerate(which):
            s.message_box(ERROR_4 + letter, "%s: box %d" % (name, box + 1), icon=False)
            s.press(IDOK)
        no_dialog_for_a_while(s, name + ": no further box")
        s.check_bytes(name + ": pane unchanged", s.pane(), expected)
        s.check(name + ": still modified", s.modified() == 1)

    # A Greek path: the comparison names it, the lines are those of its bytes.
    greek = s.write("intl/\u0394\u03b5\u03b4\u03bf\u03bc\u03ad\u03bd\u03b1.sav",
                    sav_files.compressed(b"@(#) Greek comparison"))
    compare_in_window(s, greek, paths["second"], "Greek path")
    expected_utf8 = expected.decode("cp1252").encode("utf-8") + BLANK_LINE + cli_compare(s, greek, paths["second"])
    try:
        s.wait_until("the Greek comparison", lambda: s.pane_utf8() == expected_utf8)
    except Failure:
        pass
    s.check_bytes("Greek path: the comparison names it", s.pane_utf8(), expected_utf8)
    readme_screenshot(s, paths)
    s.quit_program()


def readme_screenshot(s, paths):
    """The README's picture: the sample against a second save of it, which differs
    in the creation time of its header alone, in a window wide enough for the notes."""
    with open(s.unix_path("e2e/example.sav"), "rb") as f:
        original = f.read()
    start = sav_files.CREATION_TIME_OFFSET
    march = s.write("study/survey-march.sav", original)
    resaved = s.write("study/survey-march-resaved.sav", original[:start] + b"16:02:47" + original[start + 8:])
    s.ask("command", ID_FILE_NEW)
    new_prompt(s, "before the README's comparison")
    s.press(IDNO)
    s.wait_pane(b"", "before the README's comparison: pane emptied")
    compare_in_window(s, march, resaved, "README comparison")
    s.wait_pane(cli_compare(s, march, resaved), "README comparison: the pane holds it, no blank line above")
    s.ask("place", 40, 40, 860, 300)
    g = s.geometry()
    s.x("xdotool", "mousemove", str(g["screen"][0] - 1), str(g["screen"][1] - 1))
    s.screenshot("readme-comparison", crop=g["window"])
