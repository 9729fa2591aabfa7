/*
 * Turns the rows of a folder comparison into a CSV text or a JSON document, both returned as
 * strings for the caller to write. The two forms share PathText and PathHex, so a path reads the
 * same in each. They differ in what has no value: CSV keeps its columns and leaves cells empty,
 * while JSON writes null or leaves the key out.
 */
#include "output/folder_compare_output.h"

#include <nlohmann/json.hpp>

#include "csv_record.h"
#include "byte_text.h"

// Keeps keys in the order they are assigned, so moving an assignment below moves the key in the
// output.
typedef nlohmann::ordered_json Json;

enum { JSON_INDENT = 2 };

static const char *const kCsvColumns[] = {"path",    "path_hex", "status",  "header",    "only_creation_differs",
                                          "dictionary", "data",  "content", "message_a", "message_b"};

/* The relative path as UTF-8 text, and its bytes in hex only where they are not UTF-8. */
static std::string PathText(const std::string &path)
{
    return TextFromBytes(path.data(), path.size());
}

// Empty when the readable text already equals the path's bytes; RowObject takes that as the sign
// to leave out path_hex.
static std::string PathHex(const std::string &path)
{
    return PathText(path) == path ? std::string() : HexFromBytes(path.data(), path.size());
}

// The cells must stay in the order of kCsvColumns, since nothing but position ties a value to its
// column name.
static std::vector<std::string> CsvCells(const FolderCompareRow &row, bool content)
{
    // An unknown header sameness means that only_creation_differs has no answer: its cell is empty
    // then, not "no". RowObject makes the same test and omits the key.
    bool compared = row.header != SAME_UNKNOWN;
    return {InertCell(PathText(row.relative)),
            PathHex(row.relative),
            InertCell(PairStatusName(row.status)),
            SamenessName(row.header),
            compared ? (row.only_creation_differs ? "yes" : "no") : "",
            SamenessName(row.dictionary),
            SamenessName(row.data),
            content ? SamenessName(row.content) : "",
            InertCell(row.message_a),
            InertCell(row.message_b)};
}

// Doesn't call InertCell itself: CsvCells has done so for the path, status and messages.
static void AppendRow(std::string *text, const std::vector<std::string> &cells, const char *line_end)
{
    for (size_t i = 0; i < cells.size(); i++) {
        if (i > 0)
            text->push_back(',');
        AppendCsvCell(text, cells[i]);
    }
    text->append(line_end);
}

std::string FolderCompareCsv(const std::vector<FolderCompareRow> &rows, bool content, const char *line_end)
{
    std::string text = kUtf8ByteOrderMark;
    AppendRow(&text, std::vector<std::string>(std::begin(kCsvColumns), std::end(kCsvColumns)), line_end);
    for (const FolderCompareRow &row : rows)
        AppendRow(&text, CsvCells(row, content), line_end);
    return text;
}

/* A sameness as JSON: true, false, or null where it wasn't compared. */
static Json SameValue(int sameness)
{
    // Only SAME_YES gives true; a value that is neither it nor SAME_UNKNOWN gives false.
    return sameness == SAME_UNKNOWN ? Json(nullptr) : Json(sameness == SAME_YES);
}

static Json RowObject(const FolderCompareRow &row, bool content)
{
    Json object = Json::object();
    object["path"] = PathText(row.relative);
    std::string hex = PathHex(row.relative);
    if (!hex.empty())
        object["path_hex"] = hex;
    object["status"] = PairStatusName(row.status);
    object["header_equal"] = SameValue(row.header);
    if (row.header != SAME_UNKNOWN)
        object["only_creation_differs"] = row.only_creation_differs;
    object["dictionary_equal"] = SameValue(row.dictionary);
    object["data_equal"] = SameValue(row.data);
    if (content)
        object["content_equal"] = SameValue(row.content);
    // The messages appear in JSON for failed pairs only, while the CSV has their columns in every
    // row.
    if (row.status == PAIR_FAILED) {
        object["message_a"] = row.message_a;
        object["message_b"] = row.message_b;
    }
    return object;
}

std::string FolderCompareJson(const std::vector<FolderCompareRow> &rows, const std::string &display_a,
                              const std::string &display_b, bool content, const char *version, int status,
                              const std::vector<std::string> &left_out)
{
    Json document = Json::object();
    document["program"] = "morvanik-cli";
    document["version"] = version;
    document["result"] = status;
    document["a"] = PathText(display_a);
    document["b"] = PathText(display_b);
    document["content"] = content;
    document["files"] = Json::array();
    // Indexed by a row's status, which must be below PAIR_STATUS_COUNT. Two equal rows and one
    // failed give files 3, equal 2, failed 1 and zero for the rest.
    unsigned long count[PAIR_STATUS_COUNT] = {0, 0, 0, 0, 0};
    for (const FolderCompareRow &row : rows) {
        document["files"].push_back(RowObject(row, content));
        count[row.status]++;
    }
    Json summary = Json::object();
    summary["files"] = rows.size();
    summary["equal"] = count[PAIR_EQUAL];
    summary["differ"] = count[PAIR_DIFFERENT];
    summary["only_in_a"] = count[PAIR_ONLY_IN_A];
    summary["only_in_b"] = count[PAIR_ONLY_IN_B];
    summary["failed"] = count[PAIR_FAILED];
    document["summary"] = summary;
    if (!left_out.empty()) {
        Json names = Json::array();
        for (const std::string &name : left_out)
            names.push_back(PathText(name));
        document["subfolders_not_compared"] = names;
    }
    /* ASCII output: every character above U+007F is written as a \u escape. */
    return document.dump(JSON_INDENT, ' ', true) + "\n";
}
