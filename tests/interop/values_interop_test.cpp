// The cases of PSPP's files read by value: the three layouts compare equal, one changed
// value is named with both values, PSPP and ReadStat agree, and every value the decoder
// reads is the value PSPP itself reads (pspp-convert).
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "big_endian_fixture.h"
#include "cli_process.h"
#include "data/case_batch.h"
#include "data/value_text.h"
#include "data/values_source.h"
#include "sav/sav_analysis.h"

namespace {

const std::string kDir = MORVANIK_VALUES_DIR "/";
const std::string kPairsDir = MORVANIK_DICTIONARY_PAIRS_DIR "/";

/* Far more than morvanik-cli takes over two of these files. */
const int kToolSeconds = 60;

ProcessRun RunCompare(const std::string &a, const std::string &b)
{
    return RunMorvanikCli({"--content", "--compare", a, b}, kToolSeconds);
}

/* The lines below the region lines and the dictionary verdict: from "cases" on. */
std::string ValuesPart(const std::string &out)
{
    size_t at = out.find("\ncases ");
    return at == std::string::npos ? "(none)\n" + out : out.substr(at + 1);
}

TEST(ValuesInterop, TheThreeLayoutsHoldEqualValues)
{
    struct Row {
        const char *a, *b, *storage;
    } rows[] = {
        {"values_uncompressed.sav", "values_compressed.sav", "uncompressed / bytecode-compressed"},
        {"values_uncompressed.sav", "values_zcompressed.zsav", "uncompressed / zlib-compressed"},
        {"values_zcompressed.zsav", "values_compressed.sav", "zlib-compressed / bytecode-compressed"},
    };
    for (const Row &row : rows) {
        ProcessRun run = RunCompare(kDir + row.a, kDir + row.b);
        EXPECT_EQ(run.status, 0) << row.a << " / " << row.b << "\n" << run.out;
        EXPECT_EQ(ValuesPart(run.out), "cases       7000\nvalues equal; stored " + std::string(row.storage) + "\n")
            << row.a << " / " << row.b;
    }
}

std::string ReadFileBytes(const std::string &path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string FirstLine(const std::string &text)
{
    return text.substr(0, text.find('\n'));
}

/* A delivery whose file is replaced, under the same name, by PSPP's save of the same
   cases in another layout: by bytes it changed, by content it is the same. */
TEST(ValuesInterop, AFileReplacedByItsZlibSaveIsTheSameContent)
{
    const struct {
        const char *recorded, *now, *parts;
    } rows[] = {
        {"values_compressed.sav", "values_zcompressed.zsav", "header, data"},
        {"values_zcompressed.zsav", "values_uncompressed.sav", "header, data"},
    };
    for (const auto &row : rows) {
        std::string pair = std::string(row.recorded) + " / " + row.now;
        std::string root = MakeFreshDirectory("replaced");
        WriteFileBytes(root + "/survey.sav", ReadFileBytes(kDir + row.recorded));
        ProcessRun made = RunMorvanikCli({"--manifest", "m.csv", "--content", "survey.sav"}, kToolSeconds, root);
        ASSERT_EQ(made.status, 0) << row.recorded << ": " << made.err;
        ProcessRun same = RunMorvanikCli({"--check", "m.csv", "--content"}, kToolSeconds, root);
        EXPECT_EQ(same.status, 0) << row.recorded;
        EXPECT_EQ(FirstLine(same.out), "survey.sav: OK") << row.recorded;

        WriteFileBytes(root + "/survey.sav", ReadFileBytes(kDir + row.now));
        ProcessRun bytes = RunMorvanikCli({"--check", "m.csv"}, kToolSeconds, root);
        EXPECT_EQ(bytes.status, 1) << pair;
        EXPECT_EQ(FirstLine(bytes.out), "survey.sav: changed: " + std::string(row.parts)) << pair;
        ProcessRun content = RunMorvanikCli({"--check", "m.csv", "--content"}, kToolSeconds, root);
        EXPECT_EQ(content.status, 0) << pair << ": " << content.err;
        EXPECT_EQ(FirstLine(content.out), "survey.sav: changed: " + std::string(row.parts) +
                                              "; same variables and values, stored differently") << pair;
    }
}

/* The CSV that pspp-convert writes: a header line, then one line per case; none of
   these files' texts holds a comma or a quote, so a split at commas is exact. */
std::vector<std::vector<std::string>> ReadCsv(const std::string &path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, ','))
            fields.push_back(field);
        if (!line.empty() && line.back() == ',')
            fields.push_back("");
        rows.push_back(fields);
    }
    return rows;
}

TEST(ValuesInterop, OneChangedValueIsNamedWithBothValues)
{
    /* The values in their print formats: ratio F20.15, code A10, small F8.2. */
    const char *const compared = "variables   8 compared, 7 equal, 1 unequal\n";
    struct Row {
        const char *file;
        std::string line;
    } rows[] = {
        {"values_changed_number.sav", "  ratio       1 case, largest difference 97.82142857142857 in case 17\n" +
                                          std::string(compared) +
                                          "case 17, ratio: 2.428571428571428 / 100.250000000000000\n"},
        {"values_changed_string.sav",
         "  code        1 case\n" + std::string(compared) + "case 23, code: \"c00023\" / \"changed\"\n"},
        {"values_changed_sysmis.sav",
         "  small       1 case\n" + std::string(compared) + "case 31, small: 21.00 / system-missing\n"},
    };
    for (const Row &row : rows) {
        ProcessRun run = RunCompare(kDir + "values_compressed.sav", kDir + row.file);
        EXPECT_EQ(run.status, 1) << row.file << "\n" << run.out;
        EXPECT_EQ(ValuesPart(run.out),
                  "cases       7000\nvalues differ in 1 of 7000 cases; stored bytecode-compressed\n" + row.line)
            << row.file;
    }
}

TEST(ValuesInterop, PsppAndReadStatHoldEqualValues)
{
    struct Row {
        std::string a, b;
        const char *values;
    } rows[] = {
        {kPairsDir + "pspp_from_csv.sav", kPairsDir + "readstat_from_csv.sav",
         "cases       5\nvalues equal; stored bytecode-compressed\n"},
        {kDir + "values_uncompressed.sav", kDir + "readstat_values.sav",
         "cases       7000\nvalues equal; stored uncompressed / bytecode-compressed\n"},
        {kDir + "values_compressed.sav", kDir + "readstat_values.zsav",
         "cases       7000\nvalues equal; stored bytecode-compressed / zlib-compressed\n"},
    };
    for (const Row &row : rows) {
        ProcessRun run = RunCompare(row.a, row.b);
        EXPECT_EQ(ValuesPart(run.out), row.values) << row.a << " / " << row.b << "\n" << run.out;
    }
}

/* pspp-convert writes a number with all its digits and system-missing as a blank. */
void ExpectSameValue(const std::string &where, const std::string &csv, const CaseRows *rows, int64_t i,
                     const DictionaryVariable &variable, int encoding)
{
    if (variable.type == VARIABLE_STRING) {
        std::string scratch;
        size_t length = 0;
        const unsigned char *bytes = CaseString(rows, i, &variable, &scratch, &length);
        std::string expected = csv;
        while (!expected.empty() && expected.back() == ' ')
            expected.pop_back();
        EXPECT_EQ(StringAsUtf8(bytes, length, encoding), expected) << where;
        return;
    }
    double value = CaseNumber(rows, i, &variable);
    if (csv == " " || csv.empty()) {
        EXPECT_TRUE(IsSystemMissing(value)) << where << ": " << value;
        return;
    }
    EXPECT_EQ(value, strtod(csv.c_str(), NULL)) << where << ": CSV " << csv;
}

/* Every value the decoder reads from the file at path, against PSPP's CSV of it. */
void ExpectThePsppValues(const std::string &path, const std::string &csv_path)
{
    std::vector<std::vector<std::string>> csv = ReadCsv(csv_path);
    ValuesSource source;
    ASSERT_EQ(OpenValuesSource(path.c_str(), &source), 0) << path;
    ASSERT_TRUE(source.readable) << path << ": " << source.problem;
    const std::vector<DictionaryVariable> &variables = source.dictionary.variables;
    ASSERT_EQ(csv.at(0).size(), variables.size()) << path;
    CaseBatch batch;
    ASSERT_TRUE(OpenCaseBatch(&source, &batch)) << path << ": " << batch.fault.text;
    int64_t cases = 0;
    size_t mismatches = 0;
    while (NextCaseBatch(&batch) > 0 && mismatches == 0) {
        CaseRows rows = BatchRows(&batch);
        for (int64_t i = 0; i < batch.count; i++, cases++) {
            const std::vector<std::string> &row = csv.at((size_t)cases + 1);
            ASSERT_EQ(row.size(), variables.size()) << path << " case " << cases + 1;
            for (size_t v = 0; v < variables.size(); v++) {
                std::string where = path + " case " + std::to_string(cases + 1) + " " + variables[v].name;
                ExpectSameValue(where, row[v], &rows, i, variables[v], source.encoding);
            }
        }
        mismatches = (size_t)::testing::Test::HasFailure();
    }
    EXPECT_TRUE(batch.finished) << path << ": " << batch.fault.text;
    EXPECT_EQ(cases + 1, (int64_t)csv.size()) << path;
    CloseCaseBatch(&batch);
    CloseValuesSource(&source);
}

TEST(ValuesInterop, EveryValueIsTheValuePsppReads)
{
    for (const char *file : {"values_uncompressed.sav", "values_compressed.sav", "values_zcompressed.zsav"})
        ExpectThePsppValues(kDir + file, kDir + file + ".csv");
    /* Strings of 256, 1000 and 32767 bytes, in both layouts. */
    const std::string interop = MORVANIK_INTEROP_DIR "/";
    for (const char *file : {"pspp_long_strings.sav", "pspp_long_strings.zsav"})
        ExpectThePsppValues(interop + file, interop + file + ".csv");
}

/* PSPP's files with every word and number swapped, as SPSS on SunOS writes them: PSPP
   reads them to the same values, and so does the tool, to the same report facts and the
   same content as their little-endian twins. */
TEST(ValuesInterop, ByteSwappedFilesReadAsTheirTwins)
{
    for (const char *name : {"values_uncompressed.sav", "values_compressed.sav"}) {
        std::string little = kDir + name;
        std::string original = ReadFileBytes(little);
        Bytes swapped = SwappedToBigEndian(Bytes(original.begin(), original.end()));
        ASSERT_EQ(swapped.size(), original.size()) << name;
        std::string big = MakeFreshDirectory("swapped") + "/" + name;
        WriteFileBytes(big, std::string(swapped.begin(), swapped.end()));

        ProcessRun pspp = RunProcess({"/usr/bin/pspp-convert", big, big + ".csv"}, kToolSeconds);
        ASSERT_EQ(pspp.status, 0) << name << ": " << pspp.err;
        EXPECT_EQ(ReadFileBytes(big + ".csv"), ReadFileBytes(little + ".csv")) << name << ": PSPP's reading";
        ExpectThePsppValues(big, big + ".csv");

        SavAnalysis a, b;
        ASSERT_EQ(AnalyzePathMapped(little, &a), SAV_OK) << name;
        ASSERT_EQ(AnalyzePathMapped(big, &b), SAV_OK) << name;
        EXPECT_TRUE(b.header.big_endian) << name;
        EXPECT_EQ(b.header.case_units, a.header.case_units) << name;
        EXPECT_EQ(b.header.case_count, a.header.case_count) << name;
        EXPECT_EQ(b.header.compression, a.header.compression) << name;
        EXPECT_EQ(b.header.weight_index, a.header.weight_index) << name;
        EXPECT_EQ(b.variable_count, a.variable_count) << name;
        EXPECT_EQ(b.data_start, a.data_start) << name;
        EXPECT_EQ(b.data_length, a.data_length) << name;
        EXPECT_EQ(b.tail_distance, a.tail_distance) << name;

        /* Beside the file it was swapped from, and beside PSPP's little-endian re-save of it. */
        std::string resaved = big + ".resaved.sav";
        ASSERT_EQ(RunProcess({"/usr/bin/pspp-convert", big, resaved}, kToolSeconds).status, 0) << name;
        for (const std::string &twin : {little, resaved}) {
            ProcessRun compare = RunCompare(twin, big);
            EXPECT_EQ(compare.status, 0) << twin << "\n" << compare.out << compare.err;
            EXPECT_NE(compare.out.find("\nvalues equal; stored "), std::string::npos) << twin << "\n" << compare.out;
        }
        ProcessRun records = RunMorvanikCli({"--records", big}, kToolSeconds);
        EXPECT_EQ(records.status, 0) << name << ": " << records.err;
        ProcessRun twin = RunMorvanikCli({"--records", little}, kToolSeconds);
        /* Line by line the same, but for the path and the records' CRCs, which are of the bytes. */
        std::istringstream x(records.out), y(twin.out);
        std::string lx, ly;
        size_t lines = 0;
        for (; std::getline(x, lx) && std::getline(y, ly); lines++) {
            if (lx == ly || lines == 0)
                continue;
            EXPECT_EQ(lx.substr(0, 20), ly.substr(0, 20)) << name;
            EXPECT_EQ(lx.substr(28), ly.substr(28)) << name;
        }
        EXPECT_EQ(std::count(records.out.begin(), records.out.end(), '\n'),
                  std::count(twin.out.begin(), twin.out.end(), '\n')) << name;

        /* Delivered little-endian, replaced by its big-endian twin: the same content. */
        std::string root = MakeFreshDirectory("delivered");
        WriteFileBytes(root + "/survey.sav", original);
        ASSERT_EQ(RunMorvanikCli({"--manifest", "m.csv", "--content", "survey.sav"}, kToolSeconds, root).status, 0);
        WriteFileBytes(root + "/survey.sav", std::string(swapped.begin(), swapped.end()));
        ProcessRun check = RunMorvanikCli({"--check", "m.csv", "--content"}, kToolSeconds, root);
        EXPECT_EQ(check.status, 0) << name << ": " << check.err;
        EXPECT_EQ(FirstLine(check.out), "survey.sav: changed: header, dictionary, data; same variables and values, "
                                        "stored differently") << name;
    }
}

}  // namespace
