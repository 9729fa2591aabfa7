* Small files of the three layouts for the case decoder's seeds: numbers that bytecode
* stores as commands and raw, system-missing, blanks, a short and a very long string.
INPUT PROGRAM.
LOOP #i = 1 TO 40.
COMPUTE id = #i.
COMPUTE ratio = #i / 7.
COMPUTE miss = #i.
IF (MOD(#i, 3) = 0) miss = $SYSMIS.
STRING code (A10).
COMPUTE code = CONCAT("c", STRING(#i, N3)).
IF (MOD(#i, 4) = 0) code = "".
STRING long (A300).
COMPUTE long = CONCAT(RPAD("start", 280, "*"), STRING(#i, N3)).
END CASE.
END LOOP.
END FILE.
END INPUT PROGRAM.
SAVE OUTFILE="decoder_uncompressed.sav" /UNCOMPRESSED.
SAVE OUTFILE="decoder_compressed.sav" /COMPRESSED.
SAVE OUTFILE="decoder_zcompressed.zsav" /ZCOMPRESSED.
