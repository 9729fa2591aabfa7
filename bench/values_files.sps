* The benchmark's files: 2,000,000 cases of 18 variables, 17 numbers (integers that
* bytecode stores as one command, fractions and random numbers stored raw, a
* system-missing now and then) and a short string, in the three layouts.
SET SEED = 20261218.
INPUT PROGRAM.
LOOP #i = 1 TO 2000000.
COMPUTE id = #i.
COMPUTE v1 = MOD(#i, 100).
COMPUTE v2 = #i / 7.
COMPUTE v3 = MOD(#i * 7, 13) - 6.
COMPUTE v4 = RV.NORMAL(50, 10).
COMPUTE v5 = MOD(#i, 2).
COMPUTE v6 = #i * 1.5.
COMPUTE v7 = MOD(#i, 1000) / 10.
COMPUTE v8 = MOD(#i, 5).
COMPUTE v9 = TRUNC(#i / 1000).
COMPUTE v10 = MOD(#i, 37) * 3.
COMPUTE v11 = RV.UNIFORM(0, 1).
COMPUTE v12 = MOD(#i, 250).
COMPUTE v13 = #i - 1000000.
COMPUTE v14 = MOD(#i, 7) + 0.25.
COMPUTE v15 = MOD(#i, 3).
IF (MOD(#i, 11) = 0) v15 = $SYSMIS.
COMPUTE v16 = MOD(#i, 61).
STRING code (A8).
COMPUTE code = CONCAT("k", STRING(MOD(#i, 100000), N5)).
END CASE.
END LOOP.
END FILE.
END INPUT PROGRAM.
SAVE OUTFILE="bench_uncompressed.sav" /UNCOMPRESSED.
SAVE OUTFILE="bench_bytecode.sav" /COMPRESSED.
SAVE OUTFILE="bench_zlib.zsav" /ZCOMPRESSED.
