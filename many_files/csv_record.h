#ifndef MORVANIK_MANY_FILES_CSV_RECORD_H
#define MORVANIK_MANY_FILES_CSV_RECORD_H

#include <stddef.h>

#include <string>
#include <vector>

/*
 * CSV as the manifests and the tool's CSV output hold it: a record written with each
 * cell quoted where it must be and formulas made inert, and records read back from bytes
 * in memory, every cell checked, a broken row refused with its line.
 */

enum CsvRecordStatus { CSV_RECORD, CSV_END, CSV_MALFORMED };

/* A cell's bytes where a reader of bytes in memory found them, or unquoted in its own room. */
struct CsvSpan {
    const char *data;
    size_t size;
};

/*
 * CSV as RFC 4180 has it, read from bytes in memory, the whole text at once: cells
 * separated by commas, a cell in double quotes may hold commas, line ends and doubled
 * quotes, records end in CR LF or LF. A UTF-8 byte-order mark before the first record is
 * skipped. The input is trusted no further than record_limit bytes per record. Each record
 * is read in one pass, its cells as spans of the text (a quoted cell unquoted in a room
 * that the next record reuses), so that a record of many cells costs no allocation per
 * cell.
 */
struct CsvCellPlace {
    bool unquoted;         /* in the reader's room, which may still move while the record is read */
    size_t start;
    size_t size;
};

struct CsvBufferReader {
    const char *bytes;
    size_t size;
    size_t position;
    size_t record_limit;
    long line;             /* the line the next record starts on, from 1 */
    std::string unquoted;  /* the quoted cells of the record last read */
    std::vector<CsvCellPlace> places;
};

void StartCsvBuffer(CsvBufferReader *reader, const char *bytes, size_t size, size_t record_limit);

/* The next record's cells, valid until the next call. On CSV_MALFORMED, *problem
   says what is wrong and *problem_line on which line; the reader can't go on after it. */
CsvRecordStatus ReadCsvBufferRecord(CsvBufferReader *reader, std::vector<CsvSpan> *cells, std::string *problem,
                                    long *problem_line);

/* Appends cell to *row, in double quotes when it holds a comma, a quote or a line end. */
void AppendCsvCell(std::string *row, const std::string &cell);

/*
 * A text cell that a spreadsheet would take for a formula (it starts with =, +, - or @) is
 * written after an apostrophe, which the spreadsheets hide and read as "this is text"; so
 * that the apostrophe can always be taken off again, a cell that starts with one gets one
 * more. InertCell and LiveCell undo each other.
 */
std::string InertCell(const std::string &text);
std::string LiveCell(const std::string &cell);
void AssignLiveCell(const CsvSpan &cell, std::string *text);

/* The byte-order mark that makes spreadsheets read the file as UTF-8. */
extern const char kUtf8ByteOrderMark[];

#endif
