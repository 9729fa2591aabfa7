* The real-file corpus that valgrind watches the command-line tool read: PSPP's own
* writing in both layouts of the $FL2 format, over a dictionary with long strings, labels,
* missing values and a weight, and a file without any case.

DATA LIST LIST /id (F4.0) name (A6) city (A20) note (A300) score (F5.1) freq (F3.0).
BEGIN DATA
1 "Ada" "Ljubljana" "first" 12.5 2
2 "Bruno" "Sankt Petersburg" "a note that is longer than eight bytes" 7.0 1
3 "Chen" "Rio de Janeiro" "" -1.0 3
4 "Dora" "Ouagadougou" "fourth" 99.9 1
END DATA.
VARIABLE LABELS id "A" /city "City of residence" /score "Test score in points".
VALUE LABELS score -1 "absent" 999 "not asked".
MISSING VALUES score (-1, 999) name ("none") id (LO THRU 0).
WEIGHT BY freq.
SAVE OUTFILE="corpus_compressed_weighted.sav" /COMPRESSED.
WEIGHT OFF.
SAVE OUTFILE="corpus_uncompressed.sav" /UNCOMPRESSED.

SELECT IF id > 100.
SAVE OUTFILE="corpus_no_cases.sav" /COMPRESSED.
