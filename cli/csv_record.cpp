#include "csv_record.h"

#include <string.h>

const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

enum { CSV_NO_BYTE = -1 };

void StartCsvStream(CsvStreamReader *reader, FILE *in, size_t record_limit)
{
    reader->in = in;
    reader->record_limit = record_limit;
    reader->line = 1;
    reader->started = false;
    reader->buffered = 0;
    reader->position = 0;
}

static int PeekByte(CsvStreamReader *reader)
{
    if (reader->position == reader->buffered) {
        reader->buffered = fread(reader->buffer, 1, sizeof reader->buffer, reader->in);
        reader->position = 0;
        if (reader->buffered == 0)
            return CSV_NO_BYTE;
    }
    return (unsigned char)reader->buffer[reader->position];
}

static int TakeByte(CsvStreamReader *reader)
{
    int byte = PeekByte(reader);
    if (byte != CSV_NO_BYTE)
        reader->position++;
    return byte;
}

static void SkipByteOrderMark(CsvStreamReader *reader)
{
    reader->started = true;
    const size_t mark_size = sizeof kUtf8ByteOrderMark - 1;
    if (PeekByte(reader) == CSV_NO_BYTE || reader->buffered - reader->position < mark_size)
        return;
    if (memcmp(reader->buffer + reader->position, kUtf8ByteOrderMark, mark_size) == 0)
        reader->position += mark_size;
}

/* A byte that ends a run of cell bytes: one that the record's states look at. */
static bool EndsCellRun(char byte, bool quoted)
{
    return byte == '"' || byte == '\n' || (!quoted && (byte == ',' || byte == '\r'));
}

/* How many of the buffered bytes from the position on, at most most, only join the cell. */
static size_t CellRun(const CsvStreamReader *reader, bool quoted, size_t most)
{
    size_t end = reader->buffered - reader->position < most ? reader->buffered : reader->position + most;
    size_t at = reader->position;
    while (at < end && !EndsCellRun(reader->buffer[at], quoted))
        at++;
    return at - reader->position;
}

static CsvStreamStatus Malformed(const char *what, long line, std::string *problem, long *problem_line)
{
    *problem = what;
    *problem_line = line;
    return CSV_STREAM_MALFORMED;
}

/*
 * One pass, byte by byte, through the states of a record. A line end ends the record
 * except inside quotes; a quote inside a quoted cell is either the first of a pair or
 * the closing one, after which only a comma or a line end may come.
 */
CsvStreamStatus ReadCsvStreamRecord(CsvStreamReader *reader, std::vector<std::string> *cells, std::string *problem,
                        long *problem_line)
{
    if (!reader->started)
        SkipByteOrderMark(reader);
    cells->clear();
    if (PeekByte(reader) == CSV_NO_BYTE)
        return CSV_STREAM_END;

    const long first_line = reader->line;
    std::string cell;
    size_t record_size = 0;
    bool quoted = false;        /* inside a quoted cell */
    bool was_quoted = false;    /* the current cell was quoted and is closed */
    long quote_line = 0;
    for (;;) {
        /* Runs of bytes that only join the cell are taken at once: a manifest of many files
           is mostly such bytes, and --check reads the whole of it before the first file. */
        if (!was_quoted) {
            size_t run = CellRun(reader, quoted, reader->record_limit - record_size);
            if (run > 0) {
                cell.append(reader->buffer + reader->position, run);
                reader->position += run;
                record_size += run;
                continue;
            }
        }
        int byte = TakeByte(reader);
        if (byte != CSV_NO_BYTE && ++record_size > reader->record_limit) {
            std::string what = "the row is longer than " + std::to_string(reader->record_limit) + " bytes";
            return Malformed(what.c_str(), first_line, problem, problem_line);
        }
        if (quoted) {
            if (byte == CSV_NO_BYTE)
                return Malformed("a quoted cell is not closed", quote_line, problem, problem_line);
            if (byte == '"') {
                if (PeekByte(reader) == '"') {
                    TakeByte(reader);
                    record_size++;
                    cell.push_back('"');
                } else {
                    quoted = false;
                    was_quoted = true;
                }
                continue;
            }
            if (byte == '\n')
                reader->line++;
            cell.push_back((char)byte);
            continue;
        }
        if (byte == '\r') {
            if (PeekByte(reader) != '\n')
                return Malformed("a carriage return without a line feed", reader->line, problem, problem_line);
            continue;
        }
        if (byte == CSV_NO_BYTE || byte == '\n' || byte == ',') {
            cells->push_back(cell);
            cell.clear();
            was_quoted = false;
            if (byte == ',')
                continue;
            if (byte == '\n')
                reader->line++;
            return CSV_STREAM_RECORD;
        }
        if (was_quoted)
            return Malformed("text after a closing quote", reader->line, problem, problem_line);
        if (byte == '"') {
            if (!cell.empty())
                return Malformed("a quote inside a cell that is not quoted", reader->line, problem, problem_line);
            quoted = true;
            quote_line = reader->line;
            continue;
        }
        cell.push_back((char)byte);
    }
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

std::string LiveCell(const std::string &cell)
{
    return !cell.empty() && cell[0] == '\'' ? cell.substr(1) : cell;
}
