* A dictionary without a single case.

DATA LIST LIST /id (F4.0) name (A6) city (A20) score (F5.1) freq (F3.0).
BEGIN DATA
END DATA.
VARIABLE LABELS city "City" score "Test score in points".
MISSING VALUES score (-1).

SAVE OUTFILE="pspp_zero_compressed.sav" /COMPRESSED.
WEIGHT BY freq.
SAVE OUTFILE="pspp_zero_uncompressed_weighted.sav" /UNCOMPRESSED.
