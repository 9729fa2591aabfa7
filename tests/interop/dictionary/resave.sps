* PSPP's re-saves of ReadStat's file and of the survey, stored in other ways: what
* differs from the originals is the writer and the storage, not the definitions.
* Run from the directory that receives the files, after ReadStat wrote its file.

GET FILE="readstat_from_csv.sav".
SAVE OUTFILE="pspp_resave_of_readstat.sav" /UNCOMPRESSED.
SAVE OUTFILE="pspp_resave_of_readstat.zsav" /ZCOMPRESSED.

GET FILE="survey.sav".
SAVE OUTFILE="survey_uncompressed.sav" /UNCOMPRESSED.
