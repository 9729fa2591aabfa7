#ifndef MORVANIK_CLI_CSV_RECORD_H
#define MORVANIK_CLI_CSV_RECORD_H

#include <stdio.h>

#include <string>
#include <vector>

/*
 * CSV as RFC 4180 has it, read from a stream one record at a time: cells separated by
 * commas, a cell in double quotes may hold commas, line ends and doubled quotes, records
 * end in CR LF or LF. A UTF-8 byte-order mark before the first record is skipped. The
 * input is trusted no further than record_limit bytes per record, so a file without line
 * ends can't make the reader hold more.
 */
struct CsvStreamReader {
    FILE *in;
    size_t record_limit;
    long line;             /* the line the next record starts on, from 1 */
    bool started;
    char buffer[1 << 16];
    size_t buffered;
    size_t position;
};

enum CsvStreamStatus { CSV_STREAM_RECORD, CSV_STREAM_END, CSV_STREAM_MALFORMED };

void StartCsvStream(CsvStreamReader *reader, FILE *in, size_t record_limit);

/* The next record's cells. On CSV_STREAM_MALFORMED, *problem says what is wrong and *problem_line
   on which line; the reader can't go on after it. */
CsvStreamStatus ReadCsvStreamRecord(CsvStreamReader *reader, std::vector<std::string> *cells, std::string *problem,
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

/* The byte-order mark that makes spreadsheets read the file as UTF-8. */
extern const char kUtf8ByteOrderMark[];

#endif
