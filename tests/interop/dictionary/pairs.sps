* Writes the survey, then one copy per change, each differing from it in one thing.
* Run from the directory that receives the files.

INSERT FILE="survey.sps" ENCODING="UTF-8".
SAVE OUTFILE="survey.sav".

INSERT FILE="survey.sps" ENCODING="UTF-8".
COMPUTE extra = id * 2.
SAVE OUTFILE="variable_added.sav".

INSERT FILE="survey.sps" ENCODING="UTF-8".
VARIABLE LABELS score "Test score in points".
SAVE OUTFILE="label_changed.sav".

INSERT FILE="survey.sps" ENCODING="UTF-8".
ADD VALUE LABELS score 3 "three".
SAVE OUTFILE="value_label_added.sav".

INSERT FILE="survey.sps" ENCODING="UTF-8".
MISSING VALUES score (-1, 998).
SAVE OUTFILE="missing_changed.sav".

* PSPP has no ALTER TYPE: the wider string takes the place and name of the old one.
INSERT FILE="survey.sps" ENCODING="UTF-8".
STRING wide (A400).
COMPUTE wide = note.
EXECUTE.
DELETE VARIABLES note.
RENAME VARIABLES (wide = note).
VARIABLE LABELS note "Notes".
SAVE OUTFILE="very_long_widened.sav".

INSERT FILE="survey.sps" ENCODING="UTF-8".
ADD DOCUMENT "Second delivery: nothing changed but this line.".
SAVE OUTFILE="document_added.sav".
