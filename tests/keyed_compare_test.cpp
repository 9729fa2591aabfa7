// Cases matched by key, numbers within tolerances: files as bytes in memory, two numeric
// variables V0 (the key) and V1 and a string V2 of width 8, all in F8.0 and A8.
#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/case_keys.h"
#include "data/data_layout.h"
#include "data/values_compare.h"
#include "data_fixture.h"
#include "sav_fixture.h"

namespace {

struct Case {
    double key;        /* -1 for system-missing */
    double value;
    const char *text;
};

/* zlib's blocks this small, so that a few thousand cases span many of them. */
const uint32_t kZlibBlock = 4096;

/* The cases with V2 of width text_width (8 or 16), uncompressed, bytecode or zlib. */
Bytes FileOf(const std::vector<Case> &cases, int32_t compression, int32_t text_width = 8)
{
    SavFixture fixture;
    fixture.compression = compression;
    fixture.records = {SavVariableRecord(), SavVariableRecord()};
    for (const SavVariableRecord &record : StringVariable(text_width))
        fixture.records.push_back(record);
    std::vector<FixtureUnit> units;
    for (const Case &c : cases) {
        units.push_back(c.key == -1 ? Sysmis() : Number(c.key));
        units.push_back(c.value == -1 ? Sysmis() : Number(c.value));
        std::string text = c.text + std::string((size_t)text_width - strlen(c.text), ' ');
        for (size_t at = 0; at < text.size(); at += 8)
            units.push_back(Text(text.substr(at, 8)));
    }
    if (compression != DATA_ZLIB) {
        fixture.data = compression == 0 ? EncodeUncompressed(units) : EncodeBytecode(units, 0, true).bytes;
        return BuildSav(fixture);
    }
    fixture.magic = SAV_MAGIC_ZLIB;
    uint64_t data_start = BuildSav(fixture).size();
    fixture.data = EncodeZlib(EncodeBytecode(units, 0, true).bytes, data_start, kZlibBlock, 0).bytes;
    return BuildSav(fixture);
}

ValuesComparison Compare(const Bytes &a, const Bytes &b, const ValuesOptions &options)
{
    ValuesSource sources[2];
    OpenValuesBytes(a.data(), a.size(), &sources[0]);
    OpenValuesBytes(b.data(), b.size(), &sources[1]);
    ValuesComparison comparison;
    CompareValuesWith(&sources[0], &sources[1], &options, &comparison);
    for (ValuesSource &source : sources)
        CloseValuesSource(&source);
    return comparison;
}

/* "key V0 / case_a case_b: a / b" for each listed difference. */
std::string Listed(const ValuesComparison &comparison)
{
    std::string text;
    for (const ValueDifference &d : comparison.differences)
        text += d.key + " " + d.variable + " " + std::to_string(d.case_number) + "/" +
                std::to_string(d.case_number_b) + ": " + d.value[0] + " / " + d.value[1] + "\n";
    return text;
}

std::string Joined(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items)
        text += (text.empty() ? "" : "; ") + item;
    return text;
}

const std::vector<Case> kSorted = {{1, 10, "a"}, {2, 20, "b"}, {3, 30, "c"}, {4, 40, "d"}, {5, 50, "e"}};

TEST(KeyedCompare, CasesMatchWhereverTheyStand)
{
    struct Row {
        const char *name;
        std::vector<Case> b;
        bool equal;
        int64_t matched, only_a, only_b;
        const char *only_a_keys, *only_b_keys;
        bool spilled;
        const char *listed;
    } rows[] = {
        {"the same order", kSorted, true, 5, 0, 0, "", "", false, ""},
        {"shuffled", {{4, 40, "d"}, {2, 20, "b"}, {5, 50, "e"}, {1, 10, "a"}, {3, 30, "c"}}, true, 5, 0, 0, "", "",
         false, ""},
        {"one dropped, two added, one changed",
         {{5, 50, "e"}, {9, 90, "i"}, {1, 10, "a"}, {3, 31, "c"}, {2, 20, "b"}, {8, 80, "h"}}, false, 4, 1, 2, "4",
         "9; 8", false, "3 V1 3/4: 30 / 31\n"},
        {"none in common", {{7, 10, "a"}, {8, 20, "b"}}, false, 0, 5, 2, "1; 2; 3; 4; 5", "7; 8", false, ""},
        {"B empty", {}, false, 0, 5, 0, "1; 2; 3; 4; 5", "", false, ""},
    };
    for (const Row &row : rows) {
        for (int32_t compression : {0, 1, 2}) {
            ValuesOptions options;
            options.key = {"v0"};
            if (compression == 2)
                options.key_memory_bytes = 1;   /* a run for each batch */
            ValuesComparison c = Compare(FileOf(kSorted, 1), FileOf(row.b, compression % 2), options);
            std::string name = std::string(row.name) + (compression == 0   ? ", B uncompressed"
                                                        : compression == 1 ? ", B bytecode"
                                                                           : ", B bytecode, keys spilled");
            ASSERT_TRUE(c.compared) << name << ": " << c.refusal;
            EXPECT_TRUE(c.by_key) << name;
            EXPECT_EQ(c.equal, row.equal) << name;
            EXPECT_EQ(c.keys.matched, row.matched) << name;
            EXPECT_EQ(c.keys.only_count[0], row.only_a) << name;
            EXPECT_EQ(c.keys.only_count[1], row.only_b) << name;
            EXPECT_EQ(Joined(c.keys.only_keys[0]), row.only_a_keys) << name;
            EXPECT_EQ(Joined(c.keys.only_keys[1]), row.only_b_keys) << name;
            EXPECT_EQ(c.keys.spilled, row.spilled) << name;
            EXPECT_EQ(Listed(c), row.listed) << name;
            EXPECT_EQ(c.keys.keys_spilled, compression == 2) << name;
            EXPECT_EQ(c.keys.names, std::vector<std::string>{"V0"}) << name;
        }
    }
}

/* The cases of one key pair in order of appearance; those left over are in one file only. */
TEST(KeyedCompare, DuplicateKeysPairInOrderOfAppearance)
{
    const std::vector<Case> a = {{7, 1, "first"}, {3, 5, "x"}, {7, 2, "second"}};
    const std::vector<Case> b = {{7, 1, "first"}, {7, 2, "second"}, {3, 5, "x"}, {7, 3, "third"}};
    ValuesOptions options;
    options.key = {"V0"};
    ValuesComparison c = Compare(FileOf(a, 0), FileOf(b, 1), options);
    ASSERT_TRUE(c.compared) << c.refusal;
    EXPECT_EQ(c.difference_count, 0);
    EXPECT_EQ(c.keys.matched, 3);
    EXPECT_EQ(c.keys.only_count[1], 1);
    EXPECT_EQ(Joined(c.keys.only_keys[1]), "7");
    EXPECT_EQ(Joined(c.keys.duplicate_keys[0]), "7 (2 cases)");
    EXPECT_EQ(Joined(c.keys.duplicate_keys[1]), "7 (3 cases)");
    EXPECT_FALSE(c.equal);

    /* the second of A's against the second of B's: swapped, both differ */
    const std::vector<Case> swapped = {{7, 2, "second"}, {7, 1, "first"}, {3, 5, "x"}};
    c = Compare(FileOf(a, 0), FileOf(swapped, 0), options);
    EXPECT_EQ(Listed(c), "7 V1 1/1: 1 / 2\n7 V2 1/1: \"first\" / \"second\"\n"
                         "7 V1 3/2: 2 / 1\n7 V2 3/2: \"second\" / \"first\"\n");
}

/* A system-missing key matches a system-missing key, as the values compare takes them. */
TEST(KeyedCompare, SystemMissingKeysMatchEachOther)
{
    const std::vector<Case> a = {{-1, 1, "m"}, {2, 2, "b"}};
    const std::vector<Case> b = {{2, 2, "b"}, {-1, 3, "m"}};
    ValuesOptions options;
    options.key = {"V0"};
    ValuesComparison c = Compare(FileOf(a, 1), FileOf(b, 1), options);
    EXPECT_EQ(Listed(c), "system-missing V1 1/2: 1 / 3\n");
}

TEST(KeyedCompare, AKeyThatCantBeUsedIsRefusedByName)
{
    struct Row {
        std::vector<std::string> key;
        const char *refusal;
    } rows[] = {
        {{"id"}, "--key names id, which A doesn't hold"},
        {{"V0", "V2"}, ""},
        {{"V0", "V1", "V2"}, ""},
    };
    for (const Row &row : rows) {
        ValuesOptions options;
        options.key = row.key;
        ValuesComparison c = Compare(FileOf(kSorted, 1), FileOf(kSorted, 0), options);
        EXPECT_EQ(c.refusal, row.refusal) << row.key[0] << " +" << row.key.size() - 1;
        EXPECT_EQ(c.compared, row.refusal[0] == '\0') << row.key[0];
    }
}

TEST(KeyedCompare, StringKeysMatchByTheirText)
{
    const std::vector<Case> a = {{1, 10, "b"}, {2, 20, "a"}};
    const std::vector<Case> b = {{2, 21, "a"}, {1, 10, "b"}};
    ValuesOptions options;
    options.key = {"V2"};
    ValuesComparison c = Compare(FileOf(a, 1), FileOf(b, 0), options);
    EXPECT_EQ(Listed(c), "\"a\" V1 2/1: 20 / 21\n");
}

TEST(Tolerance, NumbersWithinAbsolutePlusRelativeOfBAreEqual)
{
    struct Row {
        double a, b;
        Tolerance every;
        std::vector<VariableTolerance> own;
        bool equal;
    } rows[] = {
        {10, 10.4, {0.5, 0}, {}, true},
        {10, 10.6, {0.5, 0}, {}, false},
        {100, 109, {0, 0.1}, {}, true},        /* 9 <= 0.1 * 109 */
        {100, 90, {0, 0.1}, {}, false},        /* 10 > 0.1 * 90: relative to B */
        {100, 105, {1, 0.04}, {}, true},       /* 5 <= 1 + 4.2 */
        {10, -1, {1e300, 0}, {}, false},       /* system-missing equals only itself */
        {-1, -1, {0, 0}, {}, true},
        {10, 12, {0, 0}, {{"v1", {2, 0}}}, true},
        {10, 12, {5, 0}, {{"V1", {1, 0}}}, false},   /* its own replaces the one of every number */
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        const Row &row = rows[i];
        ValuesOptions options;
        options.tolerance = row.every;
        options.tolerances = row.own;
        ValuesComparison c =
            Compare(FileOf({{1, row.a, "x"}}, 0), FileOf({{1, row.b, "x"}}, 0), options);
        ASSERT_TRUE(c.compared) << "row " << i << ": " << c.refusal;
        EXPECT_EQ(c.equal, row.equal) << "row " << i;
    }
}

TEST(Tolerance, OneForAVariableNoneOfBothHoldsIsRefused)
{
    const struct {
        const char *name;
        const char *refusal;
    } rows[] = {
        {"income", "--tolerance names income, which the two files don't both hold"},
        {"V2", "--tolerance names V2, which holds strings"},
    };
    for (const auto &row : rows) {
        ValuesOptions options;
        options.tolerances = {{row.name, {1, 0}}};
        ValuesComparison c = Compare(FileOf(kSorted, 1), FileOf(kSorted, 1), options);
        EXPECT_FALSE(c.compared) << row.name;
        EXPECT_EQ(c.refusal, row.refusal);
    }
}

/* The partner in B of each case of A as the matcher hands the pairs out; none for none. */
std::vector<KeyCase> PartnersOfA(const CaseKeys keys[2], KeyMatch *match)
{
    std::vector<KeyCase> b_of_a((size_t)keys[0].count, KEY_CASE_NONE);
    MatchCaseKeys(&keys[0], &keys[1], 10, match, [&b_of_a](KeyCase a, KeyCase b) { b_of_a[a] = b; });
    return b_of_a;
}

/* The matcher alone: A's and B's cases paired per key, in order of appearance. */
TEST(CaseKeys, PairsPerKeyInOrderOfAppearance)
{
    struct Row {
        std::vector<double> a, b;
        std::vector<uint32_t> b_of_a;     /* 9 for none */
    } rows[] = {
        {{1, 2, 3}, {1, 2, 3}, {0, 1, 2}},
        {{1, 2, 3}, {3, 2, 1}, {2, 1, 0}},
        {{5, 5, 1}, {1, 5}, {1, 9, 0}},
        {{0.0}, {-0.0}, {0}},
        {{}, {1}, {}},
        {{4, 4}, {4, 4, 4}, {0, 1}},
        {{-2, 3, -1e300, 7}, {7, -1e300, 3, -2}, {3, 2, 1, 0}},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        CaseKeys keys[2];
        const std::vector<double> *values[2] = {&rows[i].a, &rows[i].b};
        for (int file = 0; file < 2; file++) {
            keys[file].width = sizeof(double);
            for (double value : *values[file]) {
                std::string key;
                AppendNumberKey(value, &key);
                AddCaseKey(key, &keys[file]);
            }
        }
        KeyMatch match;
        std::vector<uint32_t> got;
        for (KeyCase partner : PartnersOfA(keys, &match))
            got.push_back(partner == KEY_CASE_NONE ? 9 : partner);
        EXPECT_EQ(got, rows[i].b_of_a) << "row " << i;
    }
}

/* A delivery of many batches: A sorted by its key, B the same cases in another order
   (case j of B holds key (j * 7919) mod kMany + 1), some of them changed. */
const int64_t kMany = 200000;

std::vector<Case> SortedMany()
{
    std::vector<Case> cases;
    for (int64_t key = 1; key <= kMany; key++)
        cases.push_back({(double)key, (double)(2 * key), key % 2 == 0 ? "even" : "odd"});
    return cases;
}

std::vector<Case> ShuffledMany()
{
    std::vector<Case> sorted = SortedMany(), cases;
    for (int64_t j = 0; j < kMany; j++)
        cases.push_back(sorted[(size_t)(j * 7919 % kMany)]);
    return cases;
}

/* The 1-based case of B holding key. */
std::string CaseOfB(const std::vector<Case> &b, double key)
{
    for (size_t j = 0; j < b.size(); j++)
        if (b[j].key == key)
            return std::to_string(j + 1);
    return "none";
}

/* However B's cases are held (the pairs at once, a window of one at a time) and however
   B is stored, the few changed cases of a reshuffled delivery are the differences. */
TEST(KeyedCompare, AFewChangedCasesOfALargeShuffledFileAreFoundHoweverBIsHeld)
{
    std::vector<Case> b = ShuffledMany();
    size_t changed_value = 0, changed_text = 0, missing = 0, dropped = 0;
    for (size_t j = 0; j < b.size(); j++) {
        changed_value = b[j].key == 17 ? j : changed_value;
        changed_text = b[j].key == 150001 ? j : changed_text;
        missing = b[j].key == 199999 ? j : missing;
        dropped = b[j].key == 5 ? j : dropped;
    }
    b[changed_value].value = 35;
    b[changed_text].text = "changed";
    b[missing].value = -1;
    b.erase(b.begin() + (long)dropped);
    b.push_back({300000, 1, "added"});
    std::string listed = "17 V1 17/" + CaseOfB(b, 17) + ": 34 / 35\n" + "150001 V2 150001/" + CaseOfB(b, 150001) +
                         ": \"odd\" / \"changed\"\n" + "199999 V1 199999/" + CaseOfB(b, 199999) +
                         ": 399998 / system-missing\n";
    Bytes a = FileOf(SortedMany(), 1);
    struct Row {
        const char *name;
        int32_t compression;
        uint64_t cache_bytes;
    } rows[] = {
        {"bytecode, the pairs at once", 1, VALUES_KEY_CACHE_BYTES},
        {"bytecode, one at a time", 1, 1},
        {"uncompressed, one at a time", 0, 1},
        {"zlib, the pairs at once", DATA_ZLIB, VALUES_KEY_CACHE_BYTES},
        {"zlib, one at a time", DATA_ZLIB, 1},
    };
    for (const Row &row : rows) {
        ValuesOptions options;
        options.key = {"V0"};
        options.key_cache_bytes = row.cache_bytes;
        ValuesComparison c = Compare(a, FileOf(b, row.compression), options);
        ASSERT_TRUE(c.compared) << row.name << ": " << c.refusal;
        EXPECT_EQ(Listed(c), listed) << row.name;
        EXPECT_EQ(c.differing_cases, 3) << row.name;
        EXPECT_EQ(c.keys.matched, kMany - 1) << row.name;
        EXPECT_EQ(Joined(c.keys.only_keys[0]), "5") << row.name;
        EXPECT_EQ(Joined(c.keys.only_keys[1]), "300000") << row.name;
        EXPECT_FALSE(c.keys.spilled) << row.name;
    }
}

/* Every case differing, B's far from A's order: held a window at a time, B would be
   decoded over and over, so it goes through a temporary file once; with room for all
   the pairs at once it doesn't. The verdict is the same either way. */
TEST(KeyedCompare, EveryCaseOfAShuffledFileDifferingGoesThroughATemporaryFile)
{
    std::vector<Case> b = ShuffledMany();
    for (Case &c : b)
        c.value += 1;
    std::string listed;
    for (int key = 1; key <= 3; key++)
        listed += std::to_string(key) + " V1 " + std::to_string(key) + "/" + CaseOfB(b, key) + ": " +
                  std::to_string(2 * key) + " / " + std::to_string(2 * key + 1) + "\n";
    Bytes a = FileOf(SortedMany(), 1);
    struct Row {
        const char *name;
        int32_t compression;
        uint64_t cache_bytes;
        bool spilled;
    } rows[] = {
        {"bytecode, a window of 100 cases", 1, 100 * 24, true},
        {"zlib, a window of 100 cases", DATA_ZLIB, 100 * 24, true},
        {"bytecode, room for every pair", 1, (uint64_t)kMany * 24, false},
    };
    for (const Row &row : rows) {
        ValuesOptions options;
        options.key = {"V0"};
        options.key_cache_bytes = row.cache_bytes;
        options.max_differences = 3;
        ValuesComparison c = Compare(a, FileOf(b, row.compression), options);
        ASSERT_TRUE(c.compared) << row.name << ": " << c.refusal;
        EXPECT_EQ(Listed(c), listed) << row.name;
        EXPECT_EQ(c.difference_count, kMany) << row.name;
        EXPECT_EQ(c.keys.spilled, row.spilled) << row.name;
        ASSERT_EQ(c.variables.size(), 1u) << row.name;
        EXPECT_EQ(c.variables[0].largest_case, 1) << row.name;   /* all differ by 1: the first in A's order */
    }
}

/* Stops the compare it watches at the first difference it is handed. */
class StopAtFirstDifference : public DifferenceSink {
public:
    explicit StopAtFirstDifference(ValuesProgress *progress) : progress_(progress) {}
    void Take(const ValueDifference &) override
    {
        taken++;
        progress_->stop.store(true);
    }
    int64_t taken = 0;

private:
    ValuesProgress *progress_;
};

/* Told how far it has come, a compare by position or by key ends at each file's cases;
   asked to stop, before it starts (its reading ends near the start) or at its first
   difference (while the differing pairs are fetched, by key), it ends within a batch, a
   window of pairs or one pair, with nothing compared and nothing refused. */
TEST(ValuesProgress, TellsEachFilesCasesAndStopsPartWay)
{
    enum Stop { RUN_THROUGH, STOP_AT_START, STOP_AT_DIFFERENCE };
    std::vector<Case> changed = SortedMany(), shuffled = ShuffledMany();
    for (Case &c : changed)
        c.value += 1;
    for (Case &c : shuffled)
        c.value += 1;
    Bytes a = FileOf(SortedMany(), 1);
    Bytes b_changed = FileOf(changed, 1), b_shuffled = FileOf(shuffled, DATA_ZLIB);
    struct Row {
        const char *name;
        bool by_key;
        const Bytes *b;
        uint64_t cache_bytes;
        Stop stop;
        int64_t most_taken;   /* differences handed out before the compare ended */
        uint64_t memory_bytes = VALUES_KEY_MEMORY_BYTES;
    } rows[] = {
        {"by position, run through", false, &b_changed, VALUES_KEY_CACHE_BYTES, RUN_THROUGH, kMany},
        {"by position, stopped at the start", false, &b_changed, VALUES_KEY_CACHE_BYTES, STOP_AT_START, 0},
        {"by position, stopped at a difference", false, &b_changed, VALUES_KEY_CACHE_BYTES, STOP_AT_DIFFERENCE,
         kMany / 2},
        {"by key, run through", true, &b_shuffled, 100 * 24, RUN_THROUGH, kMany},
        {"by key, stopped at the start", true, &b_shuffled, 100 * 24, STOP_AT_START, 0},
        {"by key, a window at a time, stopped at a difference", true, &b_changed, 100 * 24, STOP_AT_DIFFERENCE, 100},
        {"by key through a temporary file, stopped at a difference", true, &b_shuffled, 100 * 24, STOP_AT_DIFFERENCE,
         1},
        {"by key, keys spilled, run through", true, &b_shuffled, 100 * 24, RUN_THROUGH, kMany, 1 << 16},
        {"by key, keys spilled, stopped at the start", true, &b_shuffled, 100 * 24, STOP_AT_START, 0, 1 << 16},
        {"by key, keys spilled, stopped at a difference", true, &b_shuffled, 100 * 24, STOP_AT_DIFFERENCE, 1,
         1 << 16},
    };
    for (const Row &row : rows) {
        ValuesProgress progress;
        StopAtFirstDifference sink(&progress);
        ValuesOptions options;
        if (row.by_key)
            options.key = {"V0"};
        options.key_cache_bytes = row.cache_bytes;
        options.key_memory_bytes = row.memory_bytes;
        options.progress = &progress;
        if (row.stop == STOP_AT_DIFFERENCE)
            options.sink = &sink;
        progress.stop.store(row.stop == STOP_AT_START);
        ValuesComparison c = Compare(a, *row.b, options);
        EXPECT_EQ(c.refusal, "") << row.name;
        EXPECT_LE(sink.taken, row.most_taken) << row.name << ": 0x" << std::hex << sink.taken;
        if (row.stop == STOP_AT_START) {
            for (int i = 0; i < 2; i++) {
                EXPECT_LT(progress.cases[i].load(), kMany / 2) << row.name << ", file " << i << ": 0x" << std::hex
                                                              << progress.cases[i].load();
            }
        }
        if (row.stop != RUN_THROUGH) {
            EXPECT_FALSE(c.compared) << row.name;
            continue;
        }
        ASSERT_TRUE(c.compared) << row.name;
        EXPECT_EQ(c.difference_count, kMany) << row.name;
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(progress.cases[i].load(), kMany) << row.name << ", file " << i << ": 0x" << std::hex
                                                      << progress.cases[i].load();
        }
    }
}

/* By key, a pair whose cases agree in every value is left out before its values are
   looked at: what counts as equal must stay what the compare by position calls equal. */
TEST(KeyedCompare, ValuesEqualByPositionAreEqualByKey)
{
    struct Row {
        double a, b;
        const char *text_a, *text_b;
        int32_t width_b;     /* of V2 in B: 16 lays out B's cases otherwise */
        Tolerance tolerance;
        bool equal;
    } rows[] = {
        {5, 5, "same", "same", 8, {}, true},
        {0.0, -0.0, "x", "x", 8, {}, true},
        {-1, -1, "x", "x", 8, {}, true},                  /* system-missing both */
        {-1, 0, "x", "x", 8, {}, false},
        {1, 1.0000000000000002, "x", "x", 8, {}, false},   /* the next double */
        {1, 1, "x", "y", 8, {}, false},
        {10, 10.4, "x", "x", 8, {0.5, 0}, true},
        {10, 10.6, "x", "x", 8, {0.5, 0}, false},
        {5, 5, "same", "same", 16, {}, true},
        {0.0, -0.0, "x", "x", 16, {}, true},
        {1, 1, "x", "x ", 16, {}, true},
        {1, 1, "x", "xx", 16, {}, false},
        {10, 10.4, "x", "x", 16, {0.5, 0}, true},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        const Row &row = rows[i];
        /* a second case in each, in the other order, so that B isn't in A's order */
        std::vector<Case> a = {{1, row.a, row.text_a}, {2, 7, "other"}};
        std::vector<Case> b = {{2, 7, "other"}, {1, row.b, row.text_b}};
        ValuesOptions by_position, by_key;
        by_position.tolerance = by_key.tolerance = row.tolerance;
        by_key.key = {"V0"};
        std::swap(b[0], b[1]);
        ValuesComparison position = Compare(FileOf(a, 1), FileOf(b, 1, row.width_b), by_position);
        std::swap(b[0], b[1]);
        ValuesComparison keyed = Compare(FileOf(a, 1), FileOf(b, 1, row.width_b), by_key);
        ASSERT_TRUE(keyed.compared) << "row " << i << ": " << keyed.refusal;
        EXPECT_EQ(position.equal, row.equal) << "row " << i << " by position";
        EXPECT_EQ(keyed.equal, row.equal) << "row " << i << " by key";
        EXPECT_EQ(keyed.difference_count, position.difference_count) << "row " << i;
    }
}

/* Shuffled tables long enough to be sorted in parts pair as the order of appearance says,
   negative keys, -0 and repeated keys among them. */
TEST(CaseKeys, ALargeShuffledTablePairsInOrderOfAppearance)
{
    const uint64_t count = 300000;
    std::vector<double> values[2];
    for (uint64_t i = 0; i < count; i++) {
        /* A: keys -75000 .. 74999.5 in steps of a half, each twice; B: A's from the middle on, every
           7th left out; both in an order of their own */
        double key = (double)((int64_t)((i * 7919) % count) / 2 - 75000) / 2;
        values[0].push_back(key == 0 ? -0.0 : key);
        if (i % 7 != 3)
            values[1].push_back((double)((int64_t)((i * 104729 + 11) % count) / 2 - 75000) / 2);
    }
    CaseKeys keys[2];
    std::map<double, std::vector<KeyCase> > holders[2];
    for (int file = 0; file < 2; file++) {
        keys[file].width = sizeof(double);
        for (double value : values[file]) {
            std::string key;
            AppendNumberKey(value, &key);
            holders[file][value == 0 ? 0.0 : value].push_back((KeyCase)keys[file].count);
            AddCaseKey(key, &keys[file]);
        }
    }
    KeyMatch match;
    std::vector<KeyCase> b_of_a = PartnersOfA(keys, &match);
    size_t wrong = 0, first_wrong = 0;
    int64_t matched = 0;
    for (const auto &entry : holders[0]) {
        auto other = holders[1].find(entry.first);
        for (size_t k = 0; k < entry.second.size(); k++) {
            bool paired = other != holders[1].end() && k < other->second.size();
            KeyCase expected = paired ? other->second[k] : KEY_CASE_NONE;
            matched += paired;
            if (b_of_a[entry.second[k]] != expected && wrong++ == 0)
                first_wrong = entry.second[k];
        }
    }
    EXPECT_EQ(wrong, 0u) << "first at case " << first_wrong << " of A";
    EXPECT_EQ(match.matched, matched);
}

}  // namespace

namespace {

/* Everything a compare by key tells, one line a fact. */
std::string Told(const ValuesComparison &c)
{
    std::string text = "compared " + std::to_string(c.compared) + " refusal " + c.refusal + " equal " +
                       std::to_string(c.equal) + " differing " + std::to_string(c.differing_cases) + " values " +
                       std::to_string(c.difference_count) + " matched " + std::to_string(c.keys.matched) +
                       " spilled " + std::to_string(c.keys.spilled) + "\n" + Listed(c);
    for (int file = 0; file < 2; file++)
        text += "only " + std::to_string(c.keys.only_count[file]) + ": " + Joined(c.keys.only_keys[file]) +
                "\nduplicates " + std::to_string(c.keys.duplicate_count[file]) + ": " +
                Joined(c.keys.duplicate_keys[file]) + "\n";
    for (const VariableDifferences &v : c.variables)
        text += v.name + " " + std::to_string(v.cases) + " " + std::to_string(v.largest) + " at " +
                std::to_string(v.largest_case) + " " + v.largest_key + "\n";
    return text;
}

/* The first place two texts part, in hexadecimal, and the lines around it. */
std::string Parting(const std::string &x, const std::string &y)
{
    size_t at = 0;
    while (at < x.size() && at < y.size() && x[at] == y[at])
        at++;
    char place[32];
    snprintf(place, sizeof place, "0x%zx", at);
    size_t from = at < 80 ? 0 : at - 80;
    return std::string("part at ") + place + ":\n" + x.substr(from, 160) + "\n---\n" + y.substr(from, 160);
}

}  // namespace

/* Keys spilled to a temporary file, in runs as small as one batch or a few thousand cases,
   match and tell exactly as the keys held in memory do: numeric and string keys, keys of
   two variables, sorted, shuffled, repeated, in one file only. */
TEST(KeyedCompare, KeysSpilledToATemporaryFileTellWhatTheKeysInMemoryTell)
{
    std::vector<Case> sorted = SortedMany(), shuffled = ShuffledMany(), repeated, fewer;
    for (size_t j = 0; j < shuffled.size(); j++) {
        if (j % 1000 == 7)
            shuffled[j].value = -1;
        if (j % 5 != 1)
            fewer.push_back(shuffled[j]);
        repeated.push_back({(double)((int64_t)shuffled[j].key / 3 - 200), shuffled[j].value, j % 3 == 0 ? "x" : "y"});
    }
    for (int64_t key = 1; key <= 2000; key++)
        fewer.push_back({(double)(kMany + key * 2), 1, "added"});
    Bytes files[] = {FileOf(sorted, 1),    FileOf(shuffled, 1), FileOf(repeated, DATA_ZLIB),
                     FileOf(fewer, 0),     FileOf(kSorted, 1),  FileOf({}, 1)};
    enum { SORTED, SHUFFLED, REPEATED, FEWER, FIVE, EMPTY };
    struct Row {
        const char *name;
        int a, b;
        std::vector<std::string> key;
    } rows[] = {
        {"sorted against shuffled", SORTED, SHUFFLED, {"V0"}},
        {"shuffled against sorted", SHUFFLED, SORTED, {"V0"}},
        {"repeated keys, negative ones among them", REPEATED, SHUFFLED, {"V0"}},
        {"repeated against repeated", REPEATED, REPEATED, {"V0"}},
        {"some only in A, some only in B", SORTED, FEWER, {"V0"}},
        {"string keys, mostly repeated", SHUFFLED, REPEATED, {"V2"}},
        {"a key of a number and a string", FEWER, REPEATED, {"V0", "V2"}},
        {"a key of a string and a number", REPEATED, FEWER, {"V2", "V0"}},
        {"few against many", FIVE, SHUFFLED, {"V0"}},
        {"B empty", SHUFFLED, EMPTY, {"V0"}},
    };
    const uint64_t bounds[] = {1, 64 << 10, 1 << 20};
    for (const Row &row : rows) {
        ValuesOptions options;
        options.key = row.key;
        options.max_differences = 0;
        ValuesComparison held = Compare(files[row.a], files[row.b], options);
        ASSERT_TRUE(held.compared) << row.name << ": " << held.refusal;
        EXPECT_FALSE(held.keys.keys_spilled) << row.name;
        std::string reference = Told(held);
        for (uint64_t bound : bounds) {
            options.key_memory_bytes = bound;
            ValuesComparison through = Compare(files[row.a], files[row.b], options);
            EXPECT_TRUE(through.keys.keys_spilled) << row.name << ", bound 0x" << std::hex << bound;
            std::string spilled = Told(through);
            EXPECT_TRUE(spilled == reference) << row.name << ", bound 0x" << std::hex << bound << ": "
                                              << Parting(reference, spilled);
        }
    }
}
