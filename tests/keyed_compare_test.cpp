// Cases matched by key, numbers within tolerances: files as bytes in memory, two numeric
// variables V0 (the key) and V1 and a string V2 of width 8, all in F8.0 and A8.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/case_keys.h"
#include "data/values_compare.h"
#include "data_fixture.h"
#include "sav_fixture.h"

namespace {

struct Case {
    double key;        /* -1 for system-missing */
    double value;
    const char *text;
};

Bytes FileOf(const std::vector<Case> &cases, int32_t compression)
{
    SavFixture fixture;
    fixture.compression = compression;
    fixture.records = {SavVariableRecord(), SavVariableRecord()};
    for (const SavVariableRecord &record : StringVariable(8))
        fixture.records.push_back(record);
    std::vector<FixtureUnit> units;
    for (const Case &c : cases) {
        units.push_back(c.key == -1 ? Sysmis() : Number(c.key));
        units.push_back(c.value == -1 ? Sysmis() : Number(c.value));
        std::string text = c.text + std::string(8 - strlen(c.text), ' ');
        units.push_back(Text(text));
    }
    fixture.data = compression == 0 ? EncodeUncompressed(units) : EncodeBytecode(units, 0, true).bytes;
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
         true, ""},
        {"one dropped, two added, one changed",
         {{5, 50, "e"}, {9, 90, "i"}, {1, 10, "a"}, {3, 31, "c"}, {2, 20, "b"}, {8, 80, "h"}}, false, 4, 1, 2, "4",
         "9; 8", true, "3 V1 3/4: 30 / 31\n"},
        {"none in common", {{7, 10, "a"}, {8, 20, "b"}}, false, 0, 5, 2, "1; 2; 3; 4; 5", "7; 8", false, ""},
        {"B empty", {}, false, 0, 5, 0, "1; 2; 3; 4; 5", "", false, ""},
    };
    for (const Row &row : rows) {
        for (int32_t compression : {0, 1}) {
            ValuesOptions options;
            options.key = {"v0"};
            ValuesComparison c = Compare(FileOf(kSorted, 1), FileOf(row.b, compression), options);
            std::string name = std::string(row.name) + (compression == 0 ? ", B uncompressed" : ", B bytecode");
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

/* The matcher alone: A's and B's cases paired per key, in order of appearance. */
TEST(CaseKeys, PairsPerKeyInOrderOfAppearance)
{
    struct Row {
        std::vector<double> a, b;
        std::vector<uint32_t> b_of_a;     /* 9 for none */
        bool in_order;
    } rows[] = {
        {{1, 2, 3}, {1, 2, 3}, {0, 1, 2}, true},
        {{1, 2, 3}, {3, 2, 1}, {2, 1, 0}, false},
        {{5, 5, 1}, {1, 5}, {1, 9, 0}, false},
        {{0.0}, {-0.0}, {0}, true},
        {{}, {1}, {}, true},
        {{4, 4}, {4, 4, 4}, {0, 1}, true},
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
        MatchCaseKeys(&keys[0], &keys[1], 10, &match);
        std::vector<uint32_t> got;
        for (KeyCase partner : match.b_of_a)
            got.push_back(partner == KEY_CASE_NONE ? 9 : partner);
        EXPECT_EQ(got, rows[i].b_of_a) << "row " << i;
        EXPECT_EQ(match.in_order, rows[i].in_order) << "row " << i;
    }
}

}  // namespace
