// The record reader and the dictionary compare on files PSPP and ReadStat write: pairs
// that differ in one thing, the same CSV from both writers, the variables as PSPP lists
// them.
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_process.h"
#include "compare/dictionary_fingerprint.h"
#include "compare/dictionary_verdict.h"
#include "compare/property_text.h"
#include "dictionary/record_reader.h"
#include "dictionary/text_encoding.h"
#include "interop_files.h"
#include "sav_fixture.h"

namespace {

/* Far more than pspp takes to list one file's dictionary. */
const int kPsppSeconds = 120;

std::string PairPath(const std::string &name)
{
    return std::string(MORVANIK_DICTIONARY_PAIRS_DIR) + "/" + name;
}

std::string Joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

/* The verdict of a against b, both read from disk. */
DictionaryVerdict Verdict(const std::string &a, const std::string &b)
{
    SavDictionary first, second;
    EXPECT_EQ(ReadDictionaryFile(a.c_str(), &first), 0) << a;
    EXPECT_EQ(ReadDictionaryFile(b.c_str(), &second), 0) << b;
    DictionaryVerdict verdict;
    CompareDictionaries(&first, &second, &verdict);
    return verdict;
}

TEST(DictionaryPairs, EachPairNamesItsOneChangeAndNothingElse)
{
    struct Row {
        const char *file;
        const char *difference;
    } rows[] = {
        {"variable_added.sav", "variable added: extra (position 5, numeric)"},
        {"label_changed.sav", "score: label \"Test score\" / \"Test score in points\""},
        {"value_label_added.sav", "score: value label 3: none / \"three\""},
        {"missing_changed.sav", "score: missing values -1, 999 / -1, 998"},
        {"very_long_widened.sav", "note: type string 300 / string 400"},
        {"document_added.sav", "file: documents 2 lines / 4 lines"},
    };
    for (const Row &row : rows) {
        DictionaryVerdict verdict = Verdict(PairPath("survey.sav"), PairPath(row.file));
        EXPECT_TRUE(verdict.readable) << row.file;
        EXPECT_EQ(Joined(verdict.differences), std::string(row.difference) + "\n") << row.file;
        EXPECT_FALSE(verdict.writer_differs) << row.file;
    }
}

/* Where the writers really encode a property differently, the compare names it:
   ReadStat gives every string a display width of 8 and a measure of "unknown", and
   writes the text "(null)" as the label of a file that has none. */
TEST(DictionaryPairs, PsppAndReadStatDifferInTheWriterAndWhatEachReallyWrites)
{
    DictionaryVerdict verdict = Verdict(PairPath("pspp_from_csv.sav"), PairPath("readstat_from_csv.sav"));
    EXPECT_TRUE(verdict.readable);
    EXPECT_TRUE(verdict.writer_differs);
    EXPECT_EQ(Joined(verdict.differences),
              "city: display width 16 / 8\n"
              "remark: display width 32 / 8\n"
              "file: label \"\" / \"(null)\"\n");
}

uint32_t FileFingerprint(const std::string &path)
{
    SavDictionary dictionary;
    EXPECT_EQ(ReadDictionaryFile(path.c_str(), &dictionary), 0) << path;
    uint32_t checksum = 0;
    EXPECT_TRUE(FingerprintDefinitions(&dictionary, &checksum)) << path;
    return checksum;
}

/* The survey with other creation date and time bytes in its header, as a later save has. */
std::string ResavedLater()
{
    std::ifstream in(PairPath("survey.sav").c_str(), std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t kCreationDate = 92;
    const char kLater[] = "01 Jan 2723:59:59";
    if (bytes.size() > kCreationDate + sizeof kLater)
        std::copy(kLater, kLater + sizeof kLater - 1, bytes.begin() + kCreationDate);
    return WriteTempFile("survey_later.sav", bytes);
}

/* Each pair's fingerprints are equal exactly where the compare finds the definitions
   equal: one thing changed gives another fingerprint; another writer, another layout of
   the data, another creation time give the same. */
TEST(DictionaryPairs, FingerprintsAreEqualExactlyWhereTheDefinitionsAre)
{
    const std::string files = MORVANIK_INTEROP_DIR;
    const struct {
        std::string a, b;
        bool same;
    } rows[] = {
        {PairPath("survey.sav"), PairPath("variable_added.sav"), false},
        {PairPath("survey.sav"), PairPath("label_changed.sav"), false},
        {PairPath("survey.sav"), PairPath("value_label_added.sav"), false},
        {PairPath("survey.sav"), PairPath("missing_changed.sav"), false},
        {PairPath("survey.sav"), PairPath("very_long_widened.sav"), false},
        {PairPath("survey.sav"), PairPath("document_added.sav"), false},
        {PairPath("survey.sav"), PairPath("encoding_changed.sav"), true},
        {PairPath("pspp_from_csv.sav"), PairPath("readstat_from_csv.sav"), false},
        {PairPath("readstat_from_csv.sav"), PairPath("pspp_resave_of_readstat.sav"), true},
        {PairPath("readstat_from_csv.sav"), PairPath("pspp_resave_of_readstat.zsav"), true},
        {PairPath("survey.sav"), PairPath("survey_uncompressed.sav"), true},
        {PairPath("survey.sav"), ResavedLater(), true},
        {files + "/readstat_lib_compressed_weighted.sav", files + "/readstat_lib_uncompressed_weighted.sav", true},
    };
    for (const auto &row : rows) {
        DictionaryVerdict verdict = Verdict(row.a, row.b);
        ASSERT_EQ(verdict.content_equal, row.same) << row.a << " / " << row.b << ": " << Joined(verdict.differences);
        uint32_t a = FileFingerprint(row.a), b = FileFingerprint(row.b);
        EXPECT_EQ(a == b, row.same) << row.a << " / " << row.b << ": " << Hex(a) << " / " << Hex(b);
    }
}

/* One row of a CSV table, fields unquoted. */
std::vector<std::string> CsvFields(const std::string &line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            i++;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.push_back("");
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

/* One row of PSPP's table, by column name; a column PSPP leaves out (it does so for
   labels and missing values when no variable has them) reads as empty. */
typedef std::map<std::string, std::string> ListedVariable;

/* PSPP's own listing of a file's variables: DISPLAY DICTIONARY as CSV, the rows of
   its "Variables" table. */
std::vector<ListedVariable> PsppVariables(const std::string &path)
{
    std::string syntax = testing::TempDir() + "display_dictionary.sps";
    std::ofstream(syntax.c_str()) << "GET FILE='" << path << "'.\nDISPLAY DICTIONARY.\n";
    std::vector<ListedVariable> rows;
    std::string output =
        RunProcess({"/usr/bin/env", "LC_ALL=C.UTF-8", "pspp", "-O", "format=csv", syntax}, kPsppSeconds).out;
    size_t table = output.find("Table: Variables\n");
    if (table == std::string::npos)
        return rows;
    size_t names_at = output.find('\n', table) + 1;
    size_t at = output.find('\n', names_at) + 1;
    std::vector<std::string> names = CsvFields(output.substr(names_at, at - 1 - names_at));
    while (at < output.size() && output[at] != '\n') {
        size_t end = output.find('\n', at);
        std::vector<std::string> fields = CsvFields(output.substr(at, end - at));
        ListedVariable row;
        for (size_t i = 0; i < names.size() && i < fields.size(); i++)
            row[names[i]] = fields[i];
        rows.push_back(row);
        at = end + 1;
    }
    return rows;
}

/* Missing values as DISPLAY DICTIONARY writes them: "LOWEST THRU 0", "-1; 999", and a
   string padded to the 8 bytes of a missing value, or to a narrower variable's width. */
std::string PsppMissingText(const DictionaryVariable &variable)
{
    if (variable.missing.code == 0)
        return "";
    std::string text;
    if (variable.missing.has_range) {
        std::string low = variable.missing.range_low < -1e300 ? "LOWEST" : NumberText(variable.missing.range_low);
        std::string high = variable.missing.range_high > 1e300 ? "HIGHEST" : NumberText(variable.missing.range_high);
        text = low + " THRU " + high;
    }
    for (double value : variable.missing.values)
        text += (text.empty() ? "" : "; ") + NumberText(value);
    for (const std::string &value : variable.missing.texts) {
        size_t shown = variable.width < 8 ? (size_t)variable.width : 8;
        std::string padded = value + std::string(value.size() < shown ? shown - value.size() : 0, ' ');
        text += (text.empty() ? "" : "; ") + ("\"" + padded + "\"");
    }
    return text;
}

/* DISPLAY DICTIONARY's words for the display parameters. */
const char *const kMeasureWords[] = {"", "Nominal", "Ordinal", "Scale"};
const char *const kAlignmentWords[] = {"Left", "Right", "Center"};

std::vector<std::string> AllInteropPaths()
{
    std::vector<std::string> paths;
    for (size_t i = 0; i < kInteropFileCount; i++)
        paths.push_back(InteropPath(kInteropFiles[i].name));
    const char *pairs[] = {"survey.sav", "variable_added.sav", "very_long_widened.sav", "encoding_changed.sav",
                           "pspp_from_csv.sav", "readstat_from_csv.sav"};
    for (const char *pair : pairs)
        paths.push_back(PairPath(pair));
    return paths;
}

TEST(DictionaryInterop, VariablesAgreeWithPsppsDisplayDictionary)
{
    for (const std::string &path : AllInteropPaths()) {
        SavDictionary dictionary;
        ASSERT_EQ(ReadDictionaryFile(path.c_str(), &dictionary), 0) << path;
        ASSERT_EQ(dictionary.stop, DICTIONARY_COMPLETE) << path << ": " << dictionary.stop_reason;
        std::vector<ListedVariable> listed = PsppVariables(path);
        ASSERT_EQ(listed.size(), dictionary.variables.size()) << path;
        for (size_t i = 0; i < listed.size(); i++) {
            ListedVariable &row = listed[i];
            const DictionaryVariable &variable = dictionary.variables[i];
            std::string where = path + " " + row["Name"];
            EXPECT_EQ(variable.name, row["Name"]) << where;
            EXPECT_EQ(std::to_string(variable.position + 1), row["Position"]) << where;
            EXPECT_EQ(DecodeText(VariableLabel(&dictionary, &variable), FileEncoding(&dictionary.facts)), row["Label"]) << where;
            EXPECT_EQ(PsppMissingText(variable), row["Missing Values"]) << where;
            /* PSPP shows a string's format as A and its width, whatever the records say
               (a very long string's carry its segments' A255, ReadStat's the width of the
               source it converted): the width is what the reader must agree on. */
            if (variable.type == VARIABLE_STRING) {
                EXPECT_EQ("A" + std::to_string(variable.width), row["Print Format"]) << where;
            } else {
                EXPECT_EQ(FormatText(variable.print_format), row["Print Format"]) << where;
                EXPECT_EQ(FormatText(variable.write_format), row["Write Format"]) << where;
            }
            ASSERT_TRUE(variable.display.present) << where;
            EXPECT_EQ(std::to_string(variable.display.width), row["Width"]) << where;
            EXPECT_EQ(kAlignmentWords[variable.display.alignment], row["Alignment"]) << where;
            /* An unknown measure PSPP replaces by a guess of its own. */
            if (variable.display.measure > 0) {
                EXPECT_EQ(kMeasureWords[variable.display.measure], row["Measurement Level"]) << where;
            }
        }
    }
}

}  // namespace

namespace {

/* The German survey's saves: in another encoding and in other capitals they hold the
   same variables, definitions and values, so the compare says so, the exit status of
   --content is 0 and the JSON fingerprints agree; in ISO-8859-1 the euro sign of a
   label is lost as "???", which is a difference. */
TEST(EncodingPairs, TheSameSurveyInAnotherEncodingOrOtherCapitalsIsTheSame)
{
    const struct {
        const char *file;
        const char *definitions;   /* the verdict's lines below the regions */
        const char *values;
        int content_status;
    } rows[] = {
        {"names_1252.sav", "definitions equal: the records state the same variables and facts in other words\n",
         "values equal; stored bytecode-compressed; encoded UTF-8 / windows-1252\n", 0},
        {"names_capitals.sav", "definitions equal: the records state the same variables and facts in other words\n",
         "values equal; stored bytecode-compressed\n", 0},
        {"names_latin1.sav",
         "definitions differ: 1 difference\n  stra\xC3\x9F" "e: label \"Stra\xC3\x9F" "e in \xE2\x82\xAC\" / "
         "\"Stra\xC3\x9F" "e in ???\"\n",
         "values equal; stored bytecode-compressed; encoded UTF-8 / ISO-8859-1\n", 1},
    };
    const std::string a = PairPath("names_utf8.sav");
    for (const auto &row : rows) {
        ProcessRun run = RunMorvanikCli({"--compare", "--content", a, PairPath(row.file)}, kPsppSeconds);
        EXPECT_EQ(run.status, row.content_status) << row.file << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(row.definitions), std::string::npos) << row.file << "\n" << run.out;
        EXPECT_NE(run.out.find(row.values), std::string::npos) << row.file << "\n" << run.out;
        ProcessRun json = RunMorvanikCli({"--json", a, PairPath(row.file)}, kPsppSeconds);
        ASSERT_EQ(json.status, 0) << json.err;
        nlohmann::json files = nlohmann::json::parse(json.out)["files"];
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0]["values"]["folded_case_stream_hex"], files[1]["values"]["folded_case_stream_hex"]) << row.file;
        EXPECT_EQ(files[0]["dictionary"]["folded_definitions_hex"] == files[1]["dictionary"]["folded_definitions_hex"],
                  row.content_status == 0)
            << row.file;
    }
}

void CopyFile(const std::string &from, const std::string &to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream(to, std::ios::binary) << in.rdbuf();
}

/* A delivery recorded in windows-1252 and replaced by its save in UTF-8 holds the same
   content, as --check --content judges it from the manifest's fingerprints. */
TEST(EncodingPairs, ACheckOfTheContentTakesTheEncodingForStorage)
{
    std::string directory = MakeFreshDirectory("recorded");
    CopyFile(PairPath("names_1252.sav"), directory + "/survey.sav");
    ProcessRun made = RunMorvanikCli({"--manifest", directory + "/manifest.csv", "--content", directory + "/survey.sav"},
                                     kPsppSeconds);
    ASSERT_EQ(made.status, 0) << made.err;
    CopyFile(PairPath("names_utf8.sav"), directory + "/survey.sav");
    ProcessRun check = RunMorvanikCli({"--check", directory + "/manifest.csv", "--content"}, kPsppSeconds);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("survey.sav: changed: "), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("; same variables and values, stored differently"), std::string::npos) << check.out;
}

void PutWordAt(std::string *bytes, uint64_t offset, int32_t value)
{
    for (int i = 0; i < 4; i++)
        (*bytes)[(size_t)offset + (size_t)i] = (char)((uint32_t)value >> (8 * i));
}

/* What SPSS 12 on Windows wrote: windows-1252 bytes under the character code 2, and no
   record 7.20. PSPP reads it in the locale's encoding unless told, so it is told here;
   its names then agree with the ones this program decodes. */
TEST(EncodingPairs, CharacterCode2IsReadAsWindows1252AsPsppReadsItWhenTold)
{
    std::ifstream in(PairPath("names_1252.sav"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SavDictionary dictionary;
    ReadDictionaryBytes((const unsigned char *)bytes.data(), bytes.size(), &dictionary);
    const int kCharacterCodeAt = 16 + 7 * 4, kUnusedSubtype = 99;
    for (const SavRecord &record : dictionary.records) {
        if (record.type == RECORD_EXTENSION && record.subtype == EXTENSION_MACHINE_INTEGER)
            PutWordAt(&bytes, record.offset + kCharacterCodeAt, 2);
        if (record.type == RECORD_EXTENSION && record.subtype == EXTENSION_ENCODING)
            PutWordAt(&bytes, record.offset + 4, kUnusedSubtype);
    }
    std::string directory = MakeFreshDirectory("code2");
    std::string path = directory + "/code2.sav";
    std::ofstream(path, std::ios::binary) << bytes;
    ProcessRun convert =
        RunProcess({"/usr/bin/env", "LC_ALL=C.UTF-8", "pspp-convert", "-e", "windows-1252", path, directory + "/code2.csv"},
                   kPsppSeconds);
    ASSERT_EQ(convert.status, 0) << convert.err;
    std::ifstream csv(directory + "/code2.csv");
    std::string header;
    std::getline(csv, header);
    EXPECT_EQ(header, "\xC3\xBC" "berhaupt,stra\xC3\x9F" "e,gr\xC3\xB6\xC3\x9F" "e");

    ReadDictionaryBytes((const unsigned char *)bytes.data(), bytes.size(), &dictionary);
    ASSERT_EQ(FileEncoding(&dictionary.facts), 1252);
    std::string names;
    for (const DictionaryVariable &variable : dictionary.variables)
        names += (names.empty() ? "" : ",") + DecodeText(variable.name, FileEncoding(&dictionary.facts));
    EXPECT_EQ(names, header);
    ProcessRun compare = RunMorvanikCli({"--compare", "--content", PairPath("names_utf8.sav"), path}, kPsppSeconds);
    EXPECT_EQ(compare.status, 0) << compare.out << compare.err;
}

}  // namespace
