* The German survey in UTF-8, in windows-1252, with its names in other capitals,
* and in ISO-8859-1, which has no euro sign: PSPP writes "?" for it.
INSERT FILE="names_survey.sps" ENCODING="UTF-8".
SAVE OUTFILE="names_utf8.sav".
RENAME VARIABLES (überhaupt straße größe = ÜBERHAUPT STRASSE GRÖSSE).
SAVE OUTFILE="names_capitals.sav".
