/*
 * Turns one file's analysis into a row of text cells and supplies the column names to go with it.
 * Names and cells are separate lists joined only by position, so a column added, moved or dropped
 * in one needs the same change in the other. The path cells, result code and message come first
 * because they exist for failed files too; the rest is read from the analysis only after a
 * success.
 */
#include "output/analysis_fields.h"

#include "parallel/input_analysis.h"
#include "byte_text.h"
#include "report/report.h"

// The code indexes kNames directly, so both bounds are checked first: 2 gives "zlib", while -1 and
// 3 give "unknown".
const char *CompressionName(int32_t code)
{
    static const char *const kNames[] = {"none", "bytecode", "zlib"};
    if (code < 0 || code >= (int32_t)(sizeof kNames / sizeof kNames[0]))
        return "unknown";
    return kNames[code];
}

const std::vector<std::string> &AnalysisFieldNames()
{
    static const std::vector<std::string> kNames = {
        "argument", "argument_hex", "path", "path_hex", "result", "message", "file_size",
        "product_name", "product_name_hex", "case_units", "compression", "compression_name", "weight_index",
        "case_count", "creation_date", "creation_date_hex", "creation_time", "creation_time_hex",
        "dictionary_length", "data_start", "data_length", "tail_distance", "crc_header", "crc_dictionary",
        "crc_data", "variable_count", "cut_short"};
    return kNames;
}

/* Readable text, and the exact bytes where the text isn't them. */
static void AddPath(std::vector<std::string> *fields, const std::string &path)
{
    // Two cells are pushed either way, so the columns after them keep their places.
    bool exact = IsWellFormedUtf8(path.data(), path.size());
    fields->push_back(TextFromBytes(path.data(), path.size()));
    fields->push_back(exact ? "" : HexFromBytes(path.data(), path.size()));
}

// Unlike AddPath, fills the hex cell every time. FieldLength decides how much of the fixed-size
// field counts, and both cells use that length.
static void AddHeaderText(std::vector<std::string> *fields, const char *field, size_t size)
{
    size_t length = FieldLength(field, size);
    fields->push_back(TextFromBytes(field, length));
    fields->push_back(HexFromBytes(field, length));
}

static std::string Hex8(uint32_t value)
{
    char text[HEX8_TEXT_SIZE];
    return FormatHex8(value, text, sizeof text);
}

std::vector<std::string> AnalysisFields(const std::string &path, int code, const SavAnalysis *analysis,
                                       const DataCheck &data)
{
    std::vector<std::string> fields;
    AddPath(&fields, path);
    AddPath(&fields, ShownPath(path));
    fields.push_back(std::to_string(code));
    fields.push_back(SavResultMessage(code));
    if (code != SAV_OK) {
        // Six cells exist here; resize adds empty ones up to the 27 names, so a failed row is as
        // wide as a full one. analysis has not been read yet, so a failed file needs none.
        fields.resize(AnalysisFieldNames().size());
        return fields;
    }
    const SavHeaderFacts *header = &analysis->header;
    fields.push_back(std::to_string(analysis->file_size));
    AddHeaderText(&fields, header->product_name, sizeof header->product_name);
    fields.push_back(std::to_string(header->case_units));
    fields.push_back(std::to_string(header->compression));
    fields.push_back(CompressionName(header->compression));
    fields.push_back(std::to_string(header->weight_index));
    fields.push_back(std::to_string(header->case_count));
    AddHeaderText(&fields, header->creation_date, sizeof header->creation_date);
    AddHeaderText(&fields, header->creation_time, sizeof header->creation_time);
    fields.push_back(std::to_string(analysis->dictionary_length));
    fields.push_back(std::to_string(analysis->data_start));
    fields.push_back(std::to_string(analysis->data_length));
    fields.push_back(std::to_string(analysis->tail_distance));
    fields.push_back(Hex8(analysis->crc_header));
    fields.push_back(Hex8(analysis->crc_dictionary));
    fields.push_back(Hex8(analysis->crc_data));
    fields.push_back(std::to_string(analysis->variable_count));
    fields.push_back(data.cut_short ? data.missing : "");
    return fields;
}
