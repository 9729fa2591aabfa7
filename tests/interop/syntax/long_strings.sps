* Very long strings of 256, 1000 and 32767 bytes (2, 4 and 131 segments) between two
* numbers: five variables to PSPP, 1 + 2 + 4 + 131 + 1 variable records that aren't
* continuations.

DATA LIST LIST /id (F4.0) s256 (A256) s1000 (A1000) s32767 (A32767) score (F5.1).
BEGIN DATA
1 "short" "a thousand bytes at most" "the widest string there is" 12.5
2 "" "" "" -1.0
3 "third" "third" "third" 99.9
END DATA.
SAVE OUTFILE="pspp_long_strings.sav" /COMPRESSED.
SAVE OUTFILE="pspp_long_strings.zsav" /ZCOMPRESSED.
