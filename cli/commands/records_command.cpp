/*
 * Reads the dictionary of one file and prints it as column-aligned text or as a JSON document.
 * RunRecordsCommand settles the result code first, then hands the same SavDictionary to
 * RecordsText or to DictionaryObject. The text side appends to one growing string through small
 * helpers that take the line end from their caller; the JSON side builds nested objects from the
 * inside out. Both take the encoding from the dictionary's facts and decode variable names and
 * labels with it.
 */
#include "commands/records_command.h"

#include <stdint.h>
#include <stdio.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "compare/display_path.h"
#include "output/console_output.h"
#include "dictionary/record_kinds.h"
#include "dictionary/record_reader.h"
#include "dictionary/text_encoding.h"
#include "commands/exit_status.h"
#include "output/failure_message.h"
#include "byte_text.h"
#include "report/report.h"
#include "sav/offset_format.h"
#include "sav/sav_analysis.h"
#include "text/display_width.h"
#include "text/utf8.h"

// Keeps keys in the order they are inserted, so the order of the assignments below is the order in
// the printed document; plain nlohmann::json would sort them by name.
typedef nlohmann::ordered_json Json;

enum { RECORDS_LINE_SIZE = 200, JSON_INDENT = 2 };
/* Typical lengths, so that the text is allocated once. */
enum { RECORD_LINE_ESTIMATE = 48, VARIABLE_LINE_ESTIMATE = 64 };
// The heading in RecordsText is spaced by hand to match these: "offset" and six blanks fill 10 + 2
// columns, and "length" fills its 6. Twenty digits hold the largest 64-bit value,
// 18446744073709551615.
enum { OFFSET_COLUMNS = 10, LENGTH_COLUMNS = 6, DECIMAL_DIGITS_64 = 20, POSITION_COLUMNS = 8 };
/* Names up to this long line up; a longer one pushes its own line's columns along. */
enum { NAME_COLUMNS_MOST = 24 };

static void AppendLine(std::string *text, const char *line, const char *line_end)
{
    text->append(line);
    text->append(line_end);
}

/* "numeric", or "string 20" */
static std::string TypeText(const DictionaryVariable &variable)
{
    if (variable.type == VARIABLE_NUMERIC)
        return "numeric";
    return "string " + std::to_string(variable.width);
}

/* Where the records end, and where the report's termination scan puts the end. */
static void AppendEnds(const SavDictionary &dictionary, const char *line_end, std::string *text)
{
    // snprintf cuts a line at 199 characters, so a long stop_reason loses its end instead of
    // running past the buffer.
    char line[RECORDS_LINE_SIZE];
    if (dictionary.stop == DICTIONARY_COMPLETE)
        snprintf(line, sizeof line, "records end at offset " OFFSET_FORMAT, (unsigned long long)dictionary.structural_end);
    else
        snprintf(line, sizeof line, "records stop at offset " OFFSET_FORMAT ": %s", (unsigned long long)dictionary.stop_offset,
                 dictionary.stop_reason.c_str());
    AppendLine(text, line, line_end);
    // The ends agree only when the walk completed and both offsets match. Otherwise the line tells
    // a walk that ended elsewhere from one that stopped early; structural_end is compared only
    // after a complete walk.
    if (!dictionary.scan_found)
        snprintf(line, sizeof line, "termination scan finds no 999, 0");
    else if (dictionary.stop == DICTIONARY_COMPLETE && dictionary.scan_end == dictionary.structural_end)
        snprintf(line, sizeof line, "termination scan ends the dictionary at offset " OFFSET_FORMAT " too",
                 (unsigned long long)dictionary.scan_end);
    else
        snprintf(line, sizeof line, "termination scan ends the dictionary at offset " OFFSET_FORMAT ", %s",
                 (unsigned long long)dictionary.scan_end,
                 dictionary.stop == DICTIONARY_COMPLETE ? "inside a record: the records end elsewhere"
                                                        : "where the records could not be followed");
    AppendLine(text, line, line_end);
}

/* Decimal digits of value, right-aligned in width columns (0: as wide as they are). A
   table of tens of thousands of records is made by hand rather than by snprintf, which
   took a fifth of --records' time on large dictionaries. */
static void AppendNumber(uint64_t value, size_t width, std::string *text)
{
    char digits[DECIMAL_DIGITS_64];
    size_t count = 0;
    // Digits come out lowest first: 305 is stored as 5, 0, 3 and copied from the back. The body
    // runs before the test so that 0 still gives one digit.
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    // The test comes before the subtraction because both are unsigned: a number wider than its
    // column, or a width of 0, would otherwise wrap to a huge count of blanks.
    if (count < width)
        text->append(width - count, ' ');
    while (count > 0)
        text->push_back(digits[--count]);
}

/* An offset in the report's form, made by hand for the speed that AppendNumber keeps. */
static void AppendOffset(uint64_t offset, std::string *text)
{
    char digits[OFFSET_TEXT_SIZE];
    // FormatHex8 takes 32 bits, so an offset of 4 GiB or more goes through snprintf instead of
    // losing its high bits.
    if (offset <= UINT32_MAX)
        FormatHex8((uint32_t)offset, digits, sizeof digits);
    else
        snprintf(digits, sizeof digits, OFFSET_FORMAT, (unsigned long long)offset);
    text->append(digits);
}

/* "000000B0        32  1A2B3C4D  variable" */
static void AppendRecordLine(const SavRecord &record, const char *line_end, std::string *text)
{
    size_t start = text->size();
    AppendOffset(record.offset, text);
    // Measured from what AppendOffset added, since long offsets take more digits. Eight digits get
    // 2 blanks of padding, ten or more get none, and the gap of two follows either way.
    size_t used = text->size() - start;
    text->append(used < OFFSET_COLUMNS ? OFFSET_COLUMNS - used : 0, ' ');
    text->append("  ");
    AppendNumber(record.length, LENGTH_COLUMNS, text);
    char crc[HEX8_TEXT_SIZE];
    text->append("  ");
    text->append(FormatHex8(record.crc, crc, sizeof crc));
    text->append("  ");
    text->append(RecordKindName(record.type, record.subtype));
    text->append(line_end);
}

/* The bytes decoded onto text: ASCII as it stands, without a copy for each label. */
static void AppendDecoded(std::string_view bytes, int encoding, std::string *text)
{
    if (IsAsciiText((const unsigned char *)bytes.data(), bytes.size()))
        text->append(bytes);
    else
        text->append(DecodeText(bytes, encoding));
}

std::string RecordsText(const char *path, const SavDictionary &dictionary, const char *line_end)
{
    std::string text;
    text.reserve(dictionary.records.size() * RECORD_LINE_ESTIMATE + dictionary.variables.size() * VARIABLE_LINE_ESTIMATE);
    // The joined string is a temporary that lives until the call returns, long enough for
    // AppendLine to copy it.
    AppendLine(&text, ("file  " + DisplayPath(path)).c_str(), line_end);
    AppendLine(&text, "offset      length  CRC32     kind", line_end);
    for (const SavRecord &record : dictionary.records)
        AppendRecordLine(record, line_end, &text);
    text.append(line_end);
    int encoding = FileEncoding(&dictionary.facts);
    // The encoding's own name is decoded as ENCODING_UNKNOWN, not with the encoding it names.
    AppendLine(&text, ("variables " + std::to_string(dictionary.variables.size()) + ", encoding " +
                       DecodeText(FileEncodingName(&dictionary.facts), ENCODING_UNKNOWN))
                          .c_str(),
               line_end);
    /* Columns as a terminal shows them, a wide character taking two. */
    std::vector<std::string> names;
    std::vector<size_t> name_widths;
    names.reserve(dictionary.variables.size());
    name_widths.reserve(dictionary.variables.size());
    size_t name_columns = 0, type_columns = 0;
    // A first pass finds the column widths, which the first printed line already needs, and keeps
    // the decoded names for the second. Names 5, 12 and 40 columns wide give a name_columns of 24,
    // because the longest counts only up to NAME_COLUMNS_MOST.
    for (const DictionaryVariable &variable : dictionary.variables) {
        names.push_back(DecodeText(variable.name, encoding));
        name_widths.push_back(DisplayWidth(names.back()));
        name_columns = std::max(name_columns, std::min(name_widths.back(), (size_t)NAME_COLUMNS_MOST));
        type_columns = std::max(type_columns, TypeText(variable).size());
    }
    for (size_t i = 0; i < dictionary.variables.size(); i++) {
        const DictionaryVariable &variable = dictionary.variables[i];
        // Shown as position plus one, as in the JSON; the cast comes first so that the addition is
        // done in 64 bits.
        AppendNumber((uint64_t)variable.position + 1, POSITION_COLUMNS, &text);
        text.append("  ");
        size_t width = name_widths[i];
        text.append(names[i]);
        // With name_columns at 24, a name of 10 columns is followed by 16 blanks, and one of 30
        // columns by 2. Comparing before subtracting keeps the unsigned difference from wrapping.
        text.append(name_columns + 2 > width ? name_columns + 2 - width : 2, ' ');
        std::string type = TypeText(variable);
        text.append(type);
        std::string_view label = VariableLabel(&dictionary, &variable);
        // The type is padded only when a label follows, so a line without one does not end in
        // padding after its type. type_columns is the longest type's size, so the count is at
        // least 2.
        if (!label.empty()) {
            text.append(type_columns + 2 - type.size(), ' ');
            AppendDecoded(label, encoding, &text);
        }
        text.append(line_end);
    }
    text.append(line_end);
    AppendEnds(dictionary, line_end, &text);
    return text;
}

/* JSON's rule for bytes no decoding explains is TextFromBytes's. */
static std::string TextOf(std::string_view bytes, int encoding)
{
    // UNDECODED_KEPT leaves such bytes in place for TextFromBytes to settle; the text form calls
    // DecodeText with its default instead.
    std::string decoded = DecodeText(bytes, encoding, UNDECODED_KEPT);
    return TextFromBytes(decoded.data(), decoded.size());
}

// A braced list whose items are all pairs starting with a string becomes a JSON object, here and
// in the other Json{{...}} values below.
static Json FormatObject(const VariableFormat &format)
{
    return Json{{"type", format.type}, {"width", format.width}, {"decimals", format.decimals}};
}

static Json AttributesArray(const std::vector<Attribute> &attributes, int encoding)
{
    Json array = Json::array();
    for (const Attribute &attribute : attributes) {
        Json values = Json::array();
        for (const std::string &value : attribute.values)
            values.push_back(TextOf(value, encoding));
        array.push_back(Json{{"name", TextOf(attribute.name, encoding)}, {"values", values}});
    }
    return array;
}

// Numbers and texts share one "values" array, numbers first. The array is written even when empty,
// while "range" is there only when has_range is set. The JSON library writes a number that is NaN
// or infinite as null.
static Json MissingObject(const MissingValues &missing, int encoding)
{
    Json object = Json::object();
    object["code"] = missing.code;
    if (missing.has_range)
        object["range"] = Json::array({missing.range_low, missing.range_high});
    object["values"] = Json::array();
    for (double value : missing.values)
        object["values"].push_back(value);
    for (const std::string &value : missing.texts)
        object["values"].push_back(TextOf(value, encoding));
    return object;
}

static Json VariableObject(const SavDictionary &dictionary, const DictionaryVariable &variable, int encoding)
{
    Json object = Json::object();
    object["position"] = variable.position + 1;
    object["name"] = TextOf(variable.name, encoding);
    object["short_name"] = TextOf(variable.short_name, encoding);
    object["type"] = variable.type == VARIABLE_NUMERIC ? "numeric" : "string";
    object["width"] = variable.width;
    object["first_unit"] = variable.first_unit;
    object["units"] = variable.units;
    Json segments = Json::array();
    for (const StringSegment &segment : variable.segments)
        segments.push_back(Json{{"first_unit", segment.first_unit}, {"units", segment.units}, {"width", segment.width}});
    object["segments"] = segments;
    object["record_offset"] = variable.record_offset;
    // Written even when the label is empty, unlike "display" below, which is left out when the
    // variable has none.
    object["label"] = TextOf(VariableLabel(&dictionary, &variable), encoding);
    object["missing"] = MissingObject(variable.missing, encoding);
    object["print_format"] = FormatObject(variable.print_format);
    object["write_format"] = FormatObject(variable.write_format);
    Json labels = Json::array();
    for (const ValueLabel &label : VariableValueLabels(&dictionary, &variable)) {
        // The JSON type follows the variable's type: a number for numeric variables, a string for
        // the others. Both branches are wrapped in Json so that the conditional has one type.
        Json value = variable.type == VARIABLE_NUMERIC ? Json(label.number) : Json(TextOf(label.text, encoding));
        labels.push_back(Json{{"value", value}, {"label", TextOf(label.label, encoding)}});
    }
    object["value_labels"] = labels;
    if (variable.display.present)
        object["display"] = Json{{"measure", variable.display.measure},
                                 {"width", variable.display.width},
                                 {"alignment", variable.display.alignment}};
    object["attributes"] = AttributesArray(VariableAttributes(&dictionary, &variable), encoding);
    return object;
}

static Json FactsObject(const DictionaryFacts &facts, int encoding)
{
    Json object = Json::object();
    object["layout_code"] = facts.layout_code;
    // Read as ENCODING_UNKNOWN, like the encoding's name below; the other texts of the facts use
    // the file's encoding.
    object["product_name"] = TextOf(facts.product_name, ENCODING_UNKNOWN);
    object["file_label"] = TextOf(facts.file_label, encoding);
    object["case_units"] = facts.case_units;
    object["compression"] = facts.compression;
    object["weight_index"] = facts.weight_index;
    object["case_count"] = facts.case_count;
    object["bias"] = facts.bias;
    object["encoding"] = TextOf(FileEncodingName(&facts), ENCODING_UNKNOWN);
    // Both keys hang on the one flag, so a file without these facts lacks them rather than showing
    // values that were not read.
    if (facts.has_machine_integer) {
        object["release"] = Json::array({facts.release[0], facts.release[1], facts.release[2]});
        object["character_code"] = facts.character_code;
    }
    // Added beside case_count, which is written in either case; a reader of the JSON can compare
    // the two.
    if (facts.has_case_count64)
        object["case_count64"] = facts.case_count64;
    object["product_info"] = TextOf(facts.product_info, encoding);
    Json documents = Json::array();
    for (const std::string &line : facts.documents)
        documents.push_back(TextOf(line, encoding));
    object["documents"] = documents;
    object["attributes"] = AttributesArray(facts.attributes, encoding);
    return object;
}

// Builds the entry for one file. A file that failed gets only its argument, path, result and
// message, and the function returns before it looks at the dictionary, which then need not hold
// anything.
static Json DictionaryObject(const std::string &path, int code, const SavDictionary &dictionary)
{
    Json object = Json::object();
    // dump throws on a string that is not valid UTF-8, so the bytes of a path go through
    // TextFromBytes before they are stored.
    object["argument"] = TextFromBytes(path.data(), path.size());
    std::string display = DisplayPath(path.c_str());
    object["path"] = TextFromBytes(display.data(), display.size());
    object["result"] = code;
    object["message"] = SavResultMessage(code);
    if (code != SAV_OK)
        return object;
    int encoding = FileEncoding(&dictionary.facts);
    Json records = Json::array();
    for (const SavRecord &record : dictionary.records) {
        char crc[HEX8_TEXT_SIZE];
        // The checksum is given twice, as a number and as the hex text the table shows. Json
        // copies that text into a string of its own, so the local buffer may go at the end of each
        // round.
        records.push_back(Json{{"offset", record.offset},
                               {"length", record.length},
                               {"type", record.type},
                               {"subtype", record.subtype},
                               {"kind", RecordKindName(record.type, record.subtype)},
                               {"crc", record.crc},
                               {"crc_hex", FormatHex8(record.crc, crc, sizeof crc)}});
    }
    object["records"] = records;
    object["facts"] = FactsObject(dictionary.facts, encoding);
    Json variables = Json::array();
    for (const DictionaryVariable &variable : dictionary.variables)
        variables.push_back(VariableObject(dictionary, variable, encoding));
    object["variables"] = variables;
    object["case_units"] = dictionary.case_units;
    object["complete"] = dictionary.stop == DICTIONARY_COMPLETE;
    // Exactly one of "records_end" and "stop" is written, and "complete" tells a reader which to
    // expect.
    if (dictionary.stop == DICTIONARY_COMPLETE)
        object["records_end"] = dictionary.structural_end;
    else
        object["stop"] = Json{{"offset", dictionary.stop_offset}, {"reason", dictionary.stop_reason}};
    // A scan that found nothing gives null rather than a missing key, so the key is there for each
    // file that could be read.
    object["termination_scan_end"] = dictionary.scan_found ? Json(dictionary.scan_end) : Json(nullptr);
    return object;
}

int RunRecordsCommand(const std::string &path, bool json, const char *version)
{
    SavDictionary dictionary;
    int code = ReadDictionaryFile(path.c_str(), &dictionary);
    // The reader can return SAV_OK for a file whose walk found it not to be a SAV file. Turning
    // that into an error here makes the message, the JSON result and the exit status agree.
    if (code == SAV_OK && dictionary.stop == DICTIONARY_NOT_SAV)
        code = SAV_ERROR_MAGIC;
    // Comes before the choice of form, so with json a failed file gets this message as well as its
    // entry in the document.
    if (code != SAV_OK)
        WriteFailure(code, path.c_str());
    // A walk that stopped early still has its records printed below, but the status reports it as
    // a failure.
    int status = code == SAV_OK && dictionary.stop == DICTIONARY_COMPLETE ? EXIT_ALL_ANALYSED : EXIT_SOME_FAILED;
    if (json) {
        Json document = Json::object();
        document["program"] = "morvanik-cli";
        document["version"] = version;
        document["result"] = status;
        // Json::array makes the list of one explicit; braces alone around a single Json value can
        // be taken as a copy of that value.
        document["files"] = Json::array({DictionaryObject(path, code, dictionary)});
        WriteLfText(document.dump(JSON_INDENT, ' ', true) + "\n");
    } else if (code == SAV_OK) {
        // The whole table is passed as the path part because WritePathText reads that part as
        // UTF-8 on Windows, while the rest is taken as ANSI bytes. Decoded names and labels need
        // the first treatment.
        WritePathText(RecordsText(path.c_str(), dictionary, OutputLineEnd()), "");
    }
    return status;
}
