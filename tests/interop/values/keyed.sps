* Two deliveries of one survey for the compare by key. A: 3000 interviews in the order of
* their id. B: the same after fieldwork went on: two interviews dropped, three added, one
* score, one interview date and one region changed, one score made user-missing, then
* sorted by wage, so no case stands where it stood. Then PSPP's own merge of the two by id,
* which says for every id whether each file holds it and whether each variable differs.
INPUT PROGRAM.
LOOP #i = 1 TO 3000.
COMPUTE id = #i.
COMPUTE region = MOD(#i, 4) + 1.
COMPUTE score = MOD(#i, 97) / 8.
COMPUTE idate = DATE.DMY(1, 1, 2020) + #i * 3600 * 7.
COMPUTE wage = MOD(#i * 7919, 5000) + #i / 1000.
STRING name (A8).
COMPUTE name = CONCAT("n", STRING(#i, N5)).
END CASE.
END LOOP.
END FILE.
END INPUT PROGRAM.
FORMATS id (F8.0) region (F2.0) score (F8.2) idate (DATE11) wage (DOLLAR10.2).
VALUE LABELS region 1 "North" 2 "South" 3 "East" 4 "West".
MISSING VALUES score (99).
SAVE OUTFILE="keyed_a.sav" /COMPRESSED.

SELECT IF (id <> 1043 AND id <> 2210).
IF (id = 17) score = score + 0.25.
IF (id = 500) idate = idate + 86400.
IF (id = 700) region = 2.
IF (id = 900) score = 99.
SAVE OUTFILE="keyed_kept.sav".
DATA LIST LIST /id region score wage.
BEGIN DATA
5001 1 1.5 10
5002 2 2.5 20
5003 3 3.5 30
END DATA.
ADD FILES /FILE="keyed_kept.sav" /FILE=*.
SORT CASES BY wage (D).
SAVE OUTFILE="keyed_b.zsav" /ZCOMPRESSED.
SAVE OUTFILE="keyed_b.sav" /COMPRESSED.

GET FILE="keyed_b.sav".
SORT CASES BY id.
RENAME VARIABLES (region score idate wage name = b_region b_score b_idate b_wage b_name).
SAVE OUTFILE="keyed_b_by_id.sav".
GET FILE="keyed_a.sav".
MATCH FILES /FILE=* /IN=in_a /FILE="keyed_b_by_id.sav" /IN=in_b /BY id.
DO REPEAT a = region score idate wage /b = b_region b_score b_idate b_wage /d = d_region d_score d_idate d_wage.
COMPUTE d = NOT(SYSMIS(a) AND SYSMIS(b)) AND (SYSMIS(a) OR SYSMIS(b) OR VALUE(a) <> VALUE(b)).
END REPEAT.
COMPUTE d_name = name <> b_name.
FORMATS in_a in_b d_region d_score d_idate d_wage d_name (F1.0).
SAVE TRANSLATE /OUTFILE="keyed_merge.csv" /TYPE=CSV /REPLACE /FIELDNAMES
  /KEEP=id in_a in_b d_region d_score d_idate d_wage d_name.
