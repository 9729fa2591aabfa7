// Two files compared by value, and the fingerprints that stand for their values.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "data/values_compare.h"
#include "data/unit_stream.h"
#include "data/values_fingerprint.h"
#include "data_fixture.h"
#include "sav_fixture.h"

namespace {

/* Two variables: V0 numeric, V1 a string of width 8 or 16; three cases. */
struct Cases {
    double number[3];
    std::string text[3];     /* padded with blanks to the width */
};

Bytes FileOf(const Cases &cases, int32_t compression, int32_t width)
{
    SavFixture fixture;
    fixture.compression = compression;
    fixture.records = {SavVariableRecord()};
    for (const SavVariableRecord &record : StringVariable(width))
        fixture.records.push_back(record);
    std::vector<FixtureUnit> units;
    for (int c = 0; c < 3; c++) {
        units.push_back(cases.number[c] == -1 ? Sysmis() : Number(cases.number[c]));
        std::string text = cases.text[c] + std::string((size_t)width - cases.text[c].size(), ' ');
        for (int32_t at = 0; at < width; at += 8)
            units.push_back(Text(text.substr((size_t)at, 8)));
    }
    fixture.data = compression == 0 ? EncodeUncompressed(units) : EncodeBytecode(units, 0, true).bytes;
    return BuildSav(fixture);
}

const Cases kBase = {{1, 2.5, 3}, {"ab", "", "seven ch"}};

struct Compared {
    ValuesComparison comparison;
    ValuesFingerprint fingerprint[2];
};

Compared CompareBytes(const Bytes &a, const Bytes &b)
{
    Compared out;
    ValuesSource sources[2];
    OpenValuesBytes(a.data(), a.size(), &sources[0]);
    OpenValuesBytes(b.data(), b.size(), &sources[1]);
    CompareValues(&sources[0], &sources[1], &out.comparison);
    for (int i = 0; i < 2; i++) {
        FingerprintValues(&sources[i], &out.fingerprint[i]);
        CloseValuesSource(&sources[i]);
    }
    return out;
}

ValuesFingerprint FingerprintOf(const Bytes &file)
{
    ValuesSource source;
    OpenValuesBytes(file.data(), file.size(), &source);
    ValuesFingerprint fingerprint;
    FingerprintValues(&source, &fingerprint);
    CloseValuesSource(&source);
    return fingerprint;
}

std::string Differences(const ValuesComparison &comparison)
{
    std::string text;
    for (const ValueDifference &d : comparison.differences)
        text += "case " + std::to_string(d.case_number) + ", " + d.variable + ": " + d.value[0] + " / " +
                d.value[1] + "\n";
    return text;
}

TEST(ValuesCompare, StorageWidthAndSignOfZeroDontCountOneChangedValueDoes)
{
    Cases negative_zero = kBase;
    negative_zero.number[0] = 1;
    Cases zero_a = kBase, zero_b = kBase;
    zero_a.number[1] = 0.0;
    zero_b.number[1] = -0.0;
    Cases number = kBase;
    number.number[1] = 2.75;
    Cases missing = kBase;
    missing.number[2] = -1;
    Cases text = kBase;
    text.text[0] = "ac";
    struct Row {
        const char *name;
        Bytes a, b;
        bool equal;
        const char *differences;
    } rows[] = {
        {"uncompressed / bytecode", FileOf(kBase, 0, 8), FileOf(kBase, 1, 8), true, ""},
        {"string stored wider", FileOf(kBase, 1, 8), FileOf(kBase, 0, 16), true, ""},
        /* a writer keeps -0 uncompressed, and bytecode has no command for it */
        {"-0 and +0", FileOf(zero_a, 1, 8), FileOf(zero_b, 0, 8), true, ""},
        {"a number changed", FileOf(kBase, 0, 8), FileOf(number, 1, 8), false, "case 2, V0: 3 [2.5] / 3 [2.75]\n"},
        {"a number made system-missing", FileOf(kBase, 1, 8), FileOf(missing, 1, 16), false,
         "case 3, V0: 3 / system-missing\n"},
        {"a string changed", FileOf(kBase, 0, 16), FileOf(text, 1, 8), false, "case 1, V1: \"ab\" / \"ac\"\n"},
    };
    for (const Row &row : rows) {
        Compared compared = CompareBytes(row.a, row.b);
        const ValuesComparison &c = compared.comparison;
        ASSERT_TRUE(c.compared) << row.name << ": " << c.problem[0] << c.problem[1];
        EXPECT_EQ(c.cases[0], 3) << row.name;
        EXPECT_EQ(c.cases[1], 3) << row.name;
        EXPECT_EQ(c.equal, row.equal) << row.name;
        EXPECT_EQ(c.differing_cases, row.equal ? 0 : 1) << row.name;
        EXPECT_EQ(Differences(c), row.differences) << row.name;
        /* equal fingerprints exactly where the values compare equal */
        EXPECT_EQ(compared.fingerprint[0].case_stream == compared.fingerprint[1].case_stream, row.equal)
            << row.name;
    }
}

std::string Answer(size_t length, char last)
{
    std::string text;
    for (size_t i = 0; text.size() < length; i++)
        text += "answer " + std::to_string(i) + "; ";
    text.resize(length);
    if (length > 0)
        text[length - 1] = last;
    return text;
}

TEST(ValuesCompare, LongStringsCompareSegmentBySegmentAsJoined)
{
    const std::vector<std::string> base = {Answer(290, '.'), "", Answer(100, '!')};
    std::vector<std::string> second_segment = base, blank_tail = base, nul_tail = base, past_300 = base;
    second_segment[0][280] = '?';
    blank_tail[2] += "      ";
    nul_tail[2] += std::string(1, '\0');
    past_300[1] = std::string(320, ' ') + "x";
    std::vector<std::string> at_seam = {Answer(255, '|'), Answer(256, '|'), Answer(254, '|')};
    std::vector<std::string> at_seam_b = at_seam;
    at_seam_b[1][255] = '/';
    struct Row {
        const char *name;
        Bytes a, b;
        const char *differing;   /* the cases that differ, "" for none */
    } rows[] = {
        {"uncompressed / bytecode", FileOfStrings(300, 0, base), FileOfStrings(300, 1, base), ""},
        {"bytecode / bytecode", FileOfStrings(300, 1, base), FileOfStrings(300, 1, base), ""},
        {"300 bytes against 600", FileOfStrings(300, 0, base), FileOfStrings(600, 1, base), ""},
        {"a byte of the second segment", FileOfStrings(300, 0, base), FileOfStrings(300, 1, second_segment), "1"},
        {"trailing blanks", FileOfStrings(300, 1, base), FileOfStrings(600, 0, blank_tail), ""},
        {"a NUL after the text", FileOfStrings(300, 1, base), FileOfStrings(300, 0, nul_tail), "3"},
        {"a byte past the shorter width", FileOfStrings(300, 0, base), FileOfStrings(600, 1, past_300), "2"},
        {"a short string against a long one", FileOfStrings(200, 0, {base[2], "", base[2]}),
         FileOfStrings(300, 1, {base[2], "", base[2]}), ""},
        {"the bytes beside a segment's end", FileOfStrings(600, 0, at_seam), FileOfStrings(300, 1, at_seam_b), "2"},
    };
    for (const Row &row : rows) {
        Compared compared = CompareBytes(row.a, row.b);
        const ValuesComparison &c = compared.comparison;
        ASSERT_TRUE(c.compared) << row.name << ": " << c.problem[0] << c.problem[1];
        std::string differing;
        for (const ValueDifference &d : c.differences)
            differing += (differing.empty() ? "" : " ") + std::to_string(d.case_number);
        EXPECT_EQ(differing, row.differing) << row.name << "\n" << Differences(c);
        /* the fingerprints, made of each value's canonical bytes, agree */
        EXPECT_EQ(compared.fingerprint[0].case_stream == compared.fingerprint[1].case_stream, differing.empty())
            << row.name;
    }
}

TEST(ValuesCompare, ANumericCommandInAStringUnitIsDamageNamedByCase)
{
    Bytes good = FileOf(kBase, 1, 8);
    SavFixture fixture;
    fixture.records = {SavVariableRecord()};
    for (const SavVariableRecord &record : StringVariable(8))
        fixture.records.push_back(record);
    /* case 1 whole; case 2 holds the number 2 where its string belongs */
    fixture.data = {1, 253, 2, 2, 252, 0, 0, 0, 'a', 'b', ' ', ' ', ' ', ' ', ' ', ' '};
    Bytes bad = BuildSav(fixture);
    Compared compared = CompareBytes(good, bad);
    const ValuesComparison &c = compared.comparison;
    EXPECT_FALSE(c.equal);
    EXPECT_EQ(c.fault[1].kind, DATA_FAULT_UNIT_KIND) << c.fault[1].text;
    EXPECT_EQ(c.fault[1].case_number, 2) << c.fault[1].text;
    uint64_t data_start = bad.size() - fixture.data.size();
    EXPECT_EQ(c.fault[1].offset, data_start + 3) << c.fault[1].text;
    /* in the report's form of an offset, as the region lines give theirs */
    EXPECT_NE(std::string(c.fault[1].text).find("at offset " + Hex8((uint32_t)(data_start + 3))), std::string::npos)
        << c.fault[1].text;
    EXPECT_EQ(c.cases[1], 1);
}

/* Thirteen cases of a number and an 8-byte string, bytecode with bias 0: four cases to a
   group, each a command 1 and a raw unit; in case damaged the raw unit gives way to the
   numeric command 2. The check looks at eight units at a time and at the rest (the last
   case's two) one by one, so the damage is put in both parts. */
TEST(ValuesCompare, DamageIsFoundWhereverItStandsInABatch)
{
    for (int damaged : {1, 7, 13}) {
        SavFixture fixture;
        fixture.records = {SavVariableRecord()};
        for (const SavVariableRecord &record : StringVariable(8))
            fixture.records.push_back(record);
        for (int group = 0; group < 4; group++) {
            Bytes commands, raws;
            for (int c = group * 4 + 1; c <= group * 4 + 4 && c <= 13; c++) {
                commands.push_back(1);
                commands.push_back(c == damaged ? 2 : 253);
                if (c != damaged)
                    for (char byte : std::string("ab      "))
                        raws.push_back((unsigned char)byte);
            }
            commands.resize(8, 0);
            fixture.data.insert(fixture.data.end(), commands.begin(), commands.end());
            fixture.data.insert(fixture.data.end(), raws.begin(), raws.end());
        }
        ValuesFingerprint fingerprint = FingerprintOf(BuildSav(fixture));
        EXPECT_EQ(fingerprint.fault.kind, DATA_FAULT_UNIT_KIND) << "case " << damaged << ": " << fingerprint.fault.text;
        EXPECT_EQ(fingerprint.fault.case_number, damaged) << fingerprint.fault.text;
        EXPECT_EQ(fingerprint.cases, damaged - 1) << "case " << damaged;
    }
}

/* One numeric variable, every case 1.0 but case two (1-based, when given) 2.0, uncompressed. */
Bytes OnesFile(int64_t cases, int64_t two = 0)
{
    SavFixture fixture;
    fixture.compression = 0;
    fixture.records = {SavVariableRecord()};
    const unsigned char one[UNIT_SIZE] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    const unsigned char two_bits[UNIT_SIZE] = {0, 0, 0, 0, 0, 0, 0, 0x40};
    for (int64_t c = 1; c <= cases; c++) {
        const unsigned char *unit = c == two ? two_bits : one;
        fixture.data.insert(fixture.data.end(), unit, unit + UNIT_SIZE);
    }
    return BuildSav(fixture);
}

/* The longer file's cases beyond the shorter's are counted, batch after batch: 16 MiB of
   cases is several batches, so the count must go on reading after the first it takes. */
TEST(ValuesCompare, TheLongerFilesRemainingCasesAreCountedToTheEnd)
{
    const int64_t kManyCases = (16 << 20) / UNIT_SIZE;
    const struct {
        const char *name;
        int64_t cases[2];
    } rows[] = {
        {"B longer", {1, kManyCases}},
        {"A longer", {kManyCases + 3, 2}},
    };
    for (const auto &row : rows) {
        Compared compared = CompareBytes(OnesFile(row.cases[0]), OnesFile(row.cases[1]));
        const ValuesComparison &c = compared.comparison;
        ASSERT_TRUE(c.compared) << row.name;
        EXPECT_EQ(c.cases[0], row.cases[0]) << row.name;
        EXPECT_EQ(c.cases[1], row.cases[1]) << row.name;
        EXPECT_FALSE(c.equal) << row.name;
        EXPECT_EQ(c.difference_count, 0) << row.name;
    }
}

/* Each file's batches are decoded ahead of the compare: a difference in any batch is
   named by its own case number, counted from the batch it lies in. 4 MiB of cases is
   several batches. */
TEST(ValuesCompare, ADifferenceInALaterBatchIsNamedByItsCase)
{
    const int64_t kManyCases = (4 << 20) / UNIT_SIZE;
    for (int64_t changed : {(int64_t)2, kManyCases / 2 + 1, kManyCases}) {
        for (bool in_b : {false, true}) {
            Bytes plain = OnesFile(kManyCases), other = OnesFile(kManyCases, changed);
            Compared compared = in_b ? CompareBytes(plain, other) : CompareBytes(other, plain);
            const ValuesComparison &c = compared.comparison;
            std::string expected = "case " + std::to_string(changed) + ", V0: " + (in_b ? "1 / 2" : "2 / 1") + "\n";
            EXPECT_EQ(Differences(c), expected) << "case " << changed << (in_b ? " in B" : " in A");
            EXPECT_EQ(c.differing_cases, 1) << "case " << changed;
            EXPECT_EQ(c.cases[0], kManyCases) << "case " << changed;
            EXPECT_EQ(c.cases[1], kManyCases) << "case " << changed;
        }
    }
}

/* Bytecode is decoded a batch on each of several threads at once: damage in a later batch
   ends the cases there, whatever the batches after it hold, as a reading in order would. */
TEST(ValuesCompare, DamageInALaterBatchEndsTheCasesThere)
{
    const int64_t kManyCases = 600000;
    for (int64_t damaged : {(int64_t)300001, kManyCases}) {
        SavFixture fixture;
        fixture.records = {SavVariableRecord()};
        fixture.data.assign((size_t)kManyCases, 1);            /* the number 1, bias 0 */
        fixture.data[(size_t)(damaged - 1)] = 254;             /* blanks in a number */
        Compared compared = CompareBytes(OnesFile(kManyCases), BuildSav(fixture));
        const ValuesComparison &c = compared.comparison;
        EXPECT_EQ(c.fault[1].kind, DATA_FAULT_UNIT_KIND) << "case " << damaged << ": " << c.fault[1].text;
        EXPECT_EQ(c.fault[1].case_number, damaged) << c.fault[1].text;
        EXPECT_EQ(c.cases[1], damaged - 1) << "case " << damaged;
        EXPECT_EQ(c.cases[0], kManyCases) << "case " << damaged;
        EXPECT_EQ(c.difference_count, 0) << "case " << damaged;
    }
}

/* The canonical form written out by hand for one case: the names, then each value. */
TEST(ValuesFingerprint, IsTheCrcOfTheCanonicalForm)
{
    SavFixture fixture;
    fixture.compression = 0;
    fixture.records = {SavVariableRecord()};
    for (const SavVariableRecord &record : StringVariable(8))
        fixture.records.push_back(record);
    fixture.data = EncodeUncompressed({Number(-0.0), Text("hi      ")});
    ValuesFingerprint fingerprint = FingerprintOf(BuildSav(fixture));
    ASSERT_TRUE(fingerprint.computed) << fingerprint.problem;
    const unsigned char number[] = {'N', 0, 0, 0, 0, 0, 0, 0, 0};          /* +0, little-endian */
    const unsigned char text[] = {'S', 2, 0, 0, 0, 'h', 'i'};               /* length, then the bytes */
    const unsigned char names[] = {2, 0, 0, 0, 'v', '0', 2, 0, 0, 0, 'v', '1'};   /* folded */
    std::vector<unsigned char> stream(names, names + sizeof names);
    stream.insert(stream.end(), number, number + sizeof number);
    stream.insert(stream.end(), text, text + sizeof text);
    EXPECT_EQ(Hex(fingerprint.variables.at(0).checksum), Hex((uint32_t)crc32(0, number, sizeof number)));
    EXPECT_EQ(Hex(fingerprint.variables.at(1).checksum), Hex((uint32_t)crc32(0, text, sizeof text)));
    EXPECT_EQ(Hex(fingerprint.case_stream), Hex((uint32_t)crc32(0, stream.data(), (uInt)stream.size())));
    EXPECT_STREQ(kValuesChecksumName, "CRC-32");
}

}  // namespace
