/*
 * Turns rows of cells into CSV text and takes such text apart again, all in memory. AppendCsvRow
 * marks and quotes each cell as it needs and adds the row to a string. Reading begins with
 * StartCsv, which sets the CsvReader that each ReadCsvRow call then moves past one row. A failed
 * read goes through Refuse, which leaves the reader at the end of its text.
 */
#include "csv.h"

#include <string.h>

const char kCsvByteOrderMark[] = "\xEF\xBB\xBF";

/* The first characters that make a spreadsheet read a cell as a formula, and the mark. */
static const char kFormulaStarts[] = "=+-@";
static const char kInertMark = '\'';

static bool NeedsInertMark(const std::string &cell)
{
    return !cell.empty() && (cell[0] == kInertMark || strchr(kFormulaStarts, cell[0]) != NULL);
}

static bool NeedsQuotes(const std::string &cell)
{
    return cell.find_first_of(",\"\r\n") != std::string::npos;
}

void AppendCsvRow(const std::vector<std::string> &cells, const char *line_end, std::string *out)
{
    for (size_t i = 0; i < cells.size(); i++) {
        if (i > 0)
            out->push_back(',');
        // The mark goes on before the quotes are considered, so it lands inside them: =A1,B1 is
        // written as "'=A1,B1". ReadCsvRow undoes the two in the reverse order.
        std::string cell = NeedsInertMark(cells[i]) ? kInertMark + cells[i] : cells[i];
        if (!NeedsQuotes(cell)) {
            *out += cell;
            continue;
        }
        out->push_back('"');
        for (char c : cell) {
            if (c == '"')
                out->push_back('"');
            out->push_back(c);
        }
        out->push_back('"');
    }
    *out += line_end;
}

CsvReader StartCsv(const char *text, size_t size)
{
    CsvReader reader;
    reader.text = text;
    reader.size = size;
    // sizeof counts the literal's closing NUL too, so one is taken off to leave the three bytes of
    // the mark.
    size_t mark = sizeof kCsvByteOrderMark - 1;
    if (size >= mark && memcmp(text, kCsvByteOrderMark, mark) == 0)
        reader.offset = mark;
    return reader;
}

static CsvReadResult Refuse(CsvReader *reader, size_t line, const char *what, std::string *error)
{
    *error = "line " + std::to_string(line) + ": " + what;
    // With the offset at the end, a further ReadCsvRow gives CSV_END instead of starting in the
    // middle of the bad row.
    reader->offset = reader->size;
    return CSV_ERROR;
}

static void TakeOffMark(std::string *cell)
{
    if (!cell->empty() && (*cell)[0] == kInertMark)
        cell->erase(0, 1);
}

/* True where a cell ends: a comma, a line end (LF, CR LF, a CR at the very end), the end. */
static bool AtCellEnd(const char *text, size_t size, size_t i)
{
    if (i >= size || text[i] == ',' || text[i] == '\n')
        return true;
    return text[i] == '\r' && (i + 1 == size || text[i + 1] == '\n');
}

static const char kTooLong[] = "the row is longer than any row of this tool's CSV";

CsvReadResult ReadCsvRow(CsvReader *reader, std::vector<std::string> *cells, std::string *error)
{
    cells->clear();
    if (reader->offset >= reader->size)
        return CSV_END;
    const char *text = reader->text;
    size_t size = reader->size;
    // Kept because reader->line moves on at each LF inside a quoted cell: an unclosed quote or a
    // row too long is reported at the line where the row starts, the other errors at the line
    // reached.
    size_t row_line = reader->line;
    size_t row_start = reader->offset;
    size_t i = reader->offset;
    for (;;) {
        // Each pass takes one cell, so an empty line gives a row of one empty cell, not a row of
        // none.
        std::string cell;
        if (i < size && text[i] == '"') {
            /* Quoted: up to the quote that isn't doubled, line ends and all. */
            for (i++;; i++) {
                if (i >= size)
                    return Refuse(reader, row_line, "a quoted cell is not closed", error);
                if (i - row_start > kCsvLongestRow)
                    return Refuse(reader, row_line, kTooLong, error);
                if (text[i] == '"') {
                    // A doubled quote stands for one: "a""b" reads as a"b. The i++ here skips the
                    // first of the pair and the loop's own i++ the second.
                    if (i + 1 < size && text[i + 1] == '"') {
                        cell.push_back('"');
                        i++;
                        continue;
                    }
                    i++;
                    break;
                }
                if (text[i] == '\n')
                    reader->line++;
                cell.push_back(text[i]);
            }
            if (!AtCellEnd(text, size, i))
                return Refuse(reader, reader->line, "text after the closing quote of a cell", error);
        } else {
            for (; !AtCellEnd(text, size, i); i++) {
                if (text[i] == '"')
                    return Refuse(reader, reader->line, "a quote inside a cell that doesn't begin with one", error);
                if (i - row_start > kCsvLongestRow)
                    return Refuse(reader, row_line, kTooLong, error);
                cell.push_back(text[i]);
            }
        }
        TakeOffMark(&cell);
        cells->push_back(cell);
        // A comma promises another cell even where the text ends after it: "a," gives a and an
        // empty cell.
        if (i < size && text[i] == ',') {
            i++;
            continue;
        }
        break;
    }
    /* Past the row's line end. */
    if (i < size && text[i] == '\r')
        i++;
    if (i < size && text[i] == '\n') {
        i++;
        reader->line++;
    }
    reader->offset = i;
    return CSV_ROW;
}
