/* Files written by PSPP and ReadStat at test time (write_files.sh), held against what
   the writers say about them and against zlib's CRC-32 over byte ranges that the test
   finds by reading the dictionary and the data itself. */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "cli_process.h"
#include "data_stream.h"
#include "dictionary_records.h"
#include "interop_files.h"
#include "report/report.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"
#include "writer_statements.h"

enum {
    HEADER_REGION = 176,
    VALUE_SIZE = 8,
    TERMINATION_WORD = 999,
    END_OF_DATA_CODE = 252,
    SECONDS_PER_MINUTE = 60,
    EXTENSION = 7,
    UNCOMPRESSED = 0,
    BYTECODE_COMPRESSED = 1
};

/* Far more than morvanik-cli takes over one of these files. It runs with --crlf, which
   prints the window's bytes whatever the system's line end. */
static const int kToolSeconds = 60;

// Goes in front of the product that SplitCreated gives, to make up the text of the header's
// product field.
static const char kProductPrefix[] = "@(#) SPSS DATA FILE ";
// The blank at the end lets the version follow directly.
static const char kPsppProduct[] = "GNU pspp ";
static const char kReadStatProduct[] = "ReadStat";

/* The oracle. An empty region is FFFFFFFF by the program's own convention, where zlib
   gives 0. */
static uint32_t ZlibCrc(const std::vector<unsigned char> &file, uint64_t offset, uint64_t length)
{
    // This happens with an uncompressed file of zero cases, where the data start is also the end
    // of the file.
    if (length == 0)
        return 0xFFFFFFFFu;
    // A call with no buffer returns zlib's starting value, which the real call then continues
    // from.
    uLong crc = crc32(0L, Z_NULL, 0);
    return (uint32_t)crc32(crc, file.data() + offset, (uInt)length);
}

// Reads a little-endian word without a bounds check; the caller has to make sure that four bytes
// are there.
static int32_t ReadWordAt(const std::vector<unsigned char> &file, uint64_t offset)
{
    unsigned char b[4];
    memcpy(b, file.data() + offset, sizeof b);
    return (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
}

// The rows give weight names in lower case, while the dictionary's short names are compared in
// upper case. The cast to unsigned char is needed because toupper is undefined for negative values
// other than EOF.
static std::string Upper(std::string text)
{
    for (char &c : text)
        c = (char)toupper((unsigned char)c);
    return text;
}

// A field may fill its whole array with no closing zero, so the search is limited to size and the
// full width is taken when no zero turns up.
static std::string FieldText(const char *field, size_t size)
{
    const char *zero = (const char *)memchr(field, 0, size);
    return std::string(field, zero != NULL ? (size_t)(zero - field) : size);
}

/* "1.6.2" from the first line of versions.txt, "pspp (GNU PSPP) 1.6.2". */
static std::string PsppVersion()
{
    std::ifstream in(InteropPath("versions.txt").c_str());
    std::string line;
    std::getline(in, line);
    size_t blank = line.find_last_of(' ');
    return blank == std::string::npos ? line : line.substr(blank + 1);
}

/* The regions and facts that the analysis should report, found without its scan. */
struct ExpectedRegions {
    uint64_t termination;         /* the 999, 0 pattern that the scan must stop at */
    uint64_t data_start;
    // Counted from data_start, so it also takes in the rest of the dictionary when the scan stops
    // at an early pattern.
    uint64_t data_length;
    // Bytes between the end of the data, as the analysis sees it, and the end of the file.
    int32_t tail_distance;
};

// Runs each test once per row of kInteropFiles. SetUp loads the file in separate ways: the raw
// bytes, the analysis under test, the test's own reading of the dictionary, and the listings by
// PSPP and ReadStat. The tests then hold the analysis against the other sources, so a new
// expectation should come from those and not from analysis_.
class InteropFileTest : public ::testing::TestWithParam<InteropFile> {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on all the
    // members being filled.
    void SetUp() override
    {
        const InteropFile &row = GetParam();
        path_ = InteropPath(row.name);
        ASSERT_TRUE(ReadWholeFile(path_, &file_)) << "not written: " << path_;
        ASSERT_EQ(SAV_OK, AnalyzePathMapped(path_.c_str(), &analysis_)) << path_;
        std::string error;
        ASSERT_TRUE(ReadDictionary(file_, &dictionary_, &error)) << error;
        // The listings lie beside the file under its full name plus a suffix, and differ in what
        // separates a key from its value: a comma for PSPP, a colon and a blank for ReadStat.
        ASSERT_TRUE(ReadStatements(path_ + ".pspp.csv", ",", &pspp_)) << "no SYSFILE INFO listing";
        ASSERT_TRUE(ReadStatements(path_ + ".readstat.txt", ": ", &readstat_)) << "no ReadStat listing";
    }

    /* The data's extent by their own structure, then the one quirk each row may carry. */
    void FindExpectedRegions(ExpectedRegions *expected)
    {
        // ASSERT macros need a function that returns void, hence the result through a pointer.
        // Callers wrap the call in ASSERT_NO_FATAL_FAILURE, since a fatal failure in here only
        // leaves this function and would let them go on with unset regions.
        const InteropFile &row = GetParam();
        // Decoding starts after the real termination record, even for a row whose analysis is
        // expected to stop at an earlier pattern.
        uint64_t real_data_start = dictionary_.termination_offset + TERMINATION_RECORD_SIZE;
        uint64_t data_end = file_.size();   /* exclusive */
        int32_t tail = 0;
        // Each variable record stands for one 8-byte unit of a case. In the ReadStat library files
        // id, city A20, note A300, score and freq take 1 + 3 + 38 + 1 + 1 = 44 units, so 5 cases
        // hold 220 values.
        int64_t values = (int64_t)row.cases * (int64_t)dictionary_.variables.size();
        if (row.compression == BYTECODE_COMPRESSED) {
            CompressedData data;
            std::string error;
            ASSERT_TRUE(DecodeCompressedData(file_, real_data_start, &data, &error)) << error;
            EXPECT_EQ((uint64_t)values, data.value_count) << "values in the compressed data";
            EXPECT_EQ((uint64_t)file_.size(), data.stream_end) << "bytes after the compressed data";
            // With no bytes after the dictionary there is no last data byte to look for, and the
            // end stays at the file size with a tail of 0.
            if (real_data_start < file_.size()) {
                // CompressedDataEnd gives the offset of the last byte that belongs to the data,
                // while data_end is exclusive.
                data_end = CompressedDataEnd(file_, data) + 1;
                tail = (int32_t)(file_.size() - data_end);
            }
            // Such a file has no end code of its own, so the analysis takes the byte 252 inside
            // the last value for one. A tail of 1 puts data_end one byte before the file's end,
            // and the byte just before data_end must be the 252.
            if (row.stray_end_code_tail >= 0) {
                EXPECT_FALSE(data.has_end_code);
                data_end = file_.size() - (uint64_t)row.stray_end_code_tail;
                tail = row.stray_end_code_tail;
                EXPECT_EQ(END_OF_DATA_CODE, file_[data_end - 1]) << "the stray byte 252";
            }
        } else if (row.compression == UNCOMPRESSED) {
            // 10001 cases of 44 units must leave exactly 3520352 bytes after the dictionary.
            EXPECT_EQ((uint64_t)values * VALUE_SIZE, file_.size() - real_data_start) << "uncompressed data size";
        }
        /* zlib data, its header, blocks and trailer, run to the end of the file. */

        expected->termination = dictionary_.termination_offset;
        // The analysis scans for the pattern and so stops at the first one, inside this record. In
        // readstat_999_cases.sav the 64-bit case count at offset 24 is 999, which reads as the
        // words 999 and 0. In the display width file the width 999 at offset 20 is followed by an
        // alignment of 0.
        if (row.early_pattern_subtype != 0) {
            const DictionaryRecord *record = FindRecord(dictionary_, EXTENSION, row.early_pattern_subtype);
            ASSERT_TRUE(record != NULL) << "no extension record " << row.early_pattern_subtype;
            expected->termination = record->offset + (uint64_t)row.early_pattern_offset;
            // Keeps the pattern within its record, and with it the two reads below within the
            // file.
            ASSERT_LE(expected->termination + TERMINATION_RECORD_SIZE, record->offset + record->length);
            EXPECT_EQ(TERMINATION_WORD, ReadWordAt(file_, expected->termination));
            EXPECT_EQ(0, ReadWordAt(file_, expected->termination + 4));
        }
        // After an early pattern this lies inside the real dictionary, and the regions below
        // follow from it.
        expected->data_start = expected->termination + TERMINATION_RECORD_SIZE;
        expected->data_length = data_end - expected->data_start;
        expected->tail_distance = tail;
    }

    std::string path_;
    std::vector<unsigned char> file_;
    // Filled by AnalyzePathMapped; the result that the tests check.
    SavAnalysis analysis_;
    Dictionary dictionary_;
    Statements pspp_;
    Statements readstat_;
};

TEST_P(InteropFileTest, HeaderFactsAreTheWritersOwn)
{
    const InteropFile &row = GetParam();
    const SavHeaderFacts &header = analysis_.header;
    int64_t number = 0;

    EXPECT_EQ(row.cases, header.case_count);
    ASSERT_TRUE(StatementNumber(pspp_, "Cases", &number));
    EXPECT_EQ(row.cases, number) << "PSPP's case count";
    ASSERT_TRUE(StatementNumber(readstat_, "Rows", &number));
    EXPECT_EQ(row.cases, number) << "ReadStat's row count";

    /* ReadStat leaves the line out for uncompressed files. */
    static const char *const kPsppCompression[] = {"None", "SAV", "ZSAV"};
    // Both tables are indexed by the row's compression value, so their order has to stay 0 none, 1
    // bytecode, 2 zlib.
    static const char *const kReadStatCompression[] = {"", "rows", "binary"};
    EXPECT_EQ(row.compression, header.compression);
    EXPECT_EQ(kPsppCompression[row.compression], pspp_["Compression"]);
    EXPECT_EQ(kReadStatCompression[row.compression], readstat_["Compression"]);

    EXPECT_EQ(row.weight_index, header.weight_index);
    if (row.weight[0] == '\0') {
        EXPECT_EQ("Not weighted", pspp_["Weight"]);
    } else {
        EXPECT_EQ(row.weight, pspp_["Weight"]);
        // These two are fatal because the index is used on the vector right after: 0 or a number
        // past the last record would read outside it.
        ASSERT_GE(header.weight_index, 1);
        ASSERT_LE((size_t)header.weight_index, dictionary_.variables.size());
        // The weight index counts 8-byte units from 1, continuation records included, so index 44
        // is element 43. A match on the name shows that the hand-counted index in the row points
        // at the right record.
        EXPECT_EQ(Upper(row.weight), dictionary_.variables[header.weight_index - 1].name)
            << "variable record at the weight index";
    }

    CreatedStatement created;
    ASSERT_TRUE(SplitCreated(pspp_["Created"], &created)) << pspp_["Created"];
    std::string product = FieldText(header.product_name, sizeof header.product_name);
    // The field is padded with blanks. If it held nothing else, npos + 1 would be 0 and the whole
    // text would go.
    product.erase(product.find_last_not_of(' ') + 1);
    EXPECT_EQ(kProductPrefix + created.product, product);
    if (strcmp(row.writer, "pspp") == 0) {
        // Position 0 means that the product has to begin with the name and the version; for
        // ReadStat the name may stand anywhere.
        EXPECT_EQ(0u, created.product.find(kPsppProduct + PsppVersion())) << created.product;
    } else {
        EXPECT_NE(std::string::npos, created.product.find(kReadStatProduct)) << created.product;
    }

    std::string date = FieldText(header.creation_date, sizeof header.creation_date);
    std::string time = FieldText(header.creation_time, sizeof header.creation_time);
    EXPECT_EQ(created.date, date);
    EXPECT_EQ(created.time, time);
    int64_t written = 0, stamp = 0, start = 0, end = 0;
    ASSERT_TRUE(HeaderTime(date, time, &written)) << date << " " << time;
    ASSERT_TRUE(ReadStatTimestamp(readstat_["Timestamp"], &stamp)) << readstat_["Timestamp"];
    // ReadStat lists its timestamp to the minute, so the header's time is rounded down first:
    // 10:15:42 is compared as 10:15:00.
    EXPECT_EQ(stamp, written - written % SECONDS_PER_MINUTE) << "ReadStat's timestamp";
    /* ReadStat's conversions through .dta keep only the minute. */
    ASSERT_TRUE(ReadWindow(InteropPath("window.txt"), &start, &end));
    // The start is rounded down for the same reason. A file written at 12:00:50 but stored as
    // 12:00:00 would otherwise seem older than a window that opened at 12:00:40.
    EXPECT_LE(start - start % SECONDS_PER_MINUTE, written);
    EXPECT_GE(end, written);
}

TEST_P(InteropFileTest, VariableCountIsTheWritersCount)
{
    const InteropFile &row = GetParam();
    int64_t number = 0;
    ASSERT_TRUE(StatementNumber(pspp_, "Variables", &number));
    EXPECT_EQ(row.variables, number) << "PSPP's variable count";
    ASSERT_TRUE(StatementNumber(readstat_, "Columns", &number));
    EXPECT_EQ(row.variables, number) << "ReadStat's column count";

    /* A very long string is one variable, as both writers count it. */
    EXPECT_EQ(row.variables, analysis_.variable_count);
    // The header's case size counts units, not variables: the ReadStat library files have 5
    // variables but 44 units.
    EXPECT_EQ(dictionary_.variables.size(), (size_t)analysis_.header.case_units);
}

TEST_P(InteropFileTest, RegionsAndCrcsMatchZlib)
{
    ExpectedRegions expected;
    // Stops the test when the regions couldn't be found, as the values below would mean nothing.
    ASSERT_NO_FATAL_FAILURE(FindExpectedRegions(&expected));

    EXPECT_EQ((uint64_t)file_.size(), analysis_.file_size);
    // The dictionary region begins after the 176-byte header and includes the termination pattern
    // itself.
    EXPECT_EQ(expected.data_start - HEADER_REGION, analysis_.dictionary_length)
        << "termination record at " << Hex((uint32_t)expected.termination);
    EXPECT_EQ(expected.data_start, analysis_.data_start);
    EXPECT_EQ(expected.data_length, analysis_.data_length);
    EXPECT_EQ(expected.tail_distance, analysis_.tail_distance);

    // Compared as hex text, so a mismatch prints in the form in which checksums are usually read.
    EXPECT_EQ(Hex(ZlibCrc(file_, 0, HEADER_REGION)), Hex(analysis_.crc_header)) << "header";
    EXPECT_EQ(Hex(ZlibCrc(file_, HEADER_REGION, expected.data_start - HEADER_REGION)),
              Hex(analysis_.crc_dictionary)) << "dictionary";
    EXPECT_EQ(Hex(ZlibCrc(file_, expected.data_start, expected.data_length)), Hex(analysis_.crc_data)) << "data";
}

/* Every line of the tool's report, from what the writers list, what this test reads
   from the dictionary and the data itself, and zlib. */
TEST_P(InteropFileTest, EveryReportLineIsTheWritersAndZlibs)
{
    const InteropFile &row = GetParam();
    ExpectedRegions expected;
    ASSERT_NO_FATAL_FAILURE(FindExpectedRegions(&expected));
    CreatedStatement created;
    ASSERT_TRUE(SplitCreated(pspp_["Created"], &created)) << pspp_["Created"];
    std::string product = kProductPrefix + created.product;
    // The report shows the field at its full width, so the trimmed product is padded with blanks
    // again.
    product.resize(SAV_PRODUCT_NAME_SIZE, ' ');
    uint64_t dictionary_length = expected.data_start - HEADER_REGION;

    // The order, the blank lines and the padding are all part of the check, as the whole text is
    // compared at once. The case size is units times 8, such as 44 * 8 = 352 bytes. Lengths are
    // decimal, while checksums and the data offset go through Hex8.
    std::string report = "\r\n" + path_ + "\r\n\r\n" + product + "\r\n" +
        "creation date        " + created.date + "\r\n" +
        "creation time        " + created.time + "\r\n" +
        "number of cases      " + (row.cases < 0 ? std::string("no information") : std::to_string(row.cases)) +
        "\r\n" + "number of variables  " + std::to_string(row.variables) + "\r\n" +
        "case size            " + std::to_string(dictionary_.variables.size() * VALUE_SIZE) + " bytes\r\n" +
        "file size            " + std::to_string(file_.size()) + " bytes\r\n" +
        (row.weight_index == 0 ? std::string("data are unweighted")
                               : "index of weight variable  " + std::to_string(row.weight_index)) + "\r\n" +
        (row.compression == UNCOMPRESSED ? "data are uncompressed" : "data are compressed") + "\r\n\r\n" +
        "CRC32 of header      " + Hex8(ZlibCrc(file_, 0, HEADER_REGION)) + " (length: 176 bytes)\r\n" +
        "CRC32 of dictionary  " + Hex8(ZlibCrc(file_, HEADER_REGION, dictionary_length)) + " (length: " +
        std::to_string(dictionary_length) + " bytes)\r\n" +
        "CRC32 of data        " + Hex8(ZlibCrc(file_, expected.data_start, expected.data_length)) + " (length: " +
        std::to_string(expected.data_length) + " bytes)\r\n\r\n" +
        "file offset of begin data        " + Hex8((uint32_t)expected.data_start) + "\r\n" +
        "distance end data from end file  " + std::to_string(expected.tail_distance) + " bytes\r\n";

    // The path is passed exactly as it stands in the expected text, because the report repeats it.
    ProcessRun run = RunMorvanikCli({"--crlf", path_}, kToolSeconds);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(report, run.out);
}

/* The tool prints the core's report of the file, byte for byte: held against the
   core itself, so it shows the printing, not the report. */
TEST_P(InteropFileTest, CommandLineToolPrintsTheCoresReport)
{
    std::string expected;
    // FormatReport hands its text to AppendToString, which collects it in expected.
    FormatReport(&analysis_, path_.c_str(), AppendToString, &expected);

    ProcessRun run = RunMorvanikCli({"--crlf", path_}, kToolSeconds);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(expected, run.out);
}

// Analyses the same file from a buffer and from its path, and expects both to agree on every field
// compared here.
TEST_P(InteropFileTest, BytesInMemoryGiveTheFilesAnalysis)
{
    SavAnalysis bytes;
    ASSERT_EQ(SAV_OK, AnalyzeHeldBytes(file_.data(), file_.size(), &bytes));
    const SavHeaderFacts &a = analysis_.header, &b = bytes.header;
    // Fields are compared one by one, not the structs as a whole, since padding bytes between
    // members needn't match. The text fields are compared over their full size, including what
    // follows a zero.
    EXPECT_EQ(0, memcmp(a.product_name, b.product_name, sizeof a.product_name));
    EXPECT_EQ(0, memcmp(a.creation_date, b.creation_date, sizeof a.creation_date));
    EXPECT_EQ(0, memcmp(a.creation_time, b.creation_time, sizeof a.creation_time));
    EXPECT_EQ(a.case_units, b.case_units);
    EXPECT_EQ(a.compression, b.compression);
    EXPECT_EQ(a.weight_index, b.weight_index);
    EXPECT_EQ(a.case_count, b.case_count);
    EXPECT_EQ(analysis_.file_size, bytes.file_size);
    EXPECT_EQ(analysis_.dictionary_length, bytes.dictionary_length);
    EXPECT_EQ(analysis_.data_start, bytes.data_start);
    EXPECT_EQ(analysis_.data_length, bytes.data_length);
    EXPECT_EQ(analysis_.tail_distance, bytes.tail_distance);
    EXPECT_EQ(Hex(analysis_.crc_header), Hex(bytes.crc_header));
    EXPECT_EQ(Hex(analysis_.crc_dictionary), Hex(bytes.crc_dictionary));
    EXPECT_EQ(Hex(analysis_.crc_data), Hex(bytes.crc_data));
    EXPECT_EQ(analysis_.variable_count, bytes.variable_count);
}

// GoogleTest allows only letters, digits and underscores in these names and wants them unique.
// "pspp_999_cases.sav" becomes "pspp_999_cases_sav"; two files that differ only in punctuation
// would clash.
static std::string RowName(const ::testing::TestParamInfo<InteropFile> &info)
{
    std::string name = info.param.name;
    for (char &c : name)
        if (!isalnum((unsigned char)c))
            c = '_';
    return name;
}

// A new row in kInteropFiles gets all the tests of the fixture without a change here.
INSTANTIATE_TEST_SUITE_P(WrittenFiles, InteropFileTest,
                         ::testing::ValuesIn(kInteropFiles, kInteropFiles + kInteropFileCount), RowName);

/* PSPP's SYSFILE INFO and ReadStat's listing of a file outside the interop folder, beside
   it in the test's own folder, as write_files.sh writes them for its files. */
static bool WriteListings(std::string &path)
{
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, &bytes))
        return false;
    // With no slash in the path, npos + 1 is 0 and the whole path serves as the name.
    std::string copy = testing::TempDir() + path.substr(path.rfind('/') + 1);
    FILE *out = fopen(copy.c_str(), "wb");
    if (out == NULL)
        return false;
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    path = copy;
    FILE *script = fopen((copy + ".sps").c_str(), "w");
    if (script == NULL)
        return false;
    fprintf(script, "SYSFILE INFO FILE='%s'.\n", copy.c_str());
    // Closing the script writes out its buffer, which has to happen before pspp opens it.
    fclose(script);
    ProcessRun pspp = RunProcess({"/usr/bin/pspp", "-O", "format=csv", "-o", copy + ".pspp.csv", copy + ".sps"},
                                 kToolSeconds);
    // ReadStat prints its listing to standard output, so the text is captured and saved under the
    // name that ReadStatements is given later.
    ProcessRun readstat = RunProcess({"/usr/bin/readstat", copy}, kToolSeconds);
    std::ofstream listing((copy + ".readstat.txt").c_str(), std::ios::binary);
    listing << readstat.out;
    // Leaving the function closes the listing stream, so the file is complete before the caller
    // reads it.
    return pspp.status == 0 && readstat.status == 0;
}

/* Files whose variable count the count walk of records got wrong: very long strings
   (one variable each, however many segments) and case sizes that say nothing. The
   count is PSPP's and ReadStat's; the case size line stays the header's. */
TEST(InteropVariableCount, VeryLongStringsAndUnknownCaseSizesCountAsTheWritersCount)
{
    const struct {
        const char *name;
        int32_t variables;          /* by hand, from long_strings.sps */
        // The header's case size times 8, even where the header is no help: -1 for unknown prints
        // as -8 bytes. The 34584 bytes are 4323 units for only 5 variables.
        const char *case_size_line;
    } rows[] = {
        {"pspp_long_strings.sav", 5, "case size            34584 bytes"},
        {"pspp_long_strings.zsav", 5, "case size            34584 bytes"},
        {"pspp_long_strings_case_size_0.sav", 5, "case size            0 bytes"},
        {"pspp_long_strings_case_size_unknown.sav", 5, "case size            -8 bytes"},
        /* Debian's r-cran-foreign: SPSS 23 for Windows, with a very long string. */
        {"/usr/lib/R/library/foreign/files/testdata.sav", 16, "case size            872 bytes"},
    };
    for (const auto &row : rows) {
        // A leading slash marks a file installed on the system, which has no listings yet; the
        // others got theirs along with the interop files.
        std::string path = row.name[0] == '/' ? row.name : InteropPath(row.name);
        if (row.name[0] == '/') {
            // Has to run before the listings are read, and changes path to the copy, which the
            // rest of the loop then uses.
            ASSERT_TRUE(WriteListings(path)) << row.name;
        }
        Statements pspp, readstat;
        ASSERT_TRUE(ReadStatements(path + ".pspp.csv", ",", &pspp)) << row.name;
        ASSERT_TRUE(ReadStatements(path + ".readstat.txt", ": ", &readstat)) << row.name;
        int64_t number = 0;
        ASSERT_TRUE(StatementNumber(pspp, "Variables", &number)) << row.name;
        EXPECT_EQ(row.variables, number) << row.name << ": PSPP's count";
        ASSERT_TRUE(StatementNumber(readstat, "Columns", &number)) << row.name;
        EXPECT_EQ(row.variables, number) << row.name << ": ReadStat's count";

        SavAnalysis analysis;
        ASSERT_EQ(SAV_OK, AnalyzePathMapped(path, &analysis)) << row.name;
        EXPECT_EQ(row.variables, analysis.variable_count) << row.name;
        ProcessRun run = RunMorvanikCli({"--crlf", path}, kToolSeconds);
        EXPECT_EQ(0, run.status) << row.name;
        // Looks for both lines together, with the line ends around them, so that a count of 5
        // can't match the start of a longer number.
        EXPECT_NE(std::string::npos, run.out.find("\r\nnumber of variables  " + std::to_string(row.variables) +
                                                  "\r\n" + row.case_size_line + "\r\n"))
            << row.name << "\n" << run.out;
    }
}
