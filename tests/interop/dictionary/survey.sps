* The survey every pair starts from: numbers, a short string, a very long string,
* labels with letters beyond ASCII, value labels, missing values and a document.
* The pairs' scripts insert it and change one thing each.

DATA LIST LIST /id (F4.0) name (A8) score (F5.1) note (A300).
BEGIN DATA
1 "Ada" 12.5 "first"
2 "Émile" 7.0 "a note longer than eight bytes"
3 "Zoë" -1.0 ""
END DATA.
VARIABLE LABELS id "Numéro"
  /name "Name"
  /score "Test score"
  /note "Notes".
VALUE LABELS score -1 "absent" 999 "not asked".
MISSING VALUES score (-1, 999).
DOCUMENT First delivery of the survey.
