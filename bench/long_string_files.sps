* The long-string benchmark's files: 1,000,000 cases of an id and an open answer of
* up to 300 bytes (two segments of a very long string), uncompressed and bytecode.
SET SEED = 20261219.
INPUT PROGRAM.
LOOP #i = 1 TO 1000000.
COMPUTE id = #i.
STRING answer (A300).
COMPUTE #n = MOD(#i * 7, 9) + 1.
COMPUTE answer = "".
LOOP #k = 1 TO #n.
COMPUTE answer = CONCAT(RTRIM(answer), " answer ", STRING(MOD(#i * #k, 99991), N5), " of the survey,").
END LOOP.
END CASE.
END LOOP.
END FILE.
END INPUT PROGRAM.
SAVE OUTFILE="long_uncompressed.sav" /UNCOMPRESSED.
SAVE OUTFILE="long_bytecode.sav" /COMPRESSED.
