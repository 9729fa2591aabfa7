* Numbers in every numeric print format, and PSPP's own text of each (SAVE TRANSLATE with
* FORMAT=VARIABLE): fractions across twelve orders of magnitude, halves and eighths that
* round either way, dates over two centuries, times both sides of zero, and the weekdays
* and months that their formats name.
INPUT PROGRAM.
LOOP #i = 1 TO 400.
DO IF #i <= 100.
COMPUTE x = (#i - 50) / 7 * 10 ** (MOD(#i, 13) - 6).
ELSE IF #i <= 200.
COMPUTE x = 11000000000 + (#i - 100) * 86400 * 731.3 + #i / 8.
ELSE IF #i <= 300.
COMPUTE x = (#i - 250) * 3725.125.
ELSE.
COMPUTE x = (#i - 300) / 8 - 5.
END IF.
END CASE.
END LOOP.
END FILE.
END INPUT PROGRAM.
DO REPEAT v=f82 f40 f31 f124 c102 c60 d102 dl102 dl60 p72 p91 e103 e81 n6 n82 z62
  da9 da11 ad8 ad10 ed8 ed10 jd5 jd7 sd8 sd10 q6 q8 mo6 mo8 wk8 wk10
  dt17 dt20 dt232 ymd16 ymd19 ymd221 t5 t8 t112 dti8 dti11 mt5 mt82.
COMPUTE v = x.
END REPEAT.
* PSPP calls a weekday or month out of range an error; these stay in range.
COMPUTE wd3 = MOD(ABS(x), 7) + 1.
COMPUTE wd9 = wd3.
COMPUTE mn3 = MOD(ABS(x), 12) + 1.
COMPUTE mn9 = mn3.
FORMATS x (F20.6) f82 (F8.2) f40 (F4.0) f31 (F3.1) f124 (F12.4) c102 (COMMA10.2) c60 (COMMA6.0)
  d102 (DOT10.2) dl102 (DOLLAR10.2) dl60 (DOLLAR6.0) p72 (PCT7.2) p91 (PCT9.1) e103 (E10.3)
  e81 (E8.1) n6 (N6) n82 (N8.2) z62 (Z6.2)
  da9 (DATE9) da11 (DATE11) ad8 (ADATE8) ad10 (ADATE10) ed8 (EDATE8) ed10 (EDATE10)
  jd5 (JDATE5) jd7 (JDATE7) sd8 (SDATE8) sd10 (SDATE10) q6 (QYR6) q8 (QYR8) mo6 (MOYR6)
  mo8 (MOYR8) wk8 (WKYR8) wk10 (WKYR10) dt17 (DATETIME17) dt20 (DATETIME20)
  dt232 (DATETIME23.2) ymd16 (YMDHMS16) ymd19 (YMDHMS19) ymd221 (YMDHMS22.1) t5 (TIME5)
  t8 (TIME8) t112 (TIME11.2) dti8 (DTIME8) dti11 (DTIME11) mt5 (MTIME5) mt82 (MTIME8.2)
  wd3 (WKDAY3) wd9 (WKDAY9) mn3 (MONTH3) mn9 (MONTH9).
SAVE OUTFILE="formats.sav" /COMPRESSED.
SAVE TRANSLATE /OUTFILE="formats.csv" /TYPE=CSV /TEXTOPTIONS FORMAT=VARIABLE /REPLACE /FIELDNAMES.
