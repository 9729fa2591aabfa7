"""End-to-end group on the key of File > Compare two files: the dialog after file B,
a key chosen there, and Cancel."""

import sav_files
from groups_compare import answer_key, cli_compare, compare_in_window
from program import BY_POSITION, IDCANCEL
from steps import no_dialog_for_a_while

# The same interviews in another order, one score changed: by position every case
# differs, by ID only the one.
WAVE_A = [(1.0, 10.0), (2.0, 20.0), (3.0, 30.0)]
WAVE_B = [(3.0, 30.0), (1.0, 10.0), (2.0, 25.0)]


def group_compare_key(s):
    a = s.write("key/wave-a.sav", sav_files.keyed(WAVE_A))
    b = s.write("key/wave-b.sav", sav_files.keyed(WAVE_B, b"@(#) SPSS DATA FILE MORVANIK e2e keyed B"))
    s.launch()

    # Cancel abandons the compare: nothing in the pane, nothing to save.
    compare_in_window(s, a, b, "Cancel", key=False)
    answer_key(s, "Cancel", button=IDCANCEL)
    no_dialog_for_a_while(s, "Cancel: nothing follows")
    s.check_bytes("Cancel: pane empty", s.pane(), b"")
    s.check("Cancel: not modified", s.modified() == 0)
    s.wait_status(b"", "Cancel: status empty")

    # The key chosen: the text of morvanik-cli.exe --compare --key ID.
    by_key = cli_compare(s, a, b, "--key", "ID")
    s.require("by ID: the fixture's texts by key and by position differ", by_key != cli_compare(s, a, b),
              by_key.decode("cp1252"))
    compare_in_window(s, a, b, "by ID", key=False)
    rows = answer_key(s, "by ID", row=1)
    s.check("by ID: the names both files hold, in A's order", rows == [BY_POSITION, b"ID", b"SCORE"], repr(rows))
    s.wait_pane(by_key, "by ID: the pane holds the compare by key")
    s.check("by ID: modified", s.modified() == 1)
    s.wait_status(b"", "by ID: status empty afterwards")
    s.quit_program()
