/*
 * Builds the comparison as a tree of JSON values and prints it as indented text ending in a line
 * feed. CompareJson writes the program, the status and one object per file in every case, and adds
 * regions and values only when both files succeeded. The helpers each turn one structure into JSON
 * and pass names, keys and values through Text first. Some fields are left out when they have
 * nothing to hold, so a reader must test for their presence.
 */
#include "output/compare_json.h"

#include <math.h>

#include <nlohmann/json.hpp>

#include "byte_text.h"
#include "sav/sav_analysis.h"
#include "parallel/input_analysis.h"

/* Keeps the fields in the order they are set, the order of the text verdict. */
typedef nlohmann::ordered_json Json;

enum { JSON_INDENT = 2 };

// The library's dump throws on a string that is not valid UTF-8, so bytes taken from files and
// paths are made readable first.
static Json Text(const std::string &bytes)
{
    return TextFromBytes(bytes.data(), bytes.size());
}

static Json FileObject(const std::string &path, int code)
{
    Json object = Json::object();
    object["argument"] = Text(path);
    object["path"] = Text(ShownPath(path));
    object["result"] = code;
    object["message"] = SavResultMessage(code);
    return object;
}

// Two plain numbers in braces become a two-element array, the first file's value first. The CRCs
// are therefore numbers here, not hexadecimal text.
static Json RegionObject(bool equal, uint32_t crc_a, uint32_t crc_b, uint32_t length_a, uint32_t length_b)
{
    Json object = Json::object();
    object["equal"] = equal;
    object["crc"] = {crc_a, crc_b};
    object["length"] = {length_a, length_b};
    return object;
}

static Json Texts(const std::vector<std::string> &texts)
{
    Json array = Json::array();
    for (const std::string &text : texts)
        array.push_back(Text(text));
    return array;
}

// Braces whose entries are all pairs starting with a string make an object, not an array;
// KeysObject uses the same rule for its count and keys.
static Json ToleranceObject(const Tolerance *tolerance)
{
    return Json{{"absolute", tolerance->absolute}, {"relative", tolerance->relative}};
}

static Json KeysObject(const KeyMatching *keys)
{
    Json object = Json::object();
    object["names"] = Texts(keys->names);
    object["matched"] = keys->matched;
    static const char *const kSides[2] = {"a", "b"};
    // Index 0 is side a, so the fields come out as only_in_a, duplicates_in_a, only_in_b,
    // duplicates_in_b.
    for (int i = 0; i < 2; i++) {
        object[std::string("only_in_") + kSides[i]] = {{"count", keys->only_count[i]},
                                                      {"keys", Texts(keys->only_keys[i])}};
        object[std::string("duplicates_in_") + kSides[i]] = {{"count", keys->duplicate_count[i]},
                                                            {"keys", Texts(keys->duplicate_keys[i])}};
    }
    object["through_temporary_file"] = keys->spilled;
    return object;
}

static Json VariableObject(const VariableDifferences *variable)
{
    Json object = Json::object();
    object["name"] = Text(variable->name);
    object["cases"] = variable->cases;
    // JSON has no infinity or NaN, and the library would write null for them. Such a difference is
    // left out together with its case and key, so only the name and the count of cases remain.
    if (variable->has_largest && isfinite(variable->largest)) {
        object["largest_difference"] = variable->largest;
        object["largest_case"] = variable->largest_case;
        if (!variable->largest_key.empty())
            object["largest_key"] = Text(variable->largest_key);
    }
    return object;
}

static Json DifferenceObject(const ValueDifference *difference)
{
    Json object = Json::object();
    object["case_a"] = difference->case_number;
    object["case_b"] = difference->case_number_b;
    if (!difference->key.empty())
        object["key"] = Text(difference->key);
    object["variable"] = Text(difference->variable);
    object["a"] = Text(difference->value[0]);
    object["b"] = Text(difference->value[1]);
    object["a_raw"] = Text(difference->raw[0]);
    object["b_raw"] = Text(difference->raw[1]);
    return object;
}

// Every field except key is written whatever compared says; key is there only with by_key.
static Json ValuesObject(const ValuesComparison *values)
{
    Json object = Json::object();
    object["compared"] = values->compared;
    object["refusal"] = Text(values->refusal);
    object["problems"] = {Text(values->problem[0]), Text(values->problem[1])};
    object["cases"] = {values->cases[0], values->cases[1]};
    object["by_key"] = values->by_key;
    if (values->by_key)
        object["key"] = KeysObject(&values->keys);
    object["tolerance"] = ToleranceObject(&values->tolerance);
    Json own = Json::array();
    for (const VariableTolerance &tolerance : values->tolerances) {
        Json one = ToleranceObject(&tolerance.tolerance);
        // Set after absolute and relative, so variable comes last in each entry.
        one["variable"] = Text(tolerance.name);
        own.push_back(one);
    }
    object["tolerances"] = own;
    object["equal"] = values->equal;
    object["differing_cases"] = values->differing_cases;
    object["differing_values"] = values->difference_count;
    // The counts rest on variables holding one entry per unequal variable: with 10 compared and 3
    // entries, 7 are equal and 3 unequal. The size is made signed before it is subtracted.
    int64_t unequal = (int64_t)values->variables.size();
    object["variables_compared"] = values->variables_compared;
    object["variables_equal"] = values->variables_compared - unequal;
    object["variables_unequal"] = unequal;
    object["only_in"] = {Texts(values->only_in[0]), Texts(values->only_in[1])};
    Json variables = Json::array(), differences = Json::array();
    for (const VariableDifferences &variable : values->variables)
        variables.push_back(VariableObject(&variable));
    for (const ValueDifference &difference : values->differences)
        differences.push_back(DifferenceObject(&difference));
    object["variables"] = variables;
    object["differences"] = differences;
    object["damage"] = {Text(values->fault[0].text), Text(values->fault[1].text)};
    return object;
}

std::string CompareJson(const std::string &a, const std::string &b, const FileComparison *comparison,
                        const char *version, int status)
{
    Json document = Json::object();
    document["program"] = "morvanik-cli";
    document["version"] = version;
    document["result"] = status;
    document["a"] = FileObject(a, comparison->result[0]);
    document["b"] = FileObject(b, comparison->result[1]);
    // The analyses and the values are read only if both files succeeded; otherwise the document
    // ends after the two file objects, whose result and message tell what failed.
    if (comparison->result[0] == SAV_OK && comparison->result[1] == SAV_OK) {
        const SavAnalysis *x = &comparison->analysis[0], *y = &comparison->analysis[1];
        document["header"] = RegionObject(comparison->header_equal, x->crc_header, y->crc_header, SAV_HEADER_SIZE,
                                          SAV_HEADER_SIZE);
        document["dictionary"] = RegionObject(comparison->dictionary_equal, x->crc_dictionary, y->crc_dictionary,
                                              x->dictionary_length, y->dictionary_length);
        document["data"] =
            RegionObject(comparison->data_equal, x->crc_data, y->crc_data, x->data_length, y->data_length);
        document["definitions_equal"] = comparison->definitions_equal;
        document["content_equal"] = comparison->content_equal;
        document["values"] = ValuesObject(&comparison->values);
    }
    return document.dump(JSON_INDENT, ' ', true) + "\n";
}
