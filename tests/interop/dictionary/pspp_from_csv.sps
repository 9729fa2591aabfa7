* The variables ReadStat writes from readstat_data.csv and readstat_schema.json,
* written by PSPP from the same CSV: the two files should differ in their writer.
GET DATA /TYPE=TXT /FILE="readstat_data.csv" /ENCODING="UTF-8"
  /ARRANGEMENT=DELIMITED /DELIMITERS="," /QUALIFIER='"' /FIRSTCASE=2
  /VARIABLES=id F8.2 city A16 score F8.2 age F8.2 remark A40.
* GET DATA widens the formats it is given by one column; the schema asks for F8.2.
FORMATS id score age (F8.2).
VARIABLE LABELS id "Row"
  /city "City of residence"
  /score "Test score in points"
  /age "Age in years".
VALUE LABELS score -1 "absent" 999 "not asked".
MISSING VALUES score (-1, 999) age (0 THRU 17).
SAVE OUTFILE="pspp_from_csv.sav".
