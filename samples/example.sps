* The bundled sample for `make run`: a small compressed, weighted system file.
* Rebuild it from this folder with:  pspp example.sps
* city is 20 bytes wide, so its variable record is followed by two continuation records.

DATA LIST LIST /id (F4.0) name (A6) city (A20) score (F5.1) freq (F3.0).
BEGIN DATA
1 "Ada" "Ljubljana" 12.5 2
2 "Bruno" "Sankt Petersburg" 7.0 1
3 "Chen" "Rio de Janeiro" -1.0 3
4 "Dora" "Ouagadougou" 99.9 1
5 "none" "Reykjavik" 64.0 2
END DATA.
VARIABLE LABELS score "Test score in points" city "City of residence".
VALUE LABELS score -1 "absent".
MISSING VALUES score (-1) name ("none").
WEIGHT BY freq.
SAVE OUTFILE="example.sav" /COMPRESSED.
