SET LOCALE="ISO-8859-1".
INSERT FILE="names_survey.sps" ENCODING="UTF-8".
SAVE OUTFILE="names_latin1.sav".
