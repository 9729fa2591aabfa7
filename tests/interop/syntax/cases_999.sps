* Exactly 999 cases, the source of the ReadStat file whose case-count record
* holds the words 999 and 0.

INPUT PROGRAM.
LOOP #i = 1 TO 999.
COMPUTE x = #i.
END CASE.
END LOOP.
END FILE.
END INPUT PROGRAM.

SAVE OUTFILE="pspp_999_cases.sav" /COMPRESSED.
