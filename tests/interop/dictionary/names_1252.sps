SET LOCALE="windows-1252".
INSERT FILE="names_survey.sps" ENCODING="UTF-8".
SAVE OUTFILE="names_1252.sav".
