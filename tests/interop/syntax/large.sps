* 12345 generated cases: integers that compress to one byte, fractions that
* are stored raw, and a 12-byte string.

INPUT PROGRAM.
LOOP #i = 1 TO 12345.
COMPUTE id = #i.
COMPUTE small = MOD(#i, 50).
COMPUTE ratio = #i / 7.
STRING code (A12).
COMPUTE code = CONCAT("item", STRING(#i, N6)).
COMPUTE w = 1 + MOD(#i, 3).
END CASE.
END LOOP.
END FILE.
END INPUT PROGRAM.
VARIABLE LABELS ratio "id divided by seven".
MISSING VALUES small (0).

SAVE OUTFILE="pspp_large_compressed.sav" /COMPRESSED.
WEIGHT BY w.
SAVE OUTFILE="pspp_large_uncompressed_weighted.sav" /UNCOMPRESSED.
