* Six cases over a dictionary with a bit of everything: a 20-byte string (two
* continuation records), a 300-byte string (two segments, each with its own
* continuation records), labels of several lengths, discrete and range missing
* values, value labels and a weight.

DATA LIST LIST /id (F4.0) name (A6) city (A20) note (A300) score (F5.1) freq (F3.0).
BEGIN DATA
1 "Ada" "Ljubljana" "first" 12.5 2
2 "Bruno" "Sankt Petersburg" "a note that is longer than eight bytes" 7.0 1
3 "Chen" "Rio de Janeiro" "" -1.0 3
4 "Dora" "Ouagadougou" "fourth" 99.9 1
5 "none" "Reykjavik" "fifth" 64.0 2
6 "Emil" "Tromsoe" "sixth" 1000.25 1
END DATA.
VARIABLE LABELS id "A"
  /name "Of"
  /city "City"
  /note "Notes"
  /score "Test score in points".
VALUE LABELS score -1 "absent" 999 "not asked".
MISSING VALUES score (-1, 999) name ("none") id (LO THRU 0).

WEIGHT BY freq.
SAVE OUTFILE="pspp_small_compressed_weighted.sav" /COMPRESSED.
SAVE OUTFILE="pspp_small_zcompressed_weighted.sav" /ZCOMPRESSED.
WEIGHT OFF.
SAVE OUTFILE="pspp_small_uncompressed.sav" /UNCOMPRESSED.
