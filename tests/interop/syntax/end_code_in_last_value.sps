* Compressed data whose last value, 1.75, is stored raw as 00 00 00 00 00 00 FC 3F:
* a byte 252 among the last eight bytes that is no end-of-data code.

DATA LIST LIST /x (F8.2).
BEGIN DATA
1
1.75
END DATA.

SAVE OUTFILE="pspp_end_code_in_last_value.sav" /COMPRESSED.
