/*
 * Turns the analysis of a file into a row of a CSV manifest and reads such a row back, with one
 * table of columns driving both directions. Writing goes from MakeManifestEntry to ManifestRow,
 * which picks a cell's form by the column's kind. Reading starts with ReadManifestLayout, which
 * maps the header's names to table columns; ReadManifestRow then needs that layout for the rows
 * below it. Failures on reading come back as false with a sentence in *problem. Sorting by path
 * bytes is kept here too, for entries and for plain lists of paths.
 */
#include "manifest/columns.h"

#include <stdint.h>
#include <stdio.h>

#include <algorithm>

#include "csv_record.h"
#include "byte_text.h"
#include "report/report.h"
#include "sav/undated_header_crc.h"

// The kind settles both how CellOf writes a cell and how ReadCell reads it. The three number kinds
// share the default branch in both, and there whatever is neither KIND_HEX32 nor KIND_U32 is taken
// through the i32 pointer, so a new kind needs a case of its own in both switches.
enum ColumnKind { KIND_VERSION, KIND_PATH, KIND_PATH_HEX, KIND_TEXT, KIND_HEX32, KIND_U32, KIND_I32 };

/* A column: its name, what it holds and where in the entry. `needed` columns must be
   in a manifest for --check to work; the others are there for people and spreadsheets. */
struct ManifestColumn {
    const char *name;
    ColumnKind kind;
    bool needed;
    // The kind says which of the three member pointers is set: text for KIND_TEXT and the two path
    // kinds, u32 for KIND_HEX32 and KIND_U32, i32 for KIND_I32. The rest are null and must not be
    // followed. KIND_VERSION sets none, as its field is reached by name.
    std::string ManifestEntry::*text;
    uint32_t ManifestEntry::*u32;
    int32_t ManifestEntry::*i32;
};

// The order here is the order of the cells written, and the code leans on it twice:
// manifest_version must stay first, because NamesManifestVersion looks at entry 0, and path must
// stand before path_hex, because the exact bytes read from path_hex replace the text read from
// path.
static const ManifestColumn kColumns[] = {
    {"manifest_version", KIND_VERSION, true, nullptr, nullptr, nullptr},
    {"path", KIND_PATH, true, &ManifestEntry::path, nullptr, nullptr},
    {"path_hex", KIND_PATH_HEX, false, &ManifestEntry::path, nullptr, nullptr},
    {"result", KIND_I32, true, nullptr, nullptr, &ManifestEntry::result},
    {"message", KIND_TEXT, false, &ManifestEntry::message, nullptr, nullptr},
    {"file_size", KIND_U32, true, nullptr, &ManifestEntry::file_size, nullptr},
    {"crc_header", KIND_HEX32, true, nullptr, &ManifestEntry::crc_header, nullptr},
    {"crc_header_undated", KIND_HEX32, true, nullptr, &ManifestEntry::crc_header_undated, nullptr},
    {"crc_dictionary", KIND_HEX32, true, nullptr, &ManifestEntry::crc_dictionary, nullptr},
    {"crc_data", KIND_HEX32, true, nullptr, &ManifestEntry::crc_data, nullptr},
    {"dictionary_length", KIND_U32, true, nullptr, &ManifestEntry::dictionary_length, nullptr},
    {"data_start", KIND_U32, false, nullptr, &ManifestEntry::data_start, nullptr},
    {"data_length", KIND_U32, true, nullptr, &ManifestEntry::data_length, nullptr},
    {"tail_distance", KIND_I32, false, nullptr, nullptr, &ManifestEntry::tail_distance},
    {"variable_count", KIND_I32, false, nullptr, nullptr, &ManifestEntry::variable_count},
    {"case_units", KIND_I32, false, nullptr, nullptr, &ManifestEntry::case_units},
    {"case_count", KIND_I32, false, nullptr, nullptr, &ManifestEntry::case_count},
    {"compression", KIND_I32, false, nullptr, nullptr, &ManifestEntry::compression},
    {"weight_index", KIND_I32, false, nullptr, nullptr, &ManifestEntry::weight_index},
    {"product_name", KIND_TEXT, false, &ManifestEntry::product_name, nullptr, nullptr},
    {"creation_date", KIND_TEXT, false, &ManifestEntry::creation_date, nullptr, nullptr},
    {"creation_time", KIND_TEXT, false, &ManifestEntry::creation_time, nullptr, nullptr},
    {"dictionary_fingerprint", KIND_TEXT, false, &ManifestEntry::dictionary_fingerprint, nullptr, nullptr},
    {"values_fingerprint", KIND_TEXT, false, &ManifestEntry::values_fingerprint, nullptr, nullptr},
    {"cut_short", KIND_TEXT, false, &ManifestEntry::cut_short, nullptr, nullptr},
    {"root", KIND_TEXT, false, &ManifestEntry::root, nullptr, nullptr},
    {"recursive", KIND_I32, false, nullptr, nullptr, &ManifestEntry::recursive},
};
enum { COLUMN_COUNT = sizeof kColumns / sizeof kColumns[0] };

static const char kRowEnd[] = "\r\n";

// The size must be that of the header's array, so callers apply sizeof to the array member itself;
// on a pointer it would give the pointer's size.
static std::string HeaderText(const char *field, size_t size)
{
    return TextFromBytes(field, FieldLength(field, size));
}

// analysis is not touched unless code is SAV_OK, so a failed file yields an entry with just its
// path, result and message, the numbers keeping their defaults. data may be NULL, which leaves
// cut_short as it was. The root, the recursive flag and the two fingerprints are not filled in
// here.
ManifestEntry MakeManifestEntry(const std::string &relative_path, int code, const SavAnalysis *analysis,
                                const DataCheck *data)
{
    ManifestEntry entry;
    entry.path = relative_path;
    entry.result = code;
    entry.message = SavResultMessage(code);
    if (code != SAV_OK)
        return entry;
    entry.file_size = analysis->file_size;
    entry.crc_header = analysis->crc_header;
    entry.crc_header_undated = UndatedHeaderCrc(analysis);
    entry.crc_dictionary = analysis->crc_dictionary;
    entry.crc_data = analysis->crc_data;
    entry.dictionary_length = analysis->dictionary_length;
    entry.data_start = analysis->data_start;
    entry.data_length = analysis->data_length;
    entry.tail_distance = analysis->tail_distance;
    entry.variable_count = analysis->variable_count;
    entry.case_units = analysis->header.case_units;
    entry.case_count = analysis->header.case_count;
    entry.compression = analysis->header.compression;
    entry.weight_index = analysis->header.weight_index;
    entry.product_name = HeaderText(analysis->header.product_name, sizeof analysis->header.product_name);
    entry.creation_date = HeaderText(analysis->header.creation_date, sizeof analysis->header.creation_date);
    entry.creation_time = HeaderText(analysis->header.creation_time, sizeof analysis->header.creation_time);
    if (data != NULL && data->cut_short)
        entry.cut_short = data->missing;
    return entry;
}

std::vector<std::string> ManifestColumnNames()
{
    std::vector<std::string> names;
    for (const ManifestColumn &column : kColumns)
        names.push_back(column.name);
    return names;
}

// The names go in without AppendCsvCell, which holds as long as no name in the table has a comma,
// a quote or a line end.
std::string ManifestHeaderRow()
{
    std::string row;
    for (int i = 0; i < COLUMN_COUNT; i++) {
        if (i > 0)
            row.push_back(',');
        row.append(kColumns[i].name);
    }
    return row + kRowEnd;
}

/* The path as UTF-8 text, and, only where its bytes are not UTF-8, those bytes in hex.
   Nearly every path is UTF-8 already, its own text: utf8 tells, found once for both. */
static std::string PathCell(const ManifestEntry &entry, ColumnKind kind, bool utf8)
{
    if (kind == KIND_PATH)
        return InertCell(utf8 ? entry.path : TextFromBytes(entry.path.data(), entry.path.size()));
    // Hex digits can't begin with a character that InertCell guards against, so this cell needs no
    // apostrophe. An empty cell tells the reader that the path column already has the exact bytes.
    return utf8 ? std::string() : HexFromBytes(entry.path.data(), entry.path.size());
}

static std::string NumberCell(const ManifestEntry &entry, const ManifestColumn &column)
{
    // The longest decimal is "-2147483648", 11 characters and the terminating NUL, which the 16
    // extra bytes hold by themselves.
    char text[HEX8_TEXT_SIZE + 16];
    if (column.kind == KIND_HEX32)
        FormatHex8(entry.*column.u32, text, sizeof text);
    else if (column.kind == KIND_U32)
        snprintf(text, sizeof text, "%lu", (unsigned long)(entry.*column.u32));
    else
        snprintf(text, sizeof text, "%ld", (long)(entry.*column.i32));
    return text;
}

// Gives the cell before CSV quoting, which ManifestRow adds. Text and paths pass through
// InertCell, so a file named "=a.sav" is written as "'=a.sav" and ReadCell takes the apostrophe
// off again.
static std::string CellOf(const ManifestEntry &entry, const ManifestColumn &column, bool path_utf8)
{
    switch (column.kind) {
    case KIND_VERSION:
        return std::to_string((int)entry.version);
    case KIND_PATH:
    case KIND_PATH_HEX:
        return PathCell(entry, column.kind, path_utf8);
    case KIND_TEXT:
        return InertCell(entry.*column.text);
    default:
        /* A file that failed has no numbers but its result. */
        if (entry.result != SAV_OK && column.i32 != &ManifestEntry::result)
            return std::string();
        return NumberCell(entry, column);
    }
}

/* Room for the row of most files, made once: the row grew three or four times. */
enum { USUAL_ROW_SIZE = 256 };

// A column without a value still gets its comma, so the row has as many cells as the header row;
// ReadManifestRow refuses a row where the two differ.
std::string ManifestRow(const ManifestEntry &entry)
{
    const bool path_utf8 = IsWellFormedUtf8(entry.path.data(), entry.path.size());
    std::string row;
    row.reserve(USUAL_ROW_SIZE);
    for (int i = 0; i < COLUMN_COUNT; i++) {
        if (i > 0)
            row.push_back(',');
        AppendCsvCell(&row, CellOf(entry, kColumns[i], path_utf8));
    }
    return row.append(kRowEnd);
}

/* std::string compares its bytes as unsigned char, as memcmp does. */
static bool PathSortsBefore(const std::string &a, const std::string &b)
{
    return a < b;
}

// Stable, so entries with the same path keep the order they came in.
void SortManifestEntries(std::vector<ManifestEntry> *entries)
{
    std::stable_sort(entries->begin(), entries->end(),
                     [](const ManifestEntry &a, const ManifestEntry &b) { return PathSortsBefore(a.path, b.path); });
}

/* A folder's walk gives its files in this order already, so the sort is mostly one look
   along the paths. */
std::vector<size_t> ManifestOrder(const std::vector<std::string> &paths)
{
    std::vector<size_t> order(paths.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    if (!std::is_sorted(paths.begin(), paths.end(), PathSortsBefore))
        std::stable_sort(order.begin(), order.end(),
                         [&paths](size_t a, size_t b) { return PathSortsBefore(paths[a], paths[b]); });
    return order;
}

const char kNotAManifest[] = "not a MORVANIK manifest: its first line is not the header row";

// Looks for the name in any cell, since the columns of a manifest may stand in any order.
bool NamesManifestVersion(const std::vector<std::string> &header)
{
    return std::find(header.begin(), header.end(), std::string(kColumns[0].name)) != header.end();
}

// Fills column_of by table column with the cell that holds it, or -1 where the header lacks it: a
// header beginning "path,manifest_version" gives column_of[0] = 1 and column_of[1] = 0. Names not
// in the table are passed over, though their cells still count in cell_count. After a false return
// the layout is half filled and must not be used.
bool ReadManifestLayout(const std::vector<std::string> &header, ManifestLayout *layout, std::string *problem)
{
    layout->column_of.assign(COLUMN_COUNT, -1);
    layout->cell_count = header.size();
    for (size_t cell = 0; cell < header.size(); cell++) {
        for (int i = 0; i < COLUMN_COUNT; i++) {
            if (header[cell] != kColumns[i].name)
                continue;
            // A second cell of the same name would silently replace the first, leaving it open
            // which of the two values counts.
            if (layout->column_of[i] >= 0) {
                *problem = std::string("the column ") + kColumns[i].name + " is named twice";
                return false;
            }
            layout->column_of[i] = (int)cell;
        }
    }
    for (int i = 0; i < COLUMN_COUNT; i++) {
        if (kColumns[i].needed && layout->column_of[i] < 0) {
            *problem = std::string("no column ") + kColumns[i].name + " in the first row: not a manifest";
            return false;
        }
    }
    return true;
}

/* Digits only, and no more than the type holds: a manifest's numbers are never signed
   but where a column says so, and never written with blanks or a plus. */
static bool ReadDecimal(const CsvSpan &cell, bool may_be_negative, int64_t low, int64_t high, int64_t *value)
{
    size_t i = 0;
    bool negative = may_be_negative && cell.size > 0 && cell.data[0] == '-';
    if (negative)
        i = 1;
    // Refuses an empty cell and a lone minus. Ten digits are enough for 4294967295 and for
    // 2147483648 after a minus, and they keep the sum far inside int64_t; a ten-digit number that
    // is still too large, such as 4294967296, falls to the range test at the end.
    if (i == cell.size || cell.size - i > 10)
        return false;
    int64_t magnitude = 0;
    for (; i < cell.size; i++) {
        if (cell.data[i] < '0' || cell.data[i] > '9')
            return false;
        magnitude = magnitude * 10 + (cell.data[i] - '0');
    }
    *value = negative ? -magnitude : magnitude;
    return *value >= low && *value <= high;
}

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads pairs of digits, high half first, appending to *bytes and gathering *word where these are
// given: "2F41" appends the bytes 0x2F and 0x41 and makes the word 0x2F41. With digits 0 any even
// length will do, even none. The word keeps just the last four bytes, so a caller that wants it
// fixes the length. On failure *bytes may already hold the pairs before the bad one.
static bool ReadHex(const CsvSpan &cell, size_t digits, std::string *bytes, uint32_t *word)
{
    if (digits != 0 && cell.size != digits)
        return false;
    if (cell.size % 2 != 0)
        return false;
    uint32_t value = 0;
    for (size_t i = 0; i < cell.size; i += 2) {
        int high = HexDigit(cell.data[i]), low = HexDigit(cell.data[i + 1]);
        if (high < 0 || low < 0)
            return false;
        if (bytes != NULL)
            bytes->push_back((char)(high << 4 | low));
        value = value << 8 | (uint32_t)(high << 4 | low);
    }
    if (word != NULL)
        *word = value;
    return true;
}

// Returns false so that a caller can set the problem and give up in one statement.
static bool Refuse(const ManifestColumn &column, const char *what, std::string *problem)
{
    *problem = std::string("the column ") + column.name + " " + what;
    return false;
}

// Reads one cell into the column's field. For the number columns entry->result must have been read
// already, as it decides whether an empty cell is accepted.
static bool ReadCell(const ManifestColumn &column, const CsvSpan &cell, ManifestEntry *entry,
                     std::string *problem)
{
    int64_t number = 0;
    switch (column.kind) {
    case KIND_VERSION:
        if (!ReadDecimal(cell, false, 1, INT32_MAX, &number))
            return Refuse(column, "holds no version number", problem);
        // Older versions, from 1 up, are read with the same table. The cell can go into the
        // message as it stands, because ReadDecimal has found nothing but digits in it.
        if (number > MANIFEST_VERSION) {
            *problem = "manifest version " + std::string(cell.data, cell.size) + " is newer than this program reads (" +
                       std::to_string((int)MANIFEST_VERSION) + ")";
            return false;
        }
        entry->version = (int32_t)number;
        return true;
    case KIND_PATH:
        AssignLiveCell(cell, &entry->path);
        return true;
    case KIND_PATH_HEX:
        if (cell.size == 0)
            return true;
        // ReadHex appends, so the text that the path column left here has to go first.
        entry->path.clear();
        if (!ReadHex(cell, 0, &entry->path, NULL))
            return Refuse(column, "holds no hexadecimal bytes", problem);
        return true;
    case KIND_TEXT:
        AssignLiveCell(cell, &(entry->*column.text));
        return true;
    default:
        break;
    }
    if (cell.size == 0) {
        // The result column is tested by itself because entry->result is still a default while
        // that cell is being read. Columns that aren't needed may be empty in any row and then
        // keep the entry's default.
        if (column.needed && (entry->result == SAV_OK || column.i32 == &ManifestEntry::result))
            return Refuse(column, "is empty", problem);
        return true;
    }
    if (column.kind == KIND_HEX32) {
        // HEX8_TEXT_SIZE less one is the eight digits the message speaks of, so a shortened "12C"
        // is refused and "0000012C" gives 300.
        if (!ReadHex(cell, HEX8_TEXT_SIZE - 1, NULL, &(entry->*column.u32)))
            return Refuse(column, "holds no 8 hexadecimal digits", problem);
    } else if (column.kind == KIND_U32) {
        if (!ReadDecimal(cell, false, 0, UINT32_MAX, &number))
            return Refuse(column, "holds no number from 0 to 4294967295", problem);
        entry->*column.u32 = (uint32_t)number;
    } else {
        if (!ReadDecimal(cell, true, INT32_MIN, INT32_MAX, &number))
            return Refuse(column, "holds no whole number", problem);
        entry->*column.i32 = (int32_t)number;
    }
    return true;
}

// The search has no end test: the table must keep its result column.
static int ResultColumn()
{
    int i = 0;
    while (kColumns[i].i32 != &ManifestEntry::result)
        i++;
    return i;
}

// The layout must come from a ReadManifestLayout that returned true, which ensures that the needed
// columns have a cell. *entry is reset before the cells are read, and on a later failure it is
// left partly filled.
bool ReadManifestRow(const ManifestLayout &layout, const std::vector<CsvSpan> &cells, ManifestEntry *entry,
                     std::string *problem)
{
    // The places in column_of are all below cell_count, so this test is also what keeps the
    // indexing of cells below in range.
    if (cells.size() != layout.cell_count) {
        *problem = std::to_string(cells.size()) + " cells where the first row has " +
                   std::to_string(layout.cell_count);
        return false;
    }
    *entry = ManifestEntry();
    /* The result first: whether the numbers may be empty depends on it. */
    const int kResultColumn = ResultColumn();
    if (!ReadCell(kColumns[kResultColumn], cells[layout.column_of[kResultColumn]], entry, problem))
        return false;
    if (entry->result < SAV_OK || entry->result >= SAV_RESULT_COUNT)
        return Refuse(kColumns[kResultColumn], "holds no result code from 0 to 8", problem);
    // Goes in the table's order, not the manifest's, so path is read before path_hex even where
    // the header has them the other way round. Columns that the header lacks keep their defaults.
    for (int i = 0; i < COLUMN_COUNT; i++) {
        if (i == kResultColumn || layout.column_of[i] < 0)
            continue;
        if (!ReadCell(kColumns[i], cells[layout.column_of[i]], entry, problem))
            return false;
    }
    return true;
}
