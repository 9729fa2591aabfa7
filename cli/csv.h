#ifndef MORVANIK_CLI_CSV_H
#define MORVANIK_CLI_CSV_H

#include <stddef.h>

#include <string>
#include <vector>

/*
 * CSV as RFC 4180 has it, for files that spreadsheets open and that the tool reads
 * back: the writer and the reader of the same cells.
 *
 * A file starts with the UTF-8 byte-order mark, so spreadsheets take it as UTF-8.
 * Cells are separated by commas; a cell holding a comma, a quote, CR or LF is quoted,
 * its quotes doubled. A cell that begins with = + - or @ would be taken by a
 * spreadsheet as a formula: it gets a ' before it, which the spreadsheet shows as text.
 * So that the mark reads back unambiguously, a cell beginning with ' gets one too, and
 * the reader takes off one leading ' from every cell. Rows end in the line end given.
 */
extern const char kCsvByteOrderMark[];

/* Appends one row of cells and its line end to *out. */
void AppendCsvRow(const std::vector<std::string> &cells, const char *line_end, std::string *out);

/* A row longer than this is refused by the reader: no honest row comes near it. */
static const size_t kCsvLongestRow = 1u << 20;

/* Reads rows one by one out of text held elsewhere. */
struct CsvReader {
    const char *text;
    size_t size;
    size_t offset = 0;
    size_t line = 1;          /* of the next row's start, counted from 1 */
};

enum CsvReadResult { CSV_ROW, CSV_END, CSV_ERROR };

/* Starts reading text (a leading byte-order mark is skipped). */
CsvReader StartCsv(const char *text, size_t size);

/*
 * Reads the next row into *cells, each as it was written (the inert mark taken off).
 * Rows may end in LF or CR LF, or at the end of the text. CSV_ERROR for a quote inside
 * a cell that doesn't begin with one, text after a closing quote, a quoted cell never
 * closed or a row longer than kCsvLongestRow: *error then says which, with the line
 * number ("line 12: ...").
 */
CsvReadResult ReadCsvRow(CsvReader *reader, std::vector<std::string> *cells, std::string *error);

#endif
