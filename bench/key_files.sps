* The compare by key's files: 1,000,000 interviews of 62 variables, an id, 50 numbers
* (codes that bytecode stores as one command, fractions and random numbers stored raw, a
* system-missing now and then), ten dates and a string of 120 bytes; sorted by id, and the
* same cases shuffled, each bytecode- and zlib-compressed (the sorted ones twice, for the
* compare by position of a pair); then a copy of the sorted file with every case's score
* changed, for the differences written out; and a delivery: the shuffled cases with two
* dropped, three added and five changed, bytecode- and zlib-compressed.
SET SEED = 20261219.
INPUT PROGRAM.
LOOP #i = 1 TO 1000000.
COMPUTE id = #i.
DO REPEAT v = q1 TO q40.
COMPUTE v = MOD(#i * 7 + 13, 11).
END REPEAT.
DO REPEAT v = x1 TO x10.
COMPUTE v = RV.NORMAL(50, 10).
END REPEAT.
IF (MOD(#i, 17) = 0) x3 = $SYSMIS.
DO REPEAT v = d1 TO d10.
COMPUTE v = DATE.DMY(1, 1, 2020) + MOD(#i, 1500) * 86400.
END REPEAT.
COMPUTE score = #i / 8.
STRING note (A120).
COMPUTE note = CONCAT("interview ", STRING(#i, N7), " of the survey, remarks left by the interviewer").
END CASE.
END LOOP.
END FILE.
END INPUT PROGRAM.
FORMATS d1 TO d10 (DATE11) score (F8.2).
SAVE OUTFILE="key_sorted.sav" /COMPRESSED.
SAVE OUTFILE="key_sorted_copy.sav" /COMPRESSED.
SAVE OUTFILE="key_sorted.zsav" /ZCOMPRESSED.
SAVE OUTFILE="key_sorted_copy.zsav" /ZCOMPRESSED.
COMPUTE score = score + 1.
SAVE OUTFILE="key_changed.sav" /COMPRESSED.
GET FILE="key_sorted.sav".
COMPUTE order = RV.UNIFORM(0, 1).
SORT CASES BY order.
DELETE VARIABLES order.
SAVE OUTFILE="key_shuffled.sav" /COMPRESSED.
SAVE OUTFILE="key_shuffled.zsav" /ZCOMPRESSED.
SELECT IF NOT (id = 500 OR id = 700000).
IF (id = 17) score = score + 1.
IF (id = 250000) x3 = $SYSMIS.
IF (id = 480001) note = "changed".
IF (id = 777777) d1 = d1 + 86400.
IF (id = 999999) q7 = 10 - q7.
SAVE OUTFILE="key_delivery_part.sav".
INPUT PROGRAM.
LOOP #i = 1 TO 3.
COMPUTE id = 2000000 + #i.
END CASE.
END LOOP.
END FILE.
END INPUT PROGRAM.
ADD FILES /FILE="key_delivery_part.sav" /FILE=*.
SAVE OUTFILE="key_delivery.sav" /COMPRESSED.
SAVE OUTFILE="key_delivery.zsav" /ZCOMPRESSED.
