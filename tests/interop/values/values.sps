* 7000 cases that hold every kind of value a case can: integers that bytecode
* stores as one command, fractions stored raw, -0 and +0, system-missing, a short
* string, and a very long string whose text runs across all three of its segments.
* Its zlib-compressed copy needs two zlib blocks.
INPUT PROGRAM.
LOOP #i = 1 TO 7000.
COMPUTE id = #i.
COMPUTE ratio = #i / 7.
COMPUTE small = MOD(#i, 50) - 10.
COMPUTE zero = (MOD(#i, 4) - 2) * 0.
COMPUTE miss = #i * 1.5.
IF (MOD(#i, 9) = 0) miss = $SYSMIS.
COMPUTE big = #i * 1e300.
STRING code (A10).
COMPUTE code = CONCAT("c", STRING(#i, N5)).
IF (MOD(#i, 5) = 0) code = "".
STRING long (A600).
COMPUTE long = CONCAT(RPAD(CONCAT("start", STRING(#i, N5)), 300, "*"), RPAD("middle", 290, "-"), STRING(#i, N5)).
END CASE.
END LOOP.
END FILE.
END INPUT PROGRAM.
FORMATS ratio (F20.15) miss (F12.1) big (E12.4).

SAVE OUTFILE="values_uncompressed.sav" /UNCOMPRESSED.
SAVE OUTFILE="values_compressed.sav" /COMPRESSED.
SAVE OUTFILE="values_zcompressed.zsav" /ZCOMPRESSED.

* Copies with one value changed each.
GET FILE="values_compressed.sav".
IF (id = 17) ratio = 100.25.
SAVE OUTFILE="values_changed_number.sav" /COMPRESSED.
GET FILE="values_compressed.sav".
IF (id = 23) code = "changed".
SAVE OUTFILE="values_changed_string.sav" /COMPRESSED.
GET FILE="values_compressed.sav".
IF (id = 31) small = $SYSMIS.
SAVE OUTFILE="values_changed_sysmis.sav" /COMPRESSED.
