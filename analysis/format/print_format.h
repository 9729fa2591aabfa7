#ifndef MORVANIK_FORMAT_PRINT_FORMAT_H
#define MORVANIK_FORMAT_PRINT_FORMAT_H

#include <string>

#include "dictionary/record_reader.h"

/* The format types of a variable record's print and write formats that values are shown in. */
enum PrintFormatType {
    FORMAT_A = 1,
    FORMAT_AHEX = 2,
    FORMAT_COMMA = 3,
    FORMAT_DOLLAR = 4,
    FORMAT_F = 5,
    FORMAT_Z = 15,
    FORMAT_N = 16,
    FORMAT_E = 17,
    FORMAT_DATE = 20,
    FORMAT_TIME = 21,
    FORMAT_DATETIME = 22,
    FORMAT_ADATE = 23,
    FORMAT_JDATE = 24,
    FORMAT_DTIME = 25,
    FORMAT_WKDAY = 26,
    FORMAT_MONTH = 27,
    FORMAT_MOYR = 28,
    FORMAT_QYR = 29,
    FORMAT_WKYR = 30,
    FORMAT_PCT = 31,
    FORMAT_DOT = 32,
    FORMAT_EDATE = 38,
    FORMAT_SDATE = 39,
    FORMAT_MTIME = 40,
    FORMAT_YMDHMS = 41
};

/* The widest format a number is written in; wider ones are no format a writer makes. */
enum { PRINT_FORMAT_MAX_WIDTH = 40, PRINT_FORMAT_MAX_DECIMALS = 16 };

/*
 * A number written in a print format as PSPP writes it, without the blanks that pad it
 * to the format's width: F8.2 gives 2.50 and .50, COMMA9.2 1,234.50, DOLLAR $100.00,
 * PCT 12.5%, E 1.235E+003, N and Z their digits, the dates and times their calendar
 * (DATE11 14-MAR-2024), WKDAY and MONTH their names. A number that doesn't fit the width
 * is asterisks, as PSPP shows it; one the format can't show (a date before the calendar,
 * a negative N) is ".". False, and *text untouched, for a format that isn't a number's
 * (A, AHEX, a type unknown here, a width out of range) and for system-missing: the
 * caller writes those its own way.
 */
bool FormatNumber(double value, const VariableFormat *format, std::string *text);

#endif
