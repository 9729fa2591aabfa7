/*
 * Builds one JSON document for a whole run and prints it once the last file is done.
 * RunJsonCommand analyses the paths one by one; FileObject turns each result into an entry, and
 * ValuesObject opens the file again to add checksums of its values. The entries gather in memory,
 * so nothing of the document is printed before the loop ends, while failures go to WriteFailure
 * along the way. Text taken from files or paths passes through TextFromBytes first, since dump
 * throws on a string that isn't valid UTF-8.
 */
#include "json_output.h"

#include <stdio.h>

#include <nlohmann/json.hpp>

#include "compare/display_path.h"
#include "data/values_fingerprint.h"
#include "data/values_source.h"
#include "exit_status.h"
#include "failure_message.h"
#include "json_text.h"
#include "report/report.h"
#include "sav/sav_analysis.h"

/* Keeps the fields in the order of the record, which is the order of the report. */
typedef nlohmann::ordered_json Json;

enum { JSON_INDENT = 2 };

static std::string TextOf(const std::string &bytes)
{
    return TextFromBytes(bytes.data(), bytes.size());
}

/* A header text as readable text and as its exact bytes. */
static void PutField(Json *object, const char *name, const char *field, size_t size)
{
    size_t length = FieldLength(field, size);
    (*object)[name] = TextFromBytes(field, length);
    (*object)[std::string(name) + "_hex"] = HexFromBytes(field, length);
}

// Stores the checksum twice, as a number and as text: "crc_data" gives the keys "crc_data" and
// "crc_data_hex".
static void PutCrc(Json *object, const char *name, uint32_t crc)
{
    char hex[HEX8_TEXT_SIZE];
    (*object)[name] = crc;
    (*object)[std::string(name) + "_hex"] = FormatHex8(crc, hex, sizeof hex);
}

// PutField sees a bare pointer, so the size of a text field must be taken here, where sizeof still
// knows the field's own type.
static Json HeaderObject(const SavHeaderFacts *header)
{
    Json object = Json::object();
    PutField(&object, "product_name", header->product_name, sizeof header->product_name);
    object["case_units"] = header->case_units;
    object["compression"] = header->compression;
    object["weight_index"] = header->weight_index;
    object["case_count"] = header->case_count;
    PutField(&object, "creation_date", header->creation_date, sizeof header->creation_date);
    PutField(&object, "creation_time", header->creation_time, sizeof header->creation_time);
    return object;
}

// analysis is read only when code is SAV_OK; for other codes the entry ends after the message, so
// a caller may pass a record that was not filled.
static Json FileObject(const std::string &path, int code, const SavAnalysis *analysis)
{
    Json object = Json::object();
    object["argument"] = TextOf(path);
    object["path"] = TextOf(DisplayPath(path.c_str()));
    object["result"] = code;
    object["message"] = SavResultMessage(code);
    if (code != SAV_OK)
        return object;
    object["file_size"] = analysis->file_size;
    object["header"] = HeaderObject(&analysis->header);
    object["dictionary_length"] = analysis->dictionary_length;
    object["data_start"] = analysis->data_start;
    object["data_length"] = analysis->data_length;
    object["tail_distance"] = analysis->tail_distance;
    PutCrc(&object, "crc_header", analysis->crc_header);
    PutCrc(&object, "crc_dictionary", analysis->crc_dictionary);
    PutCrc(&object, "crc_data", analysis->crc_data);
    object["variable_count"] = analysis->variable_count;
    return object;
}

/* The fingerprints of the file's values, so that two files can be compared by value
   from their JSON alone; none when its dictionary can't be read. */
static bool ValuesObject(const std::string &path, Json *values)
{
    ValuesSource source;
    if (OpenValuesSource(path.c_str(), &source) != SAV_OK)
        return false;
    // A source can open and still not be readable: it then adds no values, but goes through the
    // close below like a readable one.
    bool present = source.readable;
    if (present) {
        ValuesFingerprint fingerprint;
        FingerprintValues(&source, &fingerprint);
        char storage[DATA_STORAGE_NAME_SIZE];
        DataStorageName(source.layout.compression, storage, sizeof storage);
        *values = Json::object();
        (*values)["checksum"] = std::string(kValuesChecksumName);
        (*values)["storage"] = storage;
        // Without computed fingerprints the object has a problem in place of cases and variables.
        if (!fingerprint.computed) {
            (*values)["problem"] = TextOf(fingerprint.problem);
        } else {
            (*values)["cases"] = fingerprint.cases;
            PutCrc(values, "case_stream", fingerprint.case_stream);
            Json variables = Json::array();
            for (const VariableFingerprint &variable : fingerprint.variables) {
                Json entry = Json::object();
                entry["name"] = TextOf(variable.name);
                PutCrc(&entry, "checksum", variable.checksum);
                variables.push_back(entry);
            }
            (*values)["variables"] = variables;
            // damage stands beside the checksums rather than replacing them, so one file can have
            // both.
            if (fingerprint.fault.kind != DATA_FAULT_NONE)
                (*values)["damage"] = TextOf(fingerprint.fault.text);
        }
    }
    CloseValuesSource(&source);
    return present;
}

int RunJsonCommand(const std::vector<std::string> &files, const char *version)
{
    Json document = Json::object();
    document["program"] = "morvanik-cli";
    document["version"] = version;
    document["files"] = Json::array();
    int status = EXIT_ALL_ANALYSED;
    for (const std::string &path : files) {
        SavAnalysis analysis;
        int code = AnalyzeSavFile(path.c_str(), &analysis);
        Json object = FileObject(path, code, &analysis);
        Json values;
        // Tried whatever the code is, because a file refused with SAV_ERROR_MAGIC can still have
        // readable values. Without them the entry has no values key at all, not a null one.
        bool has_values = ValuesObject(path, &values);
        if (has_values)
            object["values"] = values;
        /* A .zsav keeps the window's error 4 in its report part; its values are its answer. */
        if (code != SAV_OK && !(code == SAV_ERROR_MAGIC && has_values)) {
            WriteFailure(code, path.c_str());
            status = EXIT_SOME_FAILED;
        }
        document["files"].push_back(object);
    }
    /* ASCII output: every character above U+007F is written as a \u escape. */
    std::string text = document.dump(JSON_INDENT, ' ', true);
    // dump escapes control characters, so no NUL inside the text can cut fputs short.
    fputs(text.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
    return status;
}
