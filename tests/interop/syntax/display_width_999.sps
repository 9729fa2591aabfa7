* A left-aligned string shown 999 columns wide: its display-parameter entry
* holds the words 999 and 0 (left) inside the dictionary.

DATA LIST LIST /name (A6) x (F4.0).
BEGIN DATA
"a" 1
"b" 2
END DATA.
VARIABLE WIDTH name (999).

SAVE OUTFILE="pspp_display_width_999.sav" /COMPRESSED.
