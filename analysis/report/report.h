#ifndef MORVANIK_REPORT_H
#define MORVANIK_REPORT_H

#include <stddef.h>
#include <stdint.h>

#include "sav/sav_analysis.h"

enum {
    REPORT_PATH_SIZE = 260,   /* the longest path a report names is one shorter, in UTF-16 units */
    UTF8_BYTES_PER_UTF16_UNIT = 3,  /* at most: a surrogate pair is two units and four bytes */
    /* Every report piece is shorter than this: the path piece holds a UTF-8 path of
       the longest length and three line ends, the other pieces are shorter than 280. */
    REPORT_PIECE_SIZE = REPORT_PATH_SIZE * UTF8_BYTES_PER_UTF16_UNIT + 8,
    FULL_PATH_SIZE = 256,     /* the report shows at most 255 characters of full path */
    DECIMAL_TEXT_SIZE = 12,   /* "-2147483648" and its zero */
    HEX8_TEXT_SIZE = 9
};

/* Receives one zero-terminated piece of report text. */
typedef void (*ReportAppend)(const char *text, void *context);

/* Renders the analysis of the file at path as four pieces, handing each to append. */
void FormatReport(const SavAnalysis *analysis, const char *path, ReportAppend append, void *context);

/* The same report naming the file by name as it stands, of any length: for what the
   window can't open (standard input, a path longer than the window's). Its path piece
   comes in three pieces, the name one of them. */
void FormatNamedReport(const SavAnalysis *analysis, const char *name, ReportAppend append, void *context);

/* Decimal text of a signed or unsigned 32-bit value into text (size bytes, at least
   DECIMAL_TEXT_SIZE to hold every value). Returns text. */
char *FormatDecimal(int32_t value, char *text, size_t size);
char *FormatDecimalUnsigned(uint32_t value, char *text, size_t size);

/* Eight upper-case hexadecimal digits, no prefix. */
char *FormatHex8(uint32_t value, char *text, size_t size);

#endif
