#include "output/json_output.h"

#include <nlohmann/json.hpp>

#include "compare/dictionary_fingerprint.h"
#include "data/values_fingerprint.h"
#include "data/values_source.h"
#include "output/analysis_fields.h"
#include "output/console_output.h"
#include "parallel/input_analysis.h"
#include "commands/exit_status.h"
#include "output/failure_message.h"
#include "byte_text.h"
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

static void PutCrc(Json *object, const char *name, uint32_t crc)
{
    char hex[HEX8_TEXT_SIZE];
    (*object)[name] = crc;
    (*object)[std::string(name) + "_hex"] = FormatHex8(crc, hex, sizeof hex);
}

/* A path as readable text, and where that isn't its bytes (not UTF-8), the bytes too. */
static void PutPath(Json *object, const char *name, const std::string &path)
{
    (*object)[name] = TextOf(path);
    if (!IsWellFormedUtf8(path.data(), path.size()))
        (*object)[std::string(name) + "_hex"] = HexFromBytes(path.data(), path.size());
}

static Json HeaderObject(const SavHeaderFacts *header)
{
    Json object = Json::object();
    PutField(&object, "product_name", header->product_name, sizeof header->product_name);
    object["case_units"] = header->case_units;
    object["compression"] = header->compression;
    object["compression_name"] = CompressionName(header->compression);
    object["weight_index"] = header->weight_index;
    object["case_count"] = header->case_count;
    PutField(&object, "creation_date", header->creation_date, sizeof header->creation_date);
    PutField(&object, "creation_time", header->creation_time, sizeof header->creation_time);
    return object;
}

static Json FileObject(const std::string &path, int code, const SavAnalysis *analysis, const DataCheck &data)
{
    Json object = Json::object();
    PutPath(&object, "argument", path);
    PutPath(&object, "path", ShownPath(path));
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
    object["cut_short"] = data.cut_short;
    if (data.cut_short)
        object["data_warning"] = TextOf(data.missing);
    else if (!data.extra.empty())
        object["data_warning"] = TextOf(data.extra);
    return object;
}

/* The values part: the fingerprints of the file's values, so that two files can be
   compared by value from their JSON alone. */
static Json ValuesObject(const ValuesSource *source, const FileOutcome &outcome)
{
    ValuesFingerprint fingerprint;
    FingerprintOptions options;
    options.threads = outcome.threads;
    options.progress = outcome.progress;
    options.seen = outcome.seen;
    FingerprintValuesWith(source, &options, &fingerprint);
    char storage[DATA_STORAGE_NAME_SIZE];
    DataStorageName(source->layout.compression, storage, sizeof storage);
    Json values = Json::object();
    values["checksum"] = std::string(kValuesChecksumName);
    values["storage"] = storage;
    if (!fingerprint.computed) {
        values["problem"] = TextOf(fingerprint.problem);
        return values;
    }
    values["cases"] = fingerprint.cases;
    PutCrc(&values, "folded_case_stream", fingerprint.case_stream);
    Json variables = Json::array();
    for (const VariableFingerprint &variable : fingerprint.variables) {
        Json entry = Json::object();
        entry["name"] = TextOf(variable.name);
        PutCrc(&entry, "checksum", variable.checksum);
        variables.push_back(entry);
    }
    values["variables"] = variables;
    if (fingerprint.fault.kind != DATA_FAULT_NONE)
        values["damage"] = TextOf(fingerprint.fault.text);
    return values;
}

/* The dictionary part: the fingerprint of the definitions, so that two files can be
   compared by definition from their JSON alone. */
static Json DictionaryObject(const SavDictionary *dictionary)
{
    Json object = Json::object();
    uint32_t definitions = 0;
    FingerprintDefinitions(dictionary, &definitions);
    object["checksum"] = std::string(kDefinitionsChecksumName);
    PutCrc(&object, "folded_definitions", definitions);
    return object;
}

/* The content parts of each file, made by the job that analysed it; none when its
   dictionary can't be read whole. */
struct FileContent {
    bool present = false;
    Json dictionary;
    Json values;
};

/* From the bytes the analysis read when it read the file whole, or the mapping it reads,
   otherwise from the file. */
static void TakeContent(const FileOutcome &outcome, FileContent *content)
{
    ValuesSource source;
    if (outcome.bytes != NULL)
        OpenValuesBytes(outcome.bytes->data(), outcome.bytes->size(), &source);
    else if (outcome.mapping != NULL)
        OpenValuesMapping(outcome.mapping, &source);
    else if (OpenValuesSource(outcome.path->c_str(), &source, outcome.progress != NULL) != SAV_OK)
        return;
    content->present = source.readable;
    if (content->present) {
        content->dictionary = DictionaryObject(&source.dictionary);
        content->values = ValuesObject(&source, outcome);
    }
    CloseValuesSource(&source);
}

struct JsonRun {
    Json *files;
    std::vector<FileContent> *content;
    int status;
};

static bool DeliverObject(const FileOutcome *outcome, void *context)
{
    JsonRun *run = (JsonRun *)context;
    const std::string &path = *outcome->path;
    Json object = FileObject(path, outcome->code, &outcome->analysis, outcome->data);
    const FileContent &content = (*run->content)[outcome->index];
    if (content.present) {
        object["dictionary"] = content.dictionary;
        object["values"] = content.values;
    }
    if (outcome->code != SAV_OK) {
        WriteFailure(outcome->code, path.c_str());
        run->status = EXIT_SOME_FAILED;
    }
    if (outcome->code == SAV_OK && WriteDataWarnings(path.c_str(), outcome->data))
        run->status = EXIT_SOME_FAILED;
    run->files->push_back(object);
    return true;
}

int RunJsonCommand(const std::vector<std::string> &files, const AnalysisSettings &settings, const char *version)
{
    Json document = Json::object();
    document["program"] = "morvanik-cli";
    document["version"] = version;
    document["result"] = EXIT_ALL_ANALYSED;   /* the exit status, set once it is known */
    document["files"] = Json::array();
    std::vector<FileContent> content(files.size());
    AnalysisSettings with_content = settings;
    with_content.check_data = true;
    with_content.readings = 2;
    /* The content needs nothing of the analysis: a large file's is taken while it runs. */
    with_content.beside = [&content](const FileOutcome &outcome) {
        /* Standard input has been read once, for the analysis. */
        if (!IsStandardInput(*outcome.path))
            TakeContent(outcome, &content[outcome.index]);
    };
    JsonRun run = {&document["files"], &content, EXIT_ALL_ANALYSED};
    AnalyseFiles(files, with_content, DeliverObject, &run);
    document["result"] = run.status;
    /* ASCII output: every character above U+007F is written as a \u escape. */
    WriteLfText(document.dump(JSON_INDENT, ' ', true) + "\n");
    return run.status;
}
