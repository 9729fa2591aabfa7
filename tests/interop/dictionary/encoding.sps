* The survey with its dictionary in windows-1252: the same texts, other bytes.
SET LOCALE="windows-1252".
INSERT FILE="survey.sps" ENCODING="UTF-8".
SAVE OUTFILE="encoding_changed.sav".
