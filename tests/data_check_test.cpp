// The check of the data's end on files long enough for its walk of whole groups, eight
// commands a step: padding inside the data, a padding byte beside command 1 (where a
// shortcut test for a zero byte would see a second one), a cut raw unit, a short count.
// And the walk split into parts walked at once, whose starts may fall on raw units; and
// the case layout read from the records' types and widths alone, on dictionaries the
// dictionary's reader refuses. And a decoding's end taken for the walk.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data_check.h"
#include "data/values_fingerprint.h"
#include "data/values_source.h"
#include "dictionary/record_reader.h"
#include "data_fixture.h"
#include "sav_fixture.h"

namespace {

enum { CASES = 40, VARIABLES = 2 };

/* The check of file's bytes, as a mapping or as bytes held. */
DataCheck CheckOf(const Bytes &file, bool mapped, const DataSeen *seen = NULL, DataCheckProgress *progress = NULL)
{
    DataCheckOptions options;
    options.mapped = mapped;
    options.seen = seen;
    options.progress = progress;
    DataCheck check;
    CheckDataEnd(file.data(), file.size(), &options, &check);
    return check;
}

struct Shape {
    bool extra_groups;   /* two groups of padding and one number each: one more case */
    bool end_code;
    size_t cut;          /* bytes taken off the end */
};

Bytes FileOf(const Shape &shape, int32_t case_count)
{
    std::vector<FixtureUnit> units;
    for (int i = 0; i < CASES * VARIABLES; i++)
        units.push_back(i % 3 == 0 ? Number(0.5 + i) : Number(i % 50));
    Bytecode bytecode = EncodeBytecode(units, 100, shape.end_code);
    Bytes data = bytecode.bytes;
    if (shape.extra_groups) {
        const unsigned char group[] = {0, 0, 0, 1, 0, 0, 0, 0};
        for (int copy = 0; copy < 2; copy++)
            data.insert(data.begin() + (long)bytecode.group_start.at(3), group, group + sizeof group);
    }
    data.resize(data.size() - shape.cut);
    SavFixture fixture;
    fixture.compression = 1;
    fixture.case_count = case_count;
    fixture.records = std::vector<SavVariableRecord>(VARIABLES);
    fixture.data = data;
    return BuildSav(fixture);
}

TEST(DataCheck, WholeGroupsAreCountedWithTheirPaddingAndRawUnits)
{
    struct Row {
        const char *name;
        Shape shape;
        int32_t case_count;
        const char *missing;   /* "" when whole */
        const char *extra;     /* bytes past the cases the file holds: "" when none */
    } rows[] = {
        {"whole, end code", {false, true, 0}, CASES, "", ""},
        {"whole, no count", {false, false, 0}, -1, "", ""},
        {"padding beside command 1", {true, true, 0}, CASES + 1, "", ""},
        {"padding, one case short", {true, true, 0}, CASES + 2,
         "the data end after 41 cases, though the file says it holds 42", ""},
        {"last raw unit cut, no count", {false, false, 5}, -1, "the data end inside case 40, after 39 whole cases", ""},
        {"last raw unit cut", {false, false, 5}, CASES, "the data end inside case 40 of the 40 the file says it holds",
         ""},
        {"last raw unit cut, past the count", {false, false, 5}, CASES - 2, "",
         "the data end inside case 40, beyond the 38 the file says it holds"},
    };
    for (const Row &row : rows) {
        Bytes file = FileOf(row.shape, row.case_count);
        DataCheck check = CheckOf(file, true);
        EXPECT_TRUE(check.checked) << row.name;
        EXPECT_EQ(check.cut_short, row.missing[0] != '\0') << row.name;
        EXPECT_EQ(check.missing, row.missing) << row.name;
        EXPECT_EQ(check.extra, row.extra) << row.name;
    }
}

/* The cases of file decoded for their fingerprints, and what the decoding found at the
   data's end. */
DataSeen SeenByDecoding(const Bytes &file)
{
    ValuesSource source;
    OpenValuesBytes(file.data(), file.size(), &source);
    DataSeen seen;
    FingerprintOptions options;
    options.seen = &seen;
    ValuesFingerprint fingerprint;
    FingerprintValuesWith(&source, &options, &fingerprint);
    CloseValuesSource(&source);
    return seen;
}

std::string CheckText(const DataCheck &check)
{
    return std::string(check.checked ? "checked" : "unchecked") + (check.cut_short ? ", cut short: " : ", whole: ") +
           check.missing + " | " + check.extra;
}

/* A decoding's end stands in for the walk where it read the same data whole: the check
   says what the walk says, of data whole, cut short, past their count, or whose decoding
   stopped at damage of its own (blanks in a number), and of a decoding said to be whole
   but made by facts other than the check's. */
TEST(DataCheck, ADecodingsEndStandsForTheWalkOnlyWhereItReadTheSameDataWhole)
{
    std::vector<FixtureUnit> units;
    for (int i = 0; i < CASES * VARIABLES; i++)
        units.push_back(i == 7 ? Text("        ") : Number(i % 50));
    SavFixture blanks;
    blanks.compression = 1;
    blanks.case_count = CASES;
    blanks.records = std::vector<SavVariableRecord>(VARIABLES);
    blanks.data = EncodeBytecode(units, 100, true).bytes;
    struct Row {
        const char *name;
        Bytes file;
        bool decoded_whole;
    } rows[] = {
        {"whole, end code", FileOf({false, true, 0}, CASES), true},
        {"whole, no count", FileOf({false, false, 0}, -1), true},
        {"padding beside command 1", FileOf({true, true, 0}, CASES + 1), true},
        {"padding, one case short", FileOf({true, true, 0}, CASES + 2), false},
        {"more cases than the count", FileOf({false, true, 0}, CASES - 1), false},
        {"last raw unit cut", FileOf({false, false, 5}, CASES), false},
        {"last raw unit cut, no count", FileOf({false, false, 5}, -1), false},
        {"last raw unit cut, past the count", FileOf({false, false, 5}, CASES - 2), false},
        {"blanks in a number", BuildSav(blanks), false},
    };
    struct Other {
        const char *name;
        void (*change)(DataLayout *layout);
    } others[] = {
        {"the decoding's own", NULL},
        {"another case count", [](DataLayout *layout) { layout->case_count++; }},
        {"another data start", [](DataLayout *layout) { layout->data_start += 8; }},
        {"other case units", [](DataLayout *layout) { layout->case_units++; }},
        {"another file size", [](DataLayout *layout) { layout->file_size -= 8; }},
        {"another storage", [](DataLayout *layout) { layout->compression = DATA_UNCOMPRESSED; }},
    };
    for (const Row &row : rows) {
        DataCheck walked = CheckOf(row.file, true);
        ASSERT_TRUE(walked.checked) << row.name;
        DataSeen decoded = SeenByDecoding(row.file);
        EXPECT_EQ(decoded.whole, row.decoded_whole) << row.name << ": 0x" << std::hex << decoded.cases << " cases";
        for (const Other &other : others) {
            DataSeen seen = decoded;
            if (other.change != NULL) {
                seen.whole = true;
                other.change(&seen.layout);
            }
            for (bool mapped : {true, false}) {
                DataCheck taken = CheckOf(row.file, mapped, &seen);
                EXPECT_EQ(CheckText(taken), CheckText(walked))
                    << row.name << ", " << other.name << (mapped ? ", mapped" : ", held");
            }
        }
    }
}

/* A check told how far it has come: through the whole file when let run, and nothing
   checked when asked to stop before it walks; data that need no walk are checked all the
   same. */
TEST(DataCheck, ProgressCountsTheBytesPassedAndStopsTheWalk)
{
    Bytes bytecode = FileOf({false, true, 0}, CASES);
    SavFixture plain;
    plain.compression = 0;
    plain.records = std::vector<SavVariableRecord>(VARIABLES);
    plain.case_count = CASES;
    plain.data.assign(CASES * VARIABLES * 8, 0);
    Bytes uncompressed = BuildSav(plain);
    struct Row {
        const char *name;
        const Bytes *file;
        bool stop;
        bool checked;
    } rows[] = {
        {"bytecode, let run", &bytecode, false, true},
        {"bytecode, stopped", &bytecode, true, false},
        {"uncompressed, stopped: nothing to walk", &uncompressed, true, true},
    };
    for (const Row &row : rows) {
        for (bool mapped : {true, false}) {
            DataCheckProgress progress;
            progress.stop.store(row.stop);
            DataCheck check = CheckOf(*row.file, mapped, NULL, &progress);
            EXPECT_EQ(check.checked, row.checked) << row.name << (mapped ? ", mapped" : ", held");
            EXPECT_FALSE(check.cut_short) << row.name;
            if (!row.stop) {
                EXPECT_EQ(progress.passed.load(), row.file->size())
                    << row.name << ": 0x" << std::hex << progress.passed.load();
            }
        }
    }
}

/* Eight bytes of bytecode: a group's commands, or a raw unit. */
typedef std::array<unsigned char, 8> Word;

const Word kEightUnits = {{1, 1, 1, 1, 1, 1, 1, 1}};
const Word kTwoRaw = {{1, 253, 253, 1, 1, 1, 1, 1}};      /* eight units, two of them raw */
const Word kAllRaw = {{253, 253, 253, 253, 253, 253, 253, 253}};
const Word kOneAndAHalf = {{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}};  /* raw 1.5: as commands, two units */
const Word kEndAfterThree = {{1, 1, 1, 252, 0, 0, 0, 0}};

struct Run {
    Word word;
    int times;
};

Bytes WordsOf(const std::vector<Run> &runs, size_t cut = 0)
{
    Bytes bytes;
    for (const Run &run : runs)
        for (int i = 0; i < run.times; i++)
            bytes.insert(bytes.end(), run.word.begin(), run.word.end());
    bytes.resize(bytes.size() - cut);
    return bytes;
}

/* Words 0-11 groups, 12 a group with two raw units (13, 14), 15-26 groups, 27 the end
   code's group: 96 + 8 + 96 + 3 units. */
Bytes RawBetweenGroups(bool garbage_after_end)
{
    return WordsOf({{kEightUnits, 12}, {kTwoRaw, 1}, {kOneAndAHalf, 2}, {kEightUnits, 12}, {kEndAfterThree, 1},
                    {kAllRaw, garbage_after_end ? 10 : 0}});
}

/* Words 0-9 groups, 10 a group of eight raw units (11-18), the fourth of them all raw
   codes, whose guess jumps nine words, past the group at 19; 19-38 groups, 39 the end:
   80 + 8 + 160 + 3 units. */
Bytes RawRunWithALookAlike()
{
    return WordsOf({{kEightUnits, 10}, {kAllRaw, 1}, {kOneAndAHalf, 3}, {kAllRaw, 1}, {kOneAndAHalf, 4},
                    {kEightUnits, 20}, {kEndAfterThree, 1}});
}

/* Every word all raw codes: groups at 0, 9, ..., 45 of eight raw units each, the end at
   54. A guess started off those places keeps nine words off them and never meets them;
   near the end it reads the end code's word as a raw unit and ends cut short. 48 + 3. */
Bytes NothingButRawCodes()
{
    return WordsOf({{kAllRaw, 54}, {kEndAfterThree, 1}});
}

TEST(DataCheck, WalkInPartsCountsAsTheWalkInOne)
{
    struct Row {
        const char *name;
        Bytes bytecode;
        uint64_t part_bytes;
        uint64_t units;
        bool cut;
    } rows[] = {
        {"a part starts on the first of two raw units", RawBetweenGroups(false), 13 * 8, 203, false},
        {"a part starts on the second raw unit", RawBetweenGroups(false), 14 * 8, 203, false},
        {"a part starts on the group before them", RawBetweenGroups(false), 12 * 8, 203, false},
        {"parts of one word", RawBetweenGroups(false), 8, 203, false},
        {"a part starts on the end code", RawBetweenGroups(true), 27 * 8, 203, false},
        {"a part starts past the end code", RawBetweenGroups(true), 29 * 8, 203, false},
        {"a guess inside a run of raw units jumps past a group", RawRunWithALookAlike(), 12 * 8, 251, false},
        {"a guess starts on the look-alike", RawRunWithALookAlike(), 14 * 8, 251, false},
        {"guesses that never meet the walk", NothingButRawCodes(), 7 * 8, 51, false},
        {"guesses of one word each", NothingButRawCodes(), 8, 51, false},
        {"the last raw unit cut, a part starting on it",
         WordsOf({{kEightUnits, 12}, {kTwoRaw, 1}, {kOneAndAHalf, 2}, {kEightUnits, 12}, {kTwoRaw, 1},
                  {kOneAndAHalf, 2}}, 4), 28 * 8, 202, true},
        {"the last raw unit cut, parts across the groups",
         WordsOf({{kEightUnits, 12}, {kTwoRaw, 1}, {kOneAndAHalf, 2}, {kEightUnits, 12}, {kTwoRaw, 1},
                  {kOneAndAHalf, 2}}, 4), 13 * 8, 202, true},
        {"a group cut inside its commands", WordsOf({{kEightUnits, 20}, {kEightUnits, 1}}, 3), 10 * 8, 165, true},
        {"no end code, the data end after a group", WordsOf({{kEightUnits, 20}}), 3 * 8, 160, false},
    };
    for (const Row &row : rows) {
        const BytecodeWalkPlan plans[] = {
            {row.bytecode.size(), 1, false},
            {row.part_bytes, 1, false},
            {row.part_bytes, 3, true},
        };
        for (const BytecodeWalkPlan &plan : plans) {
            BytecodeUnits counted = {0x5A5A, true};
            EXPECT_TRUE(CountBytecodeUnits(row.bytecode.data(), row.bytecode.size(), 0, &plan, &counted)) << row.name;
            EXPECT_EQ(counted.units, row.units) << row.name << ", parts of " << plan.part_bytes << " bytes, "
                                                << plan.threads << " threads";
            EXPECT_EQ(counted.cut, row.cut) << row.name << ", parts of " << plan.part_bytes << " bytes, "
                                            << plan.threads << " threads";
        }
    }
}

/* An extension record of element size and count, its data zeros but for the 64-bit word
   at data offset 8 (the case count of 7.16). */
Bytes Extension(int32_t subtype, int32_t size, int32_t count, int64_t second_word)
{
    Bytes bytes;
    PutWord(&bytes, 7);
    PutWord(&bytes, subtype);
    PutWord(&bytes, size);
    PutWord(&bytes, count);
    Bytes data((size_t)size * (size_t)count, 0);
    for (size_t i = 0; i < 8 && 8 + i < data.size(); i++)
        data[8 + i] = (unsigned char)((uint64_t)second_word >> (8 * i));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

Bytes Words(std::initializer_list<int32_t> words)
{
    Bytes bytes;
    for (int32_t word : words)
        PutWord(&bytes, word);
    return bytes;
}

Bytes Joined(Bytes first, const Bytes &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

SavVariableRecord Width(int32_t width)
{
    SavVariableRecord record;
    record.type = width;
    return record;
}

TEST(DataCheck, TheCaseLayoutIsReadWhereTheDictionaryReaderReadsItWhole)
{
    struct Row {
        const char *name;
        std::vector<SavVariableRecord> records;
        Bytes other;
        int32_t case_count;
        int32_t compression;
        size_t cases;            /* whole cases of two units in the data */
        bool terminated;
        bool checked;
        const char *missing;
    } rows[] = {
        {"whole", {Width(0), Width(0)}, {}, 3, 0, 3, true, true, ""},
        {"one case short", {Width(0), Width(0)}, {}, 3, 0, 2, true, true,
         "the data end after 2 cases, though the file says it holds 3"},
        {"a string and its continuation", {Width(9), Width(-1)}, {}, 3, 0, 2, true, true,
         "the data end after 2 cases, though the file says it holds 3"},
        {"7.16 gives the count", {Width(0), Width(0)}, Extension(16, 8, 2, 3), -1, 0, 2, true, true,
         "the data end after 2 cases, though the file says it holds 3"},
        {"the last 7.16 counts", {Width(0), Width(0)},
         Joined(Extension(16, 8, 2, 9), Extension(16, 8, 2, 3)), -1, 0, 2, true, true, "the data end after 2 cases, though the file says it holds 3"},
        {"a 7.16 of another shape says nothing", {Width(0), Width(0)}, Extension(16, 4, 4, 3), -1, 0, 2, true, true, ""},
        {"the header's count before 7.16's", {Width(0), Width(0)}, Extension(16, 8, 2, 9), 2, 0, 2, true, true, ""},
        {"a continuation first", {Width(-1), Width(0)}, {}, 2, 0, 2, true, false, ""},
        {"a continuation after a number", {Width(0), Width(-1)}, {}, 2, 0, 2, true, false, ""},
        {"a variable where a continuation is due", {Width(9), Width(0)}, {}, 2, 0, 2, true, false, ""},
        {"no termination record", {Width(0), Width(0)}, {}, 2, 0, 0, false, false, ""},
        {"an unknown record", {Width(0), Width(0)}, Words({5, 0}), 2, 0, 2, true, false, ""},
        {"variables of value labels alone", {Width(0), Width(0)}, Words({4, 1, 1}), 2, 0, 2, true, false, ""},
        {"value labels of a negative count", {Width(0), Width(0)}, Words({3, -1}), 2, 0, 2, true, false, ""},
        {"an extension of negative size", {Width(0), Width(0)}, Words({7, 3, -4, 8}), 2, 0, 2, true, false, ""},
        {"a variable of width 256", {Width(0), Width(256)}, {}, 2, 0, 2, true, false, ""},
        {"zlib data", {Width(0), Width(0)}, {}, 2, 2, 2, true, false, ""},
    };
    for (const Row &row : rows) {
        SavFixture fixture;
        fixture.compression = row.compression;
        fixture.case_count = row.case_count;
        fixture.records = row.records;
        fixture.other = row.other;
        fixture.terminated = row.terminated;
        fixture.data = Bytes(row.cases * 2 * 8, 0x40);
        Bytes file = BuildSav(fixture);
        DataCheck mapped = CheckOf(file, true), held = CheckOf(file, false);
        SavDictionary dictionary;
        ReadDictionaryBytes(file.data(), file.size(), &dictionary);
        bool read_whole = dictionary.stop == DICTIONARY_COMPLETE && row.compression != 2;
        EXPECT_EQ(read_whole, row.checked) << row.name << ": " << dictionary.stop_reason;
        for (const DataCheck *check : {&mapped, &held}) {
            EXPECT_EQ(check->checked, row.checked) << row.name;
            EXPECT_EQ(check->missing, row.missing) << row.name;
        }
    }
}

}  // namespace
