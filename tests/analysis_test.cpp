/*
 * Tests the analysis of SAV files on files that BuildSav makes from a SavFixture. The first tests
 * send the bytes through Analyze, which hands the analyser an exact-size copy, and compare
 * regions, checksums and the variable count with figures worked out by hand or by Crc32Bytewise.
 * Later tests write the bytes to temporary files, compare the ways of reading one file with each
 * other, and watch and stop the progress hook. The same offsets recur throughout: a header of 176
 * bytes, variable records of 32 before any label or missing values, a terminator of 8, then the
 * data.
 */
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crc/crc32.h"
#include "data/data_check.h"
#include "platform/file_access.h"
#include "sav/sav_analysis.h"
#include "big_endian_fixture.h"
#include "sav_fixture.h"

namespace {

// Two little-endian words, 999 (0x3E7) and 0, which together end the dictionary. The first place
// where these eight bytes stand decides where the data start.
const unsigned char kTermination[8] = {0xE7, 0x03, 0, 0, 0, 0, 0, 0};

/* Analyses an exact-size heap copy, so that a read past the end trips the sanitizers. */
int Analyze(const Bytes &bytes, SavAnalysis *analysis)
{
    // An empty input still gets one byte of room, while the size passed on stays 0.
    unsigned char *copy = new unsigned char[bytes.size() + (bytes.empty() ? 1 : 0)];
    if (!bytes.empty())
        memcpy(copy, bytes.data(), bytes.size());
    int code = AnalyzeHeldBytes(copy, bytes.size(), analysis);
    delete[] copy;
    return code;
}

Bytes Pattern() { return Bytes(kTermination, kTermination + sizeof kTermination); }

// The smallest file the analyser accepts: no variable records, only the 176-byte header and the
// 8-byte terminator, 184 bytes in all. The case size is set to 0 outright instead of being left to
// the fixture.
SavFixture Minimal()
{
    SavFixture fixture;
    fixture.case_units_given = true;
    fixture.case_units = 0;
    return fixture;
}

// Pins both ends of the accepted sizes. The lower limit is header plus terminator, 176 + 8 = 184
// bytes, and a file of exactly that size is a valid one with no data.
TEST(AnalysisOfHeldBytes, SizeLimits)
{
    SavAnalysis analysis;
    Bytes minimal = BuildSav(Minimal());
    ASSERT_EQ(minimal.size(), 184u);
    EXPECT_EQ(Analyze(Bytes(minimal.begin(), minimal.end() - 1), &analysis), SAV_ERROR_SIZE) << "183 bytes";
    ASSERT_EQ(Analyze(minimal, &analysis), SAV_OK) << "184 bytes";
    EXPECT_EQ(analysis.file_size, 184u);
    // The dictionary region includes its terminator, so it is 8 bytes long even without a record.
    EXPECT_EQ(analysis.dictionary_length, 8u);
    EXPECT_EQ(analysis.data_start, 184u);
    EXPECT_EQ(analysis.data_length, 0u);
    // The CRC of no bytes is the register's start value, all ones, with no inversion at the end.
    EXPECT_EQ(analysis.crc_data, 0xFFFFFFFFu) << Hex(analysis.crc_data);
    EXPECT_EQ(analysis.variable_count, 0);
    EXPECT_EQ(analysis.tail_distance, 0);
    // The buffer holds only 184 bytes, so this size has to be refused before anything is read by
    // it. The same goes for the null pointer with size 0 below.
    EXPECT_EQ(AnalyzeHeldBytes(minimal.data(), 0x100000000ull, &analysis), SAV_ERROR_SIZE) << "4 GiB";
    EXPECT_EQ(AnalyzeHeldBytes(NULL, 0, &analysis), SAV_ERROR_SIZE);
}

// Damages one of the four magic characters at a time. The file keeps its valid size, so the magic
// is the only thing that can be refused.
TEST(AnalysisOfHeldBytes, EveryMagicByteMatters)
{
    for (int position = 0; position < 4; position++) {
        SavFixture fixture = Minimal();
        fixture.magic[position] ^= 0x20;
        SavAnalysis analysis;
        EXPECT_EQ(Analyze(BuildSav(fixture), &analysis), SAV_ERROR_MAGIC) << "magic " << fixture.magic;
    }
}

// A file and the offset at which its data must start, that is, the offset just past the first
// termination pattern.
struct TerminationCase {
    const char *name;
    SavFixture fixture;
    uint32_t expected_data_start;
};

// The terminator is found by its bytes alone: at any alignment, and also inside a label or other
// record content. Whatever follows the first match belongs to the data, even the terminator that
// the fixture adds itself.
TEST(AnalysisOfHeldBytes, FirstTerminationPatternWins)
{
    SavFixture unaligned = Minimal();
    unaligned.other = {'x', 'y', 'z'};

    // The label is 10 bytes, "ab" and the pattern. The match therefore ends at 176 + 32 for the
    // record + 4 for the label's length word + 2 + 8 = 222.
    SavFixture in_label;
    in_label.records.resize(1);
    in_label.records[0].label_flag = 1;
    in_label.records[0].label = "ab" + std::string((const char *)kTermination, sizeof kTermination);

    // The pattern follows five other bytes and ends at 176 + 5 + 8 = 189. The q and the fixture's
    // own terminator behind it then count as data.
    SavFixture in_missing = Minimal();
    in_missing.other = Bytes(5, 'm');
    Bytes pattern = Pattern();
    in_missing.other.insert(in_missing.other.end(), pattern.begin(), pattern.end());
    in_missing.other.push_back('q');

    // Without a terminator from the fixture, the pattern is the file's last 8 bytes and ends at
    // 224, the file's size. A search that stopped one position early would miss it.
    SavFixture in_last_bytes = Minimal();
    in_last_bytes.terminated = false;
    in_last_bytes.other = Bytes(40, 0x11);
    in_last_bytes.other.insert(in_last_bytes.other.end(), pattern.begin(), pattern.end());

    // The word 999 is followed by 1 instead of 0, so the search has to go on to the real
    // terminator, which ends at 176 + 8 + 8 = 192.
    SavFixture word_999_then_nonzero = Minimal();
    word_999_then_nonzero.other = {0xE7, 0x03, 0, 0, 1, 0, 0, 0};

    const TerminationCase cases[] = {
        {"unaligned, after 3 bytes", unaligned, 176 + 3 + 8},
        {"inside a label", in_label, 176 + 32 + 4 + 2 + 8},
        {"inside other bytes", in_missing, 176 + 5 + 8},
        {"in the last 8 bytes", in_last_bytes, 176 + 40 + 8},
        {"999 followed by 1 is no terminator", word_999_then_nonzero, 176 + 8 + 8},
    };
    for (const TerminationCase &c : cases) {
        SavAnalysis analysis;
        ASSERT_EQ(Analyze(BuildSav(c.fixture), &analysis), SAV_OK) << c.name;
        EXPECT_EQ(analysis.data_start, c.expected_data_start) << c.name << ": " << Hex(analysis.data_start);
        // The dictionary runs from the end of the header to the data, which makes its length the
        // start of the data less 176.
        EXPECT_EQ(analysis.dictionary_length, c.expected_data_start - 176) << c.name;
    }
}

// The file is 240 bytes, well over the size limit, so the missing terminator is what gets
// reported. Two near misses are planted in it: a 999 without its 0, and a 999 with no room for
// one.
TEST(AnalysisOfHeldBytes, MissingTerminationRecord)
{
    SavFixture fixture = Minimal();
    fixture.terminated = false;
    fixture.other = Bytes(64, 0x55);
    const unsigned char word_999[4] = {0xE7, 0x03, 0, 0};
    memcpy(&fixture.other[10], word_999, sizeof word_999);  /* followed by a word that isn't 0 */
    memcpy(&fixture.other[60], word_999, sizeof word_999);  /* cut off by the end of the file */
    SavAnalysis analysis;
    EXPECT_EQ(Analyze(BuildSav(fixture), &analysis), SAV_ERROR_NO_TERMINATION);
}

// Data bytes with the region length and tail expected of them. The tail is the number of bytes
// after the end code, which the data length and the data CRC leave out.
struct EndOfDataCase {
    const char *name;
    int32_t compression;
    Bytes data;
    uint32_t expected_length;
    int32_t expected_tail;
};

// Filler bytes with one end code, 252, at a distance counted from the end, where 1 is the last
// byte. Size 20 and distance 6 put it at index 14. The distance must lie between 1 and size, or
// the write falls outside the vector.
Bytes DataWithCodeAt(size_t size, size_t from_end)
{
    Bytes data(size, 0x41);
    data[size - from_end] = 252;
    return data;
}

// In bytecode data (compression 1) the code 252 ends the data when it stands among the last 8
// bytes; the code itself still belongs to the data. Where no code is found there, the data run to
// the end of the file with a tail of 0.
TEST(AnalysisOfHeldBytes, EndOfDataCode)
{
    // The row with the code ninth from the end lies one byte outside the searched range and so
    // keeps all 20 bytes. The rows with 3, 1 and 0 bytes hold fewer than 8, so a search that
    // always stepped back 8 would leave the data.
    std::vector<EndOfDataCase> cases = {
        {"compressed, 252 last", 1, DataWithCodeAt(20, 1), 20, 0},
        {"uncompressed, 252 last", 0, DataWithCodeAt(20, 1), 20, 0},
        {"compression 2, 252 last", 2, DataWithCodeAt(20, 1), 20, 0},
        {"compressed, 252 ninth from the end", 1, DataWithCodeAt(20, 9), 20, 0},
        {"compressed, no 252", 1, Bytes(20, 0x41), 20, 0},
        {"compressed, 3 bytes of data, no 252", 1, Bytes(3, 0x41), 3, 0},
        {"compressed, no data", 1, Bytes(), 0, 0},
        {"compressed, one byte 252", 1, Bytes(1, 252), 1, 0},
    };
    // Covers each place in the searched range. With the code third from the end the data are 20 -
    // 3 + 1 = 18 bytes and the tail is 2.
    for (size_t from_end = 1; from_end <= 8; from_end++) {
        EndOfDataCase c = {"compressed, 252 at each of the last 8 bytes", 1, DataWithCodeAt(20, from_end),
                           (uint32_t)(20 - from_end + 1), (int32_t)(from_end - 1)};
        cases.push_back(c);
    }
    // Codes at index 14 and index 18: the later one counts, giving 19 bytes of data and a tail of
    // 1.
    Bytes two_codes = DataWithCodeAt(20, 6);
    two_codes[20 - 2] = 252;
    cases.push_back({"compressed, the 252 nearest the end wins", 1, two_codes, 19, 1});

    for (const EndOfDataCase &c : cases) {
        SavFixture fixture = Minimal();
        fixture.compression = c.compression;
        fixture.data = c.data;
        SavAnalysis analysis;
        ASSERT_EQ(Analyze(BuildSav(fixture), &analysis), SAV_OK) << c.name;
        EXPECT_EQ(analysis.data_length, c.expected_length) << c.name << " (" << c.data.size() << " bytes)";
        EXPECT_EQ(analysis.tail_distance, c.expected_tail) << c.name << " (" << c.data.size() << " bytes)";
        uint32_t unprocessed;
        // The reference CRC covers the expected length only, so tail bytes that slipped into the
        // analyser's sum would show here.
        uint32_t expected_crc = Crc32Bytewise(c.data.data(), c.expected_length, &unprocessed);
        EXPECT_EQ(analysis.crc_data, expected_crc) << c.name << ": " << Hex(analysis.crc_data) << " vs " << Hex(expected_crc);
    }
}

struct CountCase {
    const char *name;
    SavFixture fixture;
    int32_t expected;
};

// A variable record with a label of the given length and a missing count. A negative count stands
// for a range and takes as many values as its absolute value, so -2 is followed by two.
SavVariableRecord Labelled(size_t length, int32_t missing)
{
    SavVariableRecord record;
    record.label_flag = 1;
    record.label = std::string(length, 'L');
    record.missing_count = missing;
    return record;
}

// A file with these records and 64 filler bytes of data, none of them the end code. The case size
// isn't given, and the fixture then writes the number of records.
SavFixture WithRecords(std::vector<SavVariableRecord> records)
{
    SavFixture fixture;
    fixture.records = records;
    fixture.data = Bytes(64, 0x33);
    return fixture;
}

// Takes the fixture by value, so that one base file can serve several rows with different case
// sizes.
SavFixture WithCaseUnits(SavFixture fixture, int32_t case_units)
{
    fixture.case_units_given = true;
    fixture.case_units = case_units;
    return fixture;
}

/* A zlib file is analysed as any other: its data, zlib header, blocks and trailer, run
   to the end of the file, whatever its last bytes hold. */
TEST(AnalysisOfHeldBytes, ZlibFileDataRunToTheEnd)
{
    // Compression 2 is the one that switches the search for the end code off. The last row has the
    // zlib magic with compression 1, to show that the magic alone doesn't do so.
    const struct {
        const char *name;
        int32_t compression;
        size_t code_from_end;   /* 0: no 252 among the data */
    } rows[] = {
        {"zlib, no 252", 2, 0},
        {"zlib, 252 last", 2, 1},
        {"zlib, 252 fourth from the end", 2, 4},
        {"$FL3 marked bytecode, 252 last", 1, 1},
    };
    for (const auto &row : rows) {
        SavFixture fixture = Minimal();
        fixture.magic = SAV_MAGIC_ZLIB;
        fixture.compression = row.compression;
        fixture.data = row.code_from_end == 0 ? Bytes(40, 0x41) : DataWithCodeAt(40, row.code_from_end);
        SavAnalysis analysis;
        ASSERT_EQ(Analyze(BuildSav(fixture), &analysis), SAV_OK) << row.name;
        EXPECT_TRUE(analysis.header.zlib) << row.name;
        // With the code fourth from the end, bytecode would give 40 - 4 + 1 = 37 bytes; for
        // compression 2 all 40 are expected.
        uint32_t expected_length = row.compression == 1 ? 40u - (uint32_t)row.code_from_end + 1 : 40u;
        EXPECT_EQ(analysis.data_length, expected_length) << row.name;
        EXPECT_EQ(analysis.data_start, 184u) << row.name;
        uint32_t unprocessed;
        uint32_t expected_crc = Crc32Bytewise(fixture.data.data(), expected_length, &unprocessed);
        EXPECT_EQ(Hex(analysis.crc_data), Hex(expected_crc)) << row.name;
    }
}

// The walk steps from record to record, over labels and missing values, and counts those that
// aren't continuations (type -1). A walk that can't be completed gives 0 variables, but the
// analysis as a whole still returns SAV_OK.
TEST(AnalysisOfHeldBytes, CountWalk)
{
    SavVariableRecord numeric;
    SavVariableRecord continuation;
    continuation.type = -1;
    std::vector<SavVariableRecord> five = {numeric, continuation, numeric, continuation, numeric};
    // A 20-byte string takes three records of 8 bytes each, the last two continuations, so it
    // counts as one variable.
    std::vector<SavVariableRecord> strings = StringVariable(20);
    strings.insert(strings.begin(), numeric);

    // A case size of 0 or -1 means unknown, and the records themselves are counted. Any other
    // negative size, or one larger than the records there, gives 0. A smaller size ends the walk
    // early: 2 covers a numeric and its continuation, which is one variable.
    std::vector<CountCase> cases = {
        {"two continuations among five records", WithRecords(five), 3},
        {"numeric and a 20-byte string", WithRecords(strings), 2},
        {"missing values and a range", WithRecords({Labelled(7, 3), Labelled(0, -2), numeric}), 3},
        {"label flag other than 1 adds no label", WithRecords({numeric}), 1},
        {"case_units 0: the records counted", WithCaseUnits(WithRecords(five), 0), 3},
        {"case_units -1: the records counted", WithCaseUnits(WithRecords(five), -1), 3},
        {"case_units -4", WithCaseUnits(WithRecords(five), -4), 0},
        {"case_units one more than the records", WithCaseUnits(WithRecords(five), 6), 0},
        {"case_units far too large", WithCaseUnits(WithRecords(five), INT_MAX), 0},
        {"case_units fewer than the records", WithCaseUnits(WithRecords(five), 2), 1},
    };
    // A label is padded to a multiple of 4 bytes in the file. The numeric record behind it is
    // found only if the walk rounds up as well: length 5 takes 8 bytes. A wrong step would change
    // the count of 2.
    for (size_t length = 0; length <= 8; length++)
        cases.push_back({"labels of every length modulo 4", WithRecords({Labelled(length, 1), numeric}), 2});

    // Followed as it stands, a length of -8 would lead the walk backwards, so the walk has to give
    // up with 0.
    SavFixture negative_label = WithRecords({Labelled(5, 0), numeric});
    negative_label.records[0].label_length = -8;
    negative_label.records[0].raw_label_length = true;
    cases.push_back({"negative label length", negative_label, 0});

    // INT_MAX tests the other end: adding it to an offset, or rounding it up to 4, must neither
    // wrap round nor lead past the file.
    SavFixture huge_label = WithRecords({Labelled(5, 0), numeric});
    huge_label.records[0].label_length = INT_MAX;
    cases.push_back({"label length past the data", huge_label, 0});

    // Only a flag of exactly 1 announces a label. Taking 2 for one would read the next record's
    // first word as a label length.
    SavFixture label_flag_two = WithRecords({numeric, numeric});
    label_flag_two.records[0].label_flag = 2;
    cases.push_back({"label flag 2 is no label", label_flag_two, 2});

    for (const CountCase &c : cases) {
        SavAnalysis analysis;
        ASSERT_EQ(Analyze(BuildSav(c.fixture), &analysis), SAV_OK) << c.name;
        EXPECT_EQ(analysis.variable_count, c.expected) << c.name;
    }

    /* abs() of the smallest word must not overflow; no fixture could hold its values. */
    Bytes smallest_missing = BuildSav(WithRecords({numeric, numeric}));
    // The missing count is the fourth word of a record, 12 bytes in, so this patches offset 188 of
    // the finished file.
    SetWord(&smallest_missing, 176 + 12, INT_MIN);
    SavAnalysis analysis;
    ASSERT_EQ(Analyze(smallest_missing, &analysis), SAV_OK);
    EXPECT_EQ(analysis.variable_count, 0) << "missing count -2147483648";
}

/* A very long string's segments, as a writer stores a string of width bytes: one
   string of 255 bytes per 252 of it, the last of the rest. */
std::vector<SavVariableRecord> VeryLongString(int32_t width)
{
    std::vector<SavVariableRecord> records;
    // Rounds up: 600 gives (600 + 251) / 252 = 3 segments and 1000 gives 4.
    int32_t segments = (width + 251) / 252;
    for (int32_t i = 0; i < segments; i++) {
        // The last segment holds what the others leave at 252 bytes apiece: 600 - 2 * 252 = 96.
        // The others are declared 255 wide, although each accounts for only 252 bytes of the
        // string.
        std::vector<SavVariableRecord> segment = StringVariable(i + 1 < segments ? 255 : width - (segments - 1) * 252);
        records.insert(records.end(), segment.begin(), segment.end());
    }
    return records;
}

// Strings the parts together in order. The order matters to the callers, because the index of a
// record in the result is also the number in its name, which the 7.14 text refers to.
std::vector<SavVariableRecord> Joined(std::initializer_list<std::vector<SavVariableRecord>> parts)
{
    std::vector<SavVariableRecord> records;
    for (const std::vector<SavVariableRecord> &part : parts)
        records.insert(records.end(), part.begin(), part.end());
    return records;
}

/* Record 7.14 holding text; the fixture names each record V and its index. */
Bytes VeryLongRecord(const std::string &text)
{
    // Four words come before the text: record type 7, subtype 14, an element size of 1 and the
    // number of elements, which is then the text's length in bytes.
    Bytes record;
    PutWord(&record, 7);
    PutWord(&record, 14);
    PutWord(&record, 1);
    PutWord(&record, (int32_t)text.size());
    record.insert(record.end(), text.begin(), text.end());
    return record;
}

/* Value labels (type 3 and 4) and a document before 7.14, as writers order them. */
Bytes OtherRecordsBefore()
{
    // One value label: a count of 1, an 8-byte value, a length byte of 3, and the text padded so
    // that length byte and text fill 8 bytes together. A reader that skipped only 1 + 3 bytes
    // would lose its place before 7.14.
    Bytes records;
    PutWord(&records, 3);
    PutWord(&records, 1);
    records.insert(records.end(), 8, 0);
    records.push_back(3);
    records.insert(records.end(), {'o', 'n', 'e', ' ', ' ', ' ', ' '});
    // The type 4 record ties the label to one variable, the first. The document behind it has type
    // 6 and a single line of 80 characters.
    PutWord(&records, 4);
    PutWord(&records, 1);
    PutWord(&records, 1);
    PutWord(&records, 6);
    PutWord(&records, 1);
    records.insert(records.end(), 80, ' ');
    return records;
}

// Records, the 7.14 text that names the very long strings among them, and the number of variables
// to expect once their segments are merged.
struct VeryLongCase {
    const char *name;
    std::vector<SavVariableRecord> records;
    std::string very_long;       /* 7.14's text; empty for no record */
    int32_t case_units;          /* -2: the number of records */
    int32_t expected;
};

/* Counts as PSPP counts, checked by hand: A600 is 3 segments (255, 255, 96) of 32, 32
   and 12 records; A1000 4 segments; A300 2 (255, 48) of 32 and 6 records. */
TEST(AnalysisOfHeldBytes, VeryLongStringsAndUnknownCaseSizes)
{
    std::vector<SavVariableRecord> numeric(1), a600 = VeryLongString(600), a300 = VeryLongString(300);
    // Built with an explicit length, since a NUL inside a plain literal would end the string
    // there. The pair closes each entry of the 7.14 text.
    const std::string nul_tab("\0\t", 2);
    // In the rows with two A300 the second string starts at record 38, after 32 + 6 records, hence
    // the name V38. With only that one named, the first still counts as two segments, which makes
    // 3. Width 300 merges two segments and 600 merges three, so the row with V0 given twice
    // reaches 1 only by its last width. A case size of 33 ends one record into the second segment:
    // the plain walk counts 2 there, and 7.14 isn't applied.
    const VeryLongCase cases[] = {
        {"A600 named in 7.14", a600, "V0=00600" + nul_tab, -2, 1},
        {"A600 without 7.14: each segment", a600, "", -2, 3},
        {"numeric, A1000, numeric", Joined({numeric, VeryLongString(1000), numeric}), "V1=01000" + nul_tab, -2, 3},
        {"two A300", Joined({a300, a300}), "V0=00300" + nul_tab + "V38=00300" + nul_tab, -2, 2},
        {"entries without NULs", Joined({a300, a300}), "V0=00300\tV38=00300", -2, 2},
        {"one of two named", Joined({a300, a300}), "V38=00300" + nul_tab, -2, 3},
        {"7.14 names a numeric", Joined({numeric, a300}), "V0=00300" + nul_tab, -2, 3},
        {"7.14 width of a short string", a300, "V0=00255" + nul_tab, -2, 2},
        {"a name given twice: the last width", a600, "V0=00300" + nul_tab + "V0=00600" + nul_tab, -2, 1},
        {"7.14 wider than the segments there", a300, "V0=02000" + nul_tab, -2, 1},
        {"a name longer than a short name", a300, "V0XXXXXXX=00300" + nul_tab, -2, 2},
        {"case size 0, A600 named", a600, "V0=00600" + nul_tab, 0, 1},
        {"case size -1, A600 named", a600, "V0=00600" + nul_tab, -1, 1},
        {"case size 0, A600 without 7.14", a600, "", 0, 3},
        {"case size short of the records: the count walk's count", a600, "V0=00600" + nul_tab, 33, 2},
    };
    for (const VeryLongCase &c : cases) {
        SavFixture fixture = WithRecords(c.records);
        // The value -2 never reaches the file; it leaves the case size to the fixture. The values
        // 0 and -1 are written as they are.
        if (c.case_units != -2)
            fixture = WithCaseUnits(fixture, c.case_units);
        // Other records stand before 7.14 in every row, so finding it always depends on stepping
        // over them correctly.
        fixture.other = OtherRecordsBefore();
        if (!c.very_long.empty()) {
            Bytes record = VeryLongRecord(c.very_long);
            fixture.other.insert(fixture.other.end(), record.begin(), record.end());
        }
        SavAnalysis analysis;
        ASSERT_EQ(Analyze(BuildSav(fixture), &analysis), SAV_OK) << c.name;
        EXPECT_EQ(analysis.variable_count, c.expected) << c.name << ": " << c.records.size() << " records";
        // The records may be counted anew for an unknown case size, but the header's figure has to
        // be reported as the file states it.
        EXPECT_EQ(analysis.header.case_units, c.case_units == -2 ? (int32_t)c.records.size() : c.case_units)
            << c.name << ": the case size stays the header's";
    }
}

/* A big-endian file, the same file with its words swapped, gives its twin's facts,
   regions and count; only the CRCs, of the bytes, differ. */
TEST(AnalysisOfHeldBytes, BigEndianFilesGiveTheirTwinsFacts)
{
    std::vector<SavVariableRecord> numeric(1), a600 = VeryLongString(600);
    SavFixture very_long = WithRecords(Joined({numeric, a600}));
    very_long.other = VeryLongRecord(std::string("V1=00600\0\t", 11));
    SavFixture weighted = WithRecords(Joined({numeric, StringVariable(20), numeric}));
    // Weight index 5 counts records from 1: one for the first numeric, three for the 20-byte
    // string, and the last numeric as the fifth.
    weighted.weight_index = 5;
    weighted.case_count = 7;
    weighted.compression = 0;
    weighted.data = Bytes(40, 0x41);
    SavFixture bytecode = WithRecords({numeric});
    // The end code goes to index 13 of 16, which leaves two bytes behind it.
    bytecode.data = DataWithCodeAt(16, 3);
    const struct {
        const char *name;
        SavFixture fixture;
        int32_t variables;
    } rows[] = {
        {"A600 named in 7.14", very_long, 2},
        {"case size 0", WithCaseUnits(very_long, 0), 2},
        {"uncompressed, weighted, 7 cases", weighted, 3},
        {"bytecode with a tail after the end code", bytecode, 1},
    };
    for (const auto &row : rows) {
        Bytes little = BuildSav(row.fixture);
        // The swapped copy has to be as long as the original, or the offsets compared below would
        // mean nothing.
        Bytes big = SwappedToBigEndian(little);
        ASSERT_EQ(big.size(), little.size()) << row.name;
        SavAnalysis a, b;
        ASSERT_EQ(Analyze(little, &a), SAV_OK) << row.name;
        ASSERT_EQ(Analyze(big, &b), SAV_OK) << row.name;
        EXPECT_FALSE(a.header.big_endian) << row.name;
        EXPECT_TRUE(b.header.big_endian) << row.name;
        // Both counts are held to a fixed number as well as to the same one, so an error common to
        // both byte orders can't pass unseen.
        EXPECT_EQ(b.variable_count, row.variables) << row.name;
        EXPECT_EQ(a.variable_count, row.variables) << row.name;
        EXPECT_EQ(b.header.case_units, a.header.case_units) << row.name;
        EXPECT_EQ(b.header.compression, a.header.compression) << row.name;
        EXPECT_EQ(b.header.weight_index, a.header.weight_index) << row.name;
        EXPECT_EQ(b.header.case_count, a.header.case_count) << row.name;
        EXPECT_EQ(Hex(b.data_start), Hex(a.data_start)) << row.name;
        EXPECT_EQ(b.data_length, a.data_length) << row.name;
        EXPECT_EQ(b.tail_distance, a.tail_distance) << row.name;
        uint32_t unprocessed;
        // The header CRC is taken over the swapped bytes as they lie in the file, not over the
        // words after swapping them back.
        EXPECT_EQ(Hex(b.crc_header), Hex(Crc32Bytewise(big.data(), 176, &unprocessed))) << row.name;
    }
}

/* Walks that would read past the end of the file stop with 0, never read beyond it. */
TEST(AnalysisOfHeldBytes, CountWalkStaysInsideTheFile)
{
    struct Case {
        const char *name;
        int32_t case_units;
        Bytes other;
    };
    // With the 4 bytes put in front and the terminator behind, these files are 188, 212 and 200
    // bytes. In the first, the first record is cut off after 12 bytes. In the second, the second
    // record starts at 208 with 4 bytes left. In the third, a label flag of 1 calls for a length
    // word at 208, past the end at 200.
    const Case cases[] = {
        {"record words beyond the end", 5, {}},
        {"a second record beyond the end", 2, Bytes(24, 0)},
        {"label length beyond the end", 1, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SavFixture fixture = Minimal();
        fixture.case_units = c.case_units;
        /* The other bytes begin at the first record's type word minus 4. */
        fixture.other = Bytes(4, 0);
        // A row's own bytes start at offset 180, which is the first record's type word; its label
        // flag and missing count follow at 184 and 188.
        fixture.other.insert(fixture.other.end(), c.other.begin(), c.other.end());
        Bytes bytes = BuildSav(fixture);
        SavAnalysis analysis;
        ASSERT_EQ(Analyze(bytes, &analysis), SAV_OK) << c.name;
        EXPECT_EQ(analysis.variable_count, 0) << c.name;
    }
}

// Sets each header field to a value of its own, so that a field read from a wrong offset shows,
// and checks the two CRCs that cover the file up to the data.
TEST(AnalysisOfHeldBytes, HeaderFactsAndChecksums)
{
    SavFixture fixture = WithRecords({SavVariableRecord(), SavVariableRecord()});
    // Holds bytes above 0x7F, which have to come back unchanged. The literal is split because "de"
    // right after \xFC would be read as further hex digits. The whole is 25 bytes, the length
    // compared below.
    fixture.product = "@(#) SPSS DATA FILE \xE9t\xFC" "de";
    fixture.case_count = 12;
    fixture.weight_index = 2;
    fixture.compression = 0;
    fixture.creation_date = "01 Jan 99";
    fixture.creation_time = "23:59:58";
    Bytes bytes = BuildSav(fixture);
    SavAnalysis analysis;
    ASSERT_EQ(Analyze(bytes, &analysis), SAV_OK);
    EXPECT_EQ(std::string(analysis.header.product_name, 25), "@(#) SPSS DATA FILE \xE9t\xFC" "de");
    EXPECT_EQ(analysis.header.case_units, 2);
    EXPECT_EQ(analysis.header.case_count, 12);
    EXPECT_EQ(analysis.header.weight_index, 2);
    EXPECT_EQ(analysis.header.compression, 0);
    EXPECT_EQ(std::string(analysis.header.creation_date, 9), "01 Jan 99");
    EXPECT_EQ(std::string(analysis.header.creation_time, 8), "23:59:58");
    uint32_t unprocessed;
    uint32_t header = Crc32Bytewise(bytes.data(), 176, &unprocessed);
    // Starts right after the header and covers the terminator too: two records of 32 bytes and 8
    // more, 72 in all.
    uint32_t dictionary = Crc32Bytewise(bytes.data() + 176, analysis.dictionary_length, &unprocessed);
    EXPECT_EQ(analysis.crc_header, header) << Hex(analysis.crc_header) << " vs " << Hex(header);
    EXPECT_EQ(analysis.crc_dictionary, dictionary) << Hex(analysis.crc_dictionary) << " vs " << Hex(dictionary);
    EXPECT_EQ(analysis.dictionary_length, 2u * 32 + 8);
}

/* Every prefix of a rich file: the right code, and nothing read beyond its end. */
TEST(AnalyzeSav, CutAtEveryLength)
{
    SavFixture fixture = WithRecords({Labelled(5, 2), SavVariableRecord()});
    std::vector<SavVariableRecord> strings = StringVariable(17);
    fixture.records.insert(fixture.records.end(), strings.begin(), strings.end());
    fixture.other = {1, 2, 3};
    fixture.data = DataWithCodeAt(30, 4);
    Bytes whole = BuildSav(fixture);
    // The first length at which the file can be analysed: the end of the records, the three other
    // bytes and the 8-byte terminator.
    size_t terminator_end = RecordsEnd(fixture) + fixture.other.size() + 8;

    for (size_t length = 0; length <= whole.size(); length++) {
        Bytes cut(whole.begin(), whole.begin() + length);
        // The limits are tested in the analyser's order. Below 184 bytes the size is refused; from
        // there up to the terminator's last byte the search fails; beyond it a cut only shortens
        // the data, which is no error.
        int expected = length < 184 ? SAV_ERROR_SIZE : length < terminator_end ? SAV_ERROR_NO_TERMINATION : SAV_OK;
        SavAnalysis in_memory;
        ASSERT_EQ(Analyze(cut, &in_memory), expected) << "in memory, cut at " << length;
        SavAnalysis from_file;
        std::string path = WriteTempFile("cut.sav", cut);
        ASSERT_EQ(AnalyzePathMapped(path.c_str(), &from_file), expected) << "from a file, cut at " << length;
        // After an error code there are no results to compare.
        if (expected != SAV_OK)
            continue;
        EXPECT_EQ(in_memory.data_start, terminator_end) << "cut at " << length;
        // Holds at every cut, whether or not the end code is still there. Uncut, the 30 bytes of
        // data split into 27 and a tail of 3; with the code cut off, all that remains is data and
        // the tail is 0.
        EXPECT_EQ(in_memory.data_start + in_memory.data_length + (uint32_t)in_memory.tail_distance, length)
            << "cut at " << length;
        EXPECT_EQ(in_memory.data_length, from_file.data_length) << "cut at " << length;
        EXPECT_EQ(in_memory.crc_data, from_file.crc_data) << "cut at " << length;
        EXPECT_EQ(in_memory.crc_dictionary, from_file.crc_dictionary) << "cut at " << length;
        EXPECT_EQ(in_memory.variable_count, from_file.variable_count) << "cut at " << length;
    }
}

// A missing path and a directory both give the open error. The third file is 300 bytes long, above
// the minimum of 184, so it gets as far as the magic.
TEST(AnalysisOfMappedFile, FailuresOfTheFile)
{
    SavAnalysis analysis;
    EXPECT_EQ(AnalyzePathMapped((testing::TempDir() + "no-such-file.sav").c_str(), &analysis), SAV_ERROR_OPEN);
    EXPECT_EQ(AnalyzePathMapped(testing::TempDir().c_str(), &analysis), SAV_ERROR_OPEN) << "a directory";
    Bytes not_spss(300, 'x');
    EXPECT_EQ(AnalyzePathMapped(WriteTempFile("text.sav", not_spss).c_str(), &analysis), SAV_ERROR_MAGIC);
}

/* Uncompressed, two numeric variables: data of units units and extra bytes. */
Bytes Uncompressed(size_t units, size_t extra)
{
    // Two numeric variables make a case 16 bytes, or two units. An odd number of units, or any
    // extra bytes, therefore leaves the last case incomplete.
    SavFixture fixture;
    fixture.compression = 0;
    fixture.records = std::vector<SavVariableRecord>(2);
    fixture.data = Bytes(units * 8 + extra, 0x40);
    return BuildSav(fixture);
}

// A file without records or data, so that the outcome rests on the magic and the compression
// alone.
Bytes WithMagic(const char *magic, int32_t compression)
{
    SavFixture fixture = Minimal();
    fixture.magic = magic;
    fixture.compression = compression;
    return BuildSav(fixture);
}

Bytes OneByteShort(Bytes bytes)
{
    bytes.pop_back();
    return bytes;
}

/* The door's readings of one file: the path mapped, the path with a small file read whole,
   the caller's mapping, the bytes held. Each gives the same result, the same analysis and
   the same data check; a large file takes the mapping (past 64 KiB) and the check on a
   thread of its own (past 1 MiB). */
TEST(AnalysisDoor, EveryReadingGivesTheSameResult)
{
    // 131074 units of 8 bytes are 1048592 bytes of data, 16 more than 1 MiB, and make 65537 whole
    // cases. Four bytes on top begin case 65538, the one named in the expected text.
    const size_t kLargeUnits = 2 * 65537;
    const struct Row {
        const char *name;
        Bytes file;
        int expected;
        const char *missing;   /* what the data check finds missing; "" when nothing */
    } rows[] = {
        {"whole, small", Uncompressed(6, 0), SAV_OK, ""},
        {"cut short, small", Uncompressed(2, 4), SAV_OK, "the data end inside case 2, after 1 whole case"},
        {"whole, past 1 MiB", Uncompressed(kLargeUnits, 0), SAV_OK, ""},
        {"cut short, past 1 MiB", Uncompressed(kLargeUnits, 4), SAV_OK,
         "the data end inside case 65538, after 65537 whole cases"},
        {"zlib, its data not checked", WithMagic(SAV_MAGIC_ZLIB, 2), SAV_OK, ""},
        {"a foreign magic", WithMagic("$FL4", 0), SAV_ERROR_MAGIC, ""},
        {"183 bytes", OneByteShort(BuildSav(Minimal())), SAV_ERROR_SIZE, ""},
    };
    // The bytes must come first: their result is kept in held, and the three readings after them
    // are compared with it. The names below follow the same order.
    const SavReading readings[] = {SAV_READ_BYTES, SAV_READ_MAPPED, SAV_READ_SMALL_WHOLE, SAV_READ_MAPPING};
    const char *const reading_names[] = {"bytes", "mapped", "small whole", "caller's mapping"};
    for (const Row &row : rows) {
        std::string path = WriteTempFile("door.sav", row.file);
        SavAnalysis held;
        for (int r = 0; r < 4; r++) {
            std::string name = std::string(row.name) + ", " + reading_names[r];
            SavFile file = {};
            SavAnalysisOptions options = {};
            options.reading = readings[r];
            options.path = path.c_str();
            options.bytes = row.file.data();
            options.size = row.file.size();
            /* The caller's own opening refuses what is too small as the door does. */
            int code = SAV_OK;
            // Only the last reading opens the file here. If that fails, AnalyzeSav isn't called,
            // and the code from opening or mapping is held to the row's expectation in its place.
            if (readings[r] == SAV_READ_MAPPING && (code = OpenSavFile(path.c_str(), UINT64_MAX, &file)) == SAV_OK)
                code = MapSavFile(path.c_str(), &file);
            options.mapping = &file;
            DataCheck check;
            // Preset to the opposite of what a whole file gives, so the test notices when the
            // check never writes its result.
            check.cut_short = true;
            options.data_check = &check;
            SavAnalysis analysis;
            if (code == SAV_OK)
                code = AnalyzeSav(&options, &analysis);
            // Comes before the assertions, because a failed ASSERT returns from the test and would
            // leave the caller's mapping open.
            SavFileRelease(&file);
            ASSERT_EQ(code, row.expected) << name;
            if (code != SAV_OK)
                continue;
            EXPECT_EQ(check.cut_short, row.missing[0] != '\0') << name;
            EXPECT_EQ(check.missing, row.missing) << name;
            if (readings[r] == SAV_READ_BYTES) {
                // The bytes' own result has nothing to be compared with yet.
                held = analysis;
                continue;
            }
            EXPECT_EQ(analysis.file_size, held.file_size) << name << ": " << Hex(analysis.file_size);
            EXPECT_EQ(analysis.data_start, held.data_start) << name << ": " << Hex(analysis.data_start);
            EXPECT_EQ(analysis.data_length, held.data_length) << name << ": " << Hex(analysis.data_length);
            EXPECT_EQ(analysis.crc_header, held.crc_header) << name << ": " << Hex(analysis.crc_header);
            EXPECT_EQ(analysis.crc_dictionary, held.crc_dictionary) << name << ": " << Hex(analysis.crc_dictionary);
            EXPECT_EQ(analysis.crc_data, held.crc_data) << name << ": " << Hex(analysis.crc_data);
            EXPECT_EQ(analysis.variable_count, held.variable_count) << name;
        }
    }
}

/* A small file read whole goes into the caller's room, which keeps it for the next. */
TEST(AnalysisDoor, SmallFileReadIntoTheCallersRoom)
{
    Bytes file = Uncompressed(6, 0);
    std::string path = WriteTempFile("room.sav", file);
    std::vector<unsigned char> room;
    SavAnalysisOptions options = {};
    options.reading = SAV_READ_SMALL_WHOLE;
    options.path = path.c_str();
    options.room = &room;
    SavAnalysis analysis;
    ASSERT_EQ(AnalyzeSav(&options, &analysis), SAV_OK);
    // Compares size and content: the room must hold the file's bytes and nothing beyond them.
    EXPECT_TRUE(room == file) << "the room holds " << room.size() << " bytes of " << file.size();
}

// Codes outside 1 to 8, success included, give an empty text and not a null pointer, which the
// string comparison would reject.
TEST(SavResultMessage, TextsOfTheCodes)
{
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {0, ""},
        {1, "ERROR 1  File open error"},
        {2, "ERROR 2  Not a SPSS file"},
        {3, "ERROR 3  File read error"},
        {4, "ERROR 4  Seems not to be a SPSS file"},
        {5, "ERROR 5  Unable to create file mapping"},
        {6, "ERROR 6  Unable to map view of file"},
        {7, "ERROR 7  Corrupt file: dictionary termination record not found"},
        {8, "ERROR 8  File read error while computing CRC32"},
        {9, ""},
        {-1, ""},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(SavResultMessage(c.code), c.text) << "code " << c.code;
}

}  // namespace

/* The steps a progress hook sees, and what it may stop. */
struct ProgressSeen {
    std::vector<uint64_t> done;
    uint64_t size = 0;
    size_t stop_after = SIZE_MAX;  /* steps to let through before asking to stop */
};

// Records the figure first and answers afterwards, so the step that asks for the stop is in the
// list as well. With stop_after 2 the first two calls return true, the third returns false, and
// three figures are kept.
static bool RecordProgress(uint64_t done, uint64_t size, void *context)
{
    ProgressSeen *seen = (ProgressSeen *)context;
    seen->done.push_back(done);
    seen->size = size;
    return seen->done.size() <= seen->stop_after;
}

/* Data of two and a half steps, so that the data region is fed in three pieces. */
/* The file at path mapped, with a progress hook. */
int AnalyzeWithProgress(const std::string &path, const SavProgress *progress, SavAnalysis *analysis)
{
    SavAnalysisOptions options = {};
    options.reading = SAV_READ_MAPPED;
    options.path = path.c_str();
    options.progress = progress;
    return AnalyzeSav(&options, analysis);
}

TEST(AnalysisDoor, ProgressReportsEachStepAndStops)
{
    SavFixture fixture;
    fixture.compression = 0;
    // Two full steps and a half one: the last piece is shorter than a step, so its figure has to
    // be the file's size and not a multiple of the step.
    fixture.data.assign(SAV_PROGRESS_STEP * 5 / 2, 0x5A);
    Bytes bytes = BuildSav(fixture);
    std::string path = WriteTempFile("progress.sav", bytes);
    SavAnalysis plain;
    ASSERT_EQ(AnalyzePathMapped(path, &plain), SAV_OK);

    ProgressSeen seen;
    SavProgress progress = {RecordProgress, &seen};
    SavAnalysis reported;
    ASSERT_EQ(AnalyzeWithProgress(path, &progress, &reported), SAV_OK);
    // Compares the whole structure at once, so every field takes part, not only those named in
    // other tests.
    EXPECT_EQ(memcmp(&plain, &reported, sizeof plain), 0) << "the same analysis with a progress hook";
    EXPECT_EQ(seen.size, bytes.size());
    /* The header, the dictionary, then the data in three steps, each past the one before. */
    uint64_t data_start = plain.data_start;
    std::vector<uint64_t> expected = {SAV_HEADER_SIZE, data_start, data_start + SAV_PROGRESS_STEP,
                                      data_start + 2ull * SAV_PROGRESS_STEP, bytes.size()};
    ASSERT_EQ(seen.done.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(seen.done[i], expected[i]) << "step " << i << ": 0x" << std::hex << seen.done[i];

    // The stops fall on the header, on the first piece of data and on the very last figure. Even
    // that last one, with every byte already passed, must give SAV_CANCELLED.
    for (size_t stop_after : {0, 2, 4}) {
        ProgressSeen stopping;
        stopping.stop_after = stop_after;
        SavProgress asked = {RecordProgress, &stopping};
        SavAnalysis stopped;
        // A fill that no analysis of this file would give as its size; finding it intact
        // afterwards shows that a cancelled run left the caller's structure alone.
        memset(&stopped, 0xEE, sizeof stopped);
        EXPECT_EQ(AnalyzeWithProgress(path, &asked, &stopped), SAV_CANCELLED) << stop_after;
        EXPECT_EQ(stopping.done.size(), stop_after + 1) << "no step after the stop, stop after " << stop_after;
        EXPECT_EQ(stopped.file_size, 0xEEEEEEEEu) << "nothing written, stop after " << stop_after;
    }
}

/* With the data check beside the CRCs: the figures are the bytes both have passed, they
   never go back and end at the file's size, the check finds what it finds without a hook,
   and a stop asked for stops both. */
TEST(AnalysisDoor, ProgressWithTheDataCheckTellsBothAndStopsBoth)
{
    SavFixture fixture;
    fixture.compression = 1;
    fixture.records = std::vector<SavVariableRecord>(1);
    /* Command 1 in every place: a case a byte, walked a step at a time. */
    fixture.data.assign(SAV_PROGRESS_STEP * 5 / 2, 0x01);
    // Claims one case more than the data hold, so that the check has something to report and the
    // runs with and without a hook can be compared by it.
    fixture.case_count = (int32_t)fixture.data.size() + 1;
    Bytes bytes = BuildSav(fixture);
    std::string path = WriteTempFile("progress_checked.sav", bytes);
    SavAnalysis plain;
    DataCheck plain_check;
    SavAnalysisOptions options = {};
    options.reading = SAV_READ_MAPPED;
    options.path = path.c_str();
    options.data_check = &plain_check;
    ASSERT_EQ(AnalyzeSav(&options, &plain), SAV_OK);
    ASSERT_TRUE(plain_check.cut_short) << "the fixture says it holds one case more";

    ProgressSeen seen;
    SavProgress progress = {RecordProgress, &seen};
    SavAnalysis reported;
    DataCheck check;
    // The same options serve again with the reading and path unchanged; only the hook and the
    // place for the check's result are new.
    options.progress = &progress;
    options.data_check = &check;
    ASSERT_EQ(AnalyzeSav(&options, &reported), SAV_OK);
    EXPECT_EQ(memcmp(&plain, &reported, sizeof plain), 0) << "the same analysis with a progress hook";
    EXPECT_TRUE(check.checked);
    EXPECT_EQ(check.cut_short, plain_check.cut_short);
    EXPECT_EQ(check.missing, plain_check.missing);
    EXPECT_EQ(check.extra, plain_check.extra);
    // Has to be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(seen.done.empty());
    EXPECT_EQ(seen.done.back(), bytes.size()) << "the last figure: 0x" << std::hex << seen.done.back();
    // Equal neighbours are allowed: a figure may repeat while one of the two workers is behind,
    // but it may not fall.
    for (size_t i = 1; i < seen.done.size(); i++)
        EXPECT_LE(seen.done[i - 1], seen.done[i]) << "step " << i << ": 0x" << std::hex << seen.done[i];

    // Stops at the first and at the second figure. The count below shows that once the hook has
    // said no, neither the CRCs nor the check calls it again.
    for (size_t stop_after : {0, 1}) {
        ProgressSeen stopping;
        stopping.stop_after = stop_after;
        SavProgress asked = {RecordProgress, &stopping};
        options.progress = &asked;
        SavAnalysis stopped;
        EXPECT_EQ(AnalyzeSav(&options, &stopped), SAV_CANCELLED) << stop_after;
        EXPECT_EQ(stopping.done.size(), stop_after + 1) << "no step after the stop, stop after " << stop_after;
    }
}
