#include "csv_record.h"

#include <string.h>

const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

static CsvRecordStatus Malformed(const char *what, long line, std::string *problem, long *problem_line)
{
    *problem = what;
    *problem_line = line;
    return CSV_MALFORMED;
}

void StartCsvBuffer(CsvBufferReader *reader, const char *bytes, size_t size, size_t record_limit)
{
    const size_t mark_size = sizeof kUtf8ByteOrderMark - 1;
    reader->bytes = bytes;
    reader->size = size;
    reader->position = size >= mark_size && memcmp(bytes, kUtf8ByteOrderMark, mark_size) == 0 ? mark_size : 0;
    reader->record_limit = record_limit;
    reader->line = 1;
    reader->unquoted.clear();
}

/* The bytes that end a run of a bare cell's bytes, looked up rather than compared one
   by one: a manifest is mostly such runs. */
struct BareRunEnds {
    bool ends[256];
    BareRunEnds() : ends()
    {
        for (unsigned char byte : {',', '\n', '\r', '"'})
            ends[byte] = true;
    }
};
static const BareRunEnds kBareRunEnds;

/*
 * One pass through the states of a record. A line end ends the record except inside
 * quotes; a quote inside a quoted cell is either the first of a pair or the closing one,
 * after which only a comma or a line end may come. A byte counts against the record's
 * limit when it is taken: runs of a cell's plain bytes stop at the limit, and the byte
 * after it, where the text has one, is the one too many.
 */
CsvRecordStatus ReadCsvBufferRecord(CsvBufferReader *reader, std::vector<CsvSpan> *cells, std::string *problem,
                                    long *problem_line)
{
    cells->clear();
    if (reader->position == reader->size)
        return CSV_END;
    std::vector<CsvCellPlace> &places = reader->places;
    places.clear();
    reader->unquoted.clear();
    const char *bytes = reader->bytes;
    const size_t size = reader->size;
    const long first_line = reader->line;
    const size_t room = size - reader->position < reader->record_limit ? size - reader->position
                                                                        : reader->record_limit;
    const size_t limit = reader->position + room;   /* bytes from here on are one too many */
    size_t at = reader->position;
    for (;;) {
        /* One cell from at. */
        if (at >= limit && at < size)
            break;
        if (at < size && bytes[at] == '"') {
            long quote_line = reader->line;
            size_t start = reader->unquoted.size();
            at++;
            for (;;) {
                size_t run = at;
                while (run < limit && bytes[run] != '"') {
                    if (bytes[run] == '\n')
                        reader->line++;
                    run++;
                }
                reader->unquoted.append(bytes + at, run - at);
                at = run;
                if (at >= size)
                    return Malformed("a quoted cell is not closed", quote_line, problem, problem_line);
                if (at >= limit)
                    break;
                at++;   /* the quote */
                if (at < size && bytes[at] == '"') {
                    reader->unquoted.push_back('"');
                    at++;
                    continue;
                }
                break;
            }
            places.push_back(CsvCellPlace{true, start, reader->unquoted.size() - start});
            if (at >= limit && at < size)
                break;
            if (at < size && bytes[at] != ',' && bytes[at] != '\n' && bytes[at] != '\r')
                return Malformed("text after a closing quote", reader->line, problem, problem_line);
        } else {
            size_t start = at;
            while (at < limit && !kBareRunEnds.ends[(unsigned char)bytes[at]])
                at++;
            if (at >= limit && at < size)
                break;
            if (at < size && bytes[at] == '"')
                return Malformed("a quote inside a cell that is not quoted", reader->line, problem, problem_line);
            places.push_back(CsvCellPlace{false, start, at - start});
        }
        /* What ends the cell: a comma, a line end, or the end of the text. */
        if (at < size && bytes[at] == '\r') {
            if (at + 1 >= size || bytes[at + 1] != '\n')
                return Malformed("a carriage return without a line feed", reader->line, problem, problem_line);
            at++;
            if (at >= limit)
                break;
        }
        if (at < size && bytes[at] == ',') {
            at++;
            continue;
        }
        if (at < size) {   /* the line feed */
            at++;
            reader->line++;
        }
        reader->position = at;
        for (const CsvCellPlace &place : places)
            cells->push_back(CsvSpan{(place.unquoted ? reader->unquoted.data() : bytes) + place.start, place.size});
        return CSV_RECORD;
    }
    std::string what = "the row is longer than " + std::to_string(reader->record_limit) + " bytes";
    return Malformed(what.c_str(), first_line, problem, problem_line);
}

void AppendCsvCell(std::string *row, const std::string &cell)
{
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        row->append(cell);
        return;
    }
    row->push_back('"');
    for (char c : cell) {
        if (c == '"')
            row->push_back('"');
        row->push_back(c);
    }
    row->push_back('"');
}

static bool StartsLive(const std::string &text)
{
    return !text.empty() && text[0] != '\0' && strchr("=+-@'", text[0]) != NULL;
}

std::string InertCell(const std::string &text)
{
    return StartsLive(text) ? "'" + text : text;
}

void AssignLiveCell(const CsvSpan &cell, std::string *text)
{
    size_t skip = cell.size > 0 && cell.data[0] == '\'' ? 1 : 0;
    text->assign(cell.data + skip, cell.size - skip);
}

std::string LiveCell(const std::string &cell)
{
    std::string text;
    AssignLiveCell(CsvSpan{cell.data(), cell.size()}, &text);
    return text;
}
