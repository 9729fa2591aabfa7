// The fingerprints of a file's values however they are taken: a small file's on the
// calling thread, a large file's batch by batch on the decoding threads, joined after.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "crc/crc32_kernels.h"
#include "crc/crc32_shift.h"
#include "data/batch_ring.h"
#include "big_endian_fixture.h"
#include "data/values_fingerprint.h"
#include "data_fixture.h"
#include "sav_fixture.h"

namespace {

/* Three variables whose names sort otherwise than they stand: ZETA a number, ALPHA a
   string of 16 bytes, MID a number. */
const char *const kNames[] = {"ZETA", "ALPHA", "MID"};
const char *const kFolded[] = {"zeta", "alpha", "mid"};
const size_t kByName[] = {1, 2, 0};
enum { STRING_WIDTH = 16, CASE_UNITS = 4 };

/* Case c's values: a fraction stored raw, now and then -0, system-missing or a small
   integer; a text of 0 to 16 bytes, some of it UTF-8 beyond ASCII, blanks after; and a
   number of its own per case. */
double Zeta(int64_t c)
{
    if (c % 97 == 0)
        return -0.0;
    if (c % 89 == 0)
        return 5;
    return (double)((c * 2654435761u) % 1000003) / 7.0;
}
bool ZetaMissing(int64_t c) { return c % 83 == 0; }
std::string Alpha(int64_t c)
{
    if (c % 5 == 0)
        return "";
    std::string text = "c" + std::to_string(c % 100000);
    if (c % 7 == 0)
        text += "\xC3\xA9t\xC3\xA9";   /* "été" */
    return text.substr(0, STRING_WIDTH);
}
double Mid(int64_t c) { return (double)c * 1.25 + 0.1; }

std::vector<FixtureUnit> Units(int64_t cases)
{
    std::vector<FixtureUnit> units;
    for (int64_t c = 1; c <= cases; c++) {
        units.push_back(ZetaMissing(c) ? Sysmis() : Number(Zeta(c)));
        std::string text = Alpha(c);
        text.resize(STRING_WIDTH, ' ');
        units.push_back(Text(text.substr(0, 8)));
        units.push_back(Text(text.substr(8, 8)));
        units.push_back(Number(Mid(c)));
    }
    return units;
}

SavFixture Dictionary(int32_t compression)
{
    SavFixture fixture;
    fixture.compression = compression;
    if (compression == 2)
        fixture.magic = SAV_MAGIC_ZLIB;
    SavVariableRecord zeta, mid;
    zeta.name = kNames[0];
    mid.name = kNames[2];
    std::vector<SavVariableRecord> alpha = StringVariable(STRING_WIDTH);
    alpha[0].name = kNames[1];
    fixture.records = {zeta};
    fixture.records.insert(fixture.records.end(), alpha.begin(), alpha.end());
    fixture.records.push_back(mid);
    return fixture;
}

/* The canonical bytes written out from the values themselves, not from the file. */
void AppendWord32(std::string *out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out->push_back((char)(value >> (8 * i)));
}

std::string NumberForm(double value, bool missing)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    if (missing)
        bits = 0xFFEFFFFFFFFFFFFFull;   /* -DBL_MAX, as SPSS stores it */
    if (value == 0 && !missing)
        bits = 0;
    std::string form(1, 'N');
    for (int k = 0; k < 8; k++)
        form.push_back((char)(bits >> (8 * k)));
    return form;
}

std::string Form(int64_t c, size_t variable)
{
    if (variable == 0)
        return NumberForm(Zeta(c), ZetaMissing(c));
    if (variable == 2)
        return NumberForm(Mid(c), false);
    std::string text = Alpha(c);
    std::string form(1, 'S');
    AppendWord32(&form, (uint32_t)text.size());
    return form + text;
}

struct Expected {
    int64_t cases;
    uint32_t variables[3];
    uint32_t stream;
};

uint32_t Crc(uint32_t crc, const std::string &bytes)
{
    return (uint32_t)crc32(crc, (const unsigned char *)bytes.data(), (uInt)bytes.size());
}

Expected ExpectedOf(int64_t cases)
{
    Expected expected = {cases, {0, 0, 0}, 0};
    std::string names;
    for (size_t v : kByName) {
        AppendWord32(&names, (uint32_t)strlen(kFolded[v]));
        names += kFolded[v];
    }
    expected.stream = Crc(0, names);
    for (int64_t c = 1; c <= cases; c++) {
        for (size_t v = 0; v < 3; v++)
            expected.variables[v] = Crc(expected.variables[v], Form(c, v));
        for (size_t v : kByName)
            expected.stream = Crc(expected.stream, Form(c, v));
    }
    return expected;
}

/* A string unit of case damaged (1-based) given the numeric command 1. */
void DamageCase(const Bytecode &code, int64_t damaged, Bytes *bytes, size_t data_start)
{
    size_t unit = (size_t)((damaged - 1) * CASE_UNITS + 1);
    (*bytes)[data_start + code.group_start[unit / 8] + unit % 8] = 1;
}

struct Made {
    Bytes file;
    int64_t whole_cases;
    int fault;
};

/* A file of cases in a layout, whole, with a damaged case, or cut short inside one. */
enum Spoil { WHOLE, DAMAGED, CUT };

Made MakeFile(int32_t compression, int64_t cases, Spoil spoil)
{
    SavFixture fixture = Dictionary(compression);
    size_t data_start = BuildSav(fixture).size();
    std::vector<FixtureUnit> units = Units(cases);
    int64_t damaged = cases - cases / 3;
    Made made = {Bytes(), cases, DATA_FAULT_NONE};
    if (compression == 0) {
        fixture.data = EncodeUncompressed(units);
    } else {
        Bytecode code = EncodeBytecode(units, 0, true);
        Bytes inflated = code.bytes;
        if (spoil == DAMAGED) {
            DamageCase(code, damaged, &inflated, 0);
            made.whole_cases = damaged - 1;
            made.fault = DATA_FAULT_UNIT_KIND;
        }
        fixture.data = compression == 1 ? inflated : EncodeZlib(inflated, data_start, 1 << 20, 0).bytes;
        if (spoil == CUT) {
            /* into case `damaged`, past the end of its first unit */
            uint64_t cut = compression == 0 ? 0 : code.unit_end[(size_t)((damaged - 1) * CASE_UNITS)];
            fixture.data.resize((size_t)cut + 1);
            made.whole_cases = damaged - 1;
            made.fault = DATA_FAULT_CUT_UNIT;
        }
    }
    if (compression == 0 && spoil == CUT) {
        fixture.data.resize((size_t)((damaged - 1) * CASE_UNITS * 8 + 12));
        made.whole_cases = damaged - 1;
        made.fault = DATA_FAULT_CUT_CASE;
    }
    made.file = BuildSav(fixture);
    return made;
}

/* Past the 4 MiB from which the batches go to the decoding threads, in every layout. */
const int64_t kLargeCases = 300000;
const int64_t kSmallCases = 1000;

TEST(ValuesFingerprint, EveryWayOfTakingItGivesTheCanonicalFormsChecksums)
{
    struct Row {
        const char *name;
        int32_t compression;
        int64_t cases;
        Spoil spoil;
        bool big_endian;   /* written as on SunOS: every number's bytes the other way round */
    } rows[] = {
        {"small uncompressed", 0, kSmallCases, WHOLE, false},
        {"small bytecode", 1, kSmallCases, WHOLE, false},
        {"small zlib", 2, kSmallCases, WHOLE, false},
        {"small bytecode, damaged", 1, kSmallCases, DAMAGED, false},
        {"small uncompressed, cut short", 0, kSmallCases, CUT, false},
        {"small uncompressed, big-endian", 0, kSmallCases, WHOLE, true},
        {"small bytecode, big-endian", 1, kSmallCases, WHOLE, true},
        {"large uncompressed", 0, kLargeCases, WHOLE, false},
        {"large bytecode", 1, kLargeCases, WHOLE, false},
        {"large zlib", 2, kLargeCases, WHOLE, false},
        {"large bytecode, damaged", 1, kLargeCases, DAMAGED, false},
        {"large zlib, damaged", 2, kLargeCases, DAMAGED, false},
        {"large uncompressed, cut short", 0, kLargeCases, CUT, false},
        {"large bytecode, cut short", 1, kLargeCases, CUT, false},
        {"large uncompressed, big-endian", 0, kLargeCases, WHOLE, true},
    };
    for (const Row &row : rows) {
        Made made = MakeFile(row.compression, row.cases, row.spoil);
        if (row.big_endian)
            made.file = SwappedToBigEndian(made.file);
        ASSERT_FALSE(made.file.empty()) << row.name;
        Expected expected = ExpectedOf(made.whole_cases);
        ValuesSource source;
        OpenValuesBytes(made.file.data(), made.file.size(), &source);
        for (int threads : {1, 3, (int)BATCH_RING_MOST_WORKERS}) {
            for (bool per_variable : {true, false}) {
                std::string name = std::string(row.name) + ", " + std::to_string(threads) + " threads" +
                                   (per_variable ? "" : ", the stream alone");
                FingerprintOptions options;
                options.threads = threads;
                options.per_variable = per_variable;
                ValuesFingerprint fingerprint;
                FingerprintValuesWith(&source, &options, &fingerprint);
                ASSERT_TRUE(fingerprint.computed) << name << ": " << fingerprint.problem;
                EXPECT_EQ(fingerprint.cases, expected.cases) << name;
                EXPECT_EQ(fingerprint.fault.kind, made.fault) << name << ": " << fingerprint.fault.text;
                EXPECT_EQ(Hex(fingerprint.case_stream), Hex(expected.stream)) << name;
                ASSERT_EQ(fingerprint.variables.size(), per_variable ? 3u : 0u) << name;
                for (size_t v = 0; v < fingerprint.variables.size(); v++) {
                    EXPECT_EQ(fingerprint.variables[v].name, kNames[v]) << name;
                    EXPECT_EQ(Hex(fingerprint.variables[v].checksum), Hex(expected.variables[v]))
                        << name << ", " << kNames[v];
                }
            }
        }
        CloseValuesSource(&source);
    }
}

/* A wide survey's batches hold a few dozen cases: its checksums the same whether each
   batch's are joined after the others or taken on by the reader in order. 1,900 numbers and
   a string, so that a batch of a mebibyte holds fewer than 64 cases, over 4 MiB of data. */
TEST(ValuesFingerprint, AWideSurveysFewCasesABatchGiveTheSameChecksums)
{
    const int numbers = 1900;
    const int64_t cases = 300;
    auto number = [](int64_t c, int v) { return (double)(c * 1901 + v) + 0.5; };
    auto text = [](int64_t c) { return "s" + std::to_string(c % 1000); };
    std::vector<std::string> folded;
    for (int v = 0; v <= numbers; v++)
        folded.push_back("v" + std::to_string(v));
    std::vector<size_t> by_name(folded.size());
    for (size_t v = 0; v < by_name.size(); v++)
        by_name[v] = v;
    std::sort(by_name.begin(), by_name.end(), [&](size_t x, size_t y) { return folded[x] < folded[y]; });
    std::vector<uint32_t> variables(folded.size(), 0);
    std::string names;
    for (size_t v : by_name) {
        AppendWord32(&names, (uint32_t)folded[v].size());
        names += folded[v];
    }
    uint32_t stream = Crc(0, names);
    std::vector<FixtureUnit> units;
    for (int64_t c = 1; c <= cases; c++) {
        std::vector<std::string> forms(folded.size());
        for (int v = 0; v < numbers; v++) {
            units.push_back(Number(number(c, v)));
            forms[(size_t)v] = NumberForm(number(c, v), false);
        }
        std::string padded = text(c);
        padded.resize(8, ' ');
        units.push_back(Text(padded));
        forms[(size_t)numbers] = "S" + std::string(1, (char)text(c).size()) + std::string(3, '\0') + text(c);
        for (size_t v = 0; v < forms.size(); v++)
            variables[v] = Crc(variables[v], forms[v]);
        for (size_t v : by_name)
            stream = Crc(stream, forms[v]);
    }
    for (int32_t compression : {0, 1}) {
        SavFixture fixture;
        fixture.compression = compression;
        fixture.records = std::vector<SavVariableRecord>((size_t)numbers);
        fixture.records.push_back(StringVariable(8)[0]);
        fixture.data = compression == 0 ? EncodeUncompressed(units) : EncodeBytecode(units, 0, true).bytes;
        Bytes file = BuildSav(fixture);
        ValuesSource source;
        OpenValuesBytes(file.data(), file.size(), &source);
        for (bool per_variable : {true, false}) {
            std::string name = std::string(compression == 0 ? "uncompressed" : "bytecode") +
                               (per_variable ? "" : ", the stream alone");
            FingerprintOptions options;
            options.threads = 3;
            options.per_variable = per_variable;
            ValuesFingerprint fingerprint;
            FingerprintValuesWith(&source, &options, &fingerprint);
            ASSERT_TRUE(fingerprint.computed) << name << ": " << fingerprint.problem;
            EXPECT_EQ(fingerprint.cases, cases) << name;
            EXPECT_EQ(Hex(fingerprint.case_stream), Hex(stream)) << name;
            ASSERT_EQ(fingerprint.variables.size(), per_variable ? folded.size() : 0u) << name;
            for (size_t v = 0; v < fingerprint.variables.size(); v++)
                ASSERT_EQ(Hex(fingerprint.variables[v].checksum), Hex(variables[v])) << name << ", variable " << v;
        }
        CloseValuesSource(&source);
    }
}

/* A string variable's value, written as text with blanks after it up to the width, whose
   canonical bytes are kept. */
struct StringRow {
    const char *name;
    int32_t width;
    std::string text;
    std::string kept;
};

/* Each row's text as the one case of V1 beside V0 (0), in a file of its own, uncompressed
   and bytecode, its strings in the encoding given. */
void ExpectStringForms(const std::vector<StringRow> &rows, int encoding)
{
    for (const StringRow &row : rows) {
        std::string form = "S";
        AppendWord32(&form, (uint32_t)row.kept.size());
        form += row.kept;
        std::string names;
        for (const char *name : {"v0", "v1"}) {
            AppendWord32(&names, 2);
            names += name;
        }
        uint32_t stream = Crc(Crc(Crc(0, names), NumberForm(0, false)), form);
        for (int32_t compression : {0, 1}) {
            std::string name = std::string(row.name) + (compression == 0 ? ", uncompressed" : ", bytecode");
            Bytes file = FileOfStrings(row.width, compression, {row.text});
            ValuesSource source;
            OpenValuesBytes(file.data(), file.size(), &source);
            source.encoding = encoding;
            ValuesFingerprint fingerprint;
            FingerprintValues(&source, &fingerprint);
            ASSERT_TRUE(fingerprint.computed) << name << ": " << fingerprint.problem;
            ASSERT_EQ(fingerprint.variables.size(), 2u) << name;
            EXPECT_EQ(Hex(fingerprint.variables[1].checksum), Hex(Crc(0, form))) << name << ": " << HexBytes(row.kept);
            EXPECT_EQ(Hex(fingerprint.case_stream), Hex(stream)) << name;
            CloseValuesSource(&source);
        }
    }
}

/* A string's canonical form is its bytes up to its last one that isn't a blank, wherever
   that falls: in a step of the scan or beside one, at a segment's seam, after blanks of
   its own; and any byte beyond ASCII in it, wherever it falls, has it decoded (from
   windows-1252, where that changes the bytes). */
TEST(ValuesFingerprint, AStringsFormEndsAtItsLastByteThatIsNoBlank)
{
    const std::string x15(15, 'x'), x64(64, 'x');
    const std::string kEAcute = "\xC3\xA9";   /* windows-1252's E9 in UTF-8 */
    ExpectStringForms(
        {
            {"blanks alone", 300, "", ""},
            {"one byte", 300, "a", "a"},
            {"15 bytes", 300, x15, x15},
            {"16 bytes", 300, x15 + "y", x15 + "y"},
            {"17 bytes", 300, x15 + "yz", x15 + "yz"},
            {"63 bytes", 300, x64.substr(1), x64.substr(1)},
            {"64 bytes", 300, x64, x64},
            {"65 bytes", 300, x64 + "y", x64 + "y"},
            {"the first segment full", 300, std::string(254, 'x') + "y", std::string(254, 'x') + "y"},
            {"a byte into the second segment", 300, std::string(255, 'x') + "y", std::string(255, 'x') + "y"},
            {"the whole width", 300, std::string(299, 'x') + "y", std::string(299, 'x') + "y"},
            {"blanks inside", 300, "a" + std::string(100, ' ') + "b", "a" + std::string(100, ' ') + "b"},
            {"blanks up to the seam, a byte after", 300, "a" + std::string(254, ' ') + "b",
             "a" + std::string(254, ' ') + "b"},
            {"a tab and a NUL are no blanks", 300, std::string("ab\t\0", 4), std::string("ab\t\0", 4)},
            {"beyond ASCII at the end of 16", 300, x15 + "\xE9", x15 + kEAcute},
            {"beyond ASCII, the 65th byte", 300, x64 + "\xE9", x64 + kEAcute},
            {"beyond ASCII, the 70th byte", 300, x64 + "abcde\xE9", x64 + "abcde" + kEAcute},
            {"beyond ASCII in the second segment", 300, std::string(260, 'x') + "\xE9 z",
             std::string(260, 'x') + kEAcute + " z"},
            {"beyond ASCII first, ASCII after", 300, "\xE9" + x64, kEAcute + x64},
            {"eight bytes of eight", 8, "abcdefgh", "abcdefgh"},
            {"three bytes of eight", 8, "abc", "abc"},
            {"blanks inside a short string", 40, "x" + std::string(20, ' ') + "y", "x" + std::string(20, ' ') + "y"},
            {"the last byte of three segments", 600, "x" + std::string(598, ' ') + "y",
             "x" + std::string(598, ' ') + "y"},
        },
        1252);
}

/* In a file of UTF-8, or of no stated encoding (read as UTF-8), well-formed text is its
   own canonical form; each byte of no well-formed sequence is written \xHH, wherever it
   falls. A file of ASCII has every byte beyond it written so. */
TEST(ValuesFingerprint, WellFormedUtf8IsItsOwnFormAnyOtherByteIsEscaped)
{
    const std::string x64(64, 'x'), x254(254, 'x');
    const std::vector<StringRow> utf8 = {
        {"two-byte sequences", 300, "caf\xC3\xA9 cr\xC3\xA8me", "caf\xC3\xA9 cr\xC3\xA8me"},
        {"three and four bytes at the end", 300, x64 + "\xE2\x82\xAC\xF0\x9F\x98\x80",
         x64 + "\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a sequence across the seam of two segments", 300, x254 + "\xC3\xA9" "z", x254 + "\xC3\xA9" "z"},
        {"a sequence cut short at the end", 300, "ab\xE2\x82", "ab\\xE2\\x82"},
        {"a continuation byte alone", 300, "a\x80" "b", "a\\x80b"},
        {"an overlong form", 300, "\xC0\xAF" "a", "\\xC0\\xAFa"},
        {"a surrogate", 300, "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", 300, x64 + "\xF4\x90\x80\x80", x64 + "\\xF4\\x90\\x80\\x80"},
        {"well-formed, then a byte of none", 300, "\xC3\xA9\xFF", "\xC3\xA9\\xFF"},
    };
    ExpectStringForms(utf8, 65001);
    ExpectStringForms(utf8, 0);
    ExpectStringForms({{"a byte beyond ASCII", 300, "a\xC3\xA9", "a\\xC3\\xA9"}}, 20127);
}

/* Long names that begin alike, in no order: the case stream takes their values in the
   order of the whole names, however far alike they begin. */
std::vector<std::string> SampleNames(size_t count)
{
    std::vector<std::string> names;
    for (size_t v = 0; v < count; v++)
        names.push_back("sample" + std::string(1, (char)('a' + v % 4)) + std::to_string((v * 7919) % count));
    return names;
}

TEST(ValuesFingerprint, NamesAlikeInTheirFirstBytesAreOrderedByTheWholeName)
{
    struct Row {
        const char *name;
        std::vector<std::string> names;
    } rows[] = {
        {"six alike in up to ten bytes", {"question_10", "question_1", "questionnaire", "question", "questio", "question_2"}},
        /* more than 256: a place takes two bytes of a name's key */
        {"300 alike in their first six bytes", SampleNames(300)},
    };
    const int64_t cases = 3;
    for (const Row &row : rows) {
        const std::vector<std::string> &long_names = row.names;
        const size_t count = long_names.size();
        std::vector<size_t> by_name(count);
        for (size_t v = 0; v < count; v++)
            by_name[v] = v;
        std::sort(by_name.begin(), by_name.end(), [&](size_t x, size_t y) { return long_names[x] < long_names[y]; });
        std::string names;
        for (size_t v : by_name) {
            AppendWord32(&names, (uint32_t)long_names[v].size());
            names += long_names[v];
        }
        uint32_t stream = Crc(0, names);
        SavFixture fixture;
        fixture.compression = 0;
        std::string pairs;
        std::vector<FixtureUnit> units;
        for (size_t v = 0; v < count; v++) {
            SavVariableRecord record;
            record.name = "N" + std::to_string(v);
            fixture.records.push_back(record);
            pairs += (v == 0 ? "" : "\t") + record.name + "=" + long_names[v];
        }
        for (int64_t c = 1; c <= cases; c++) {
            for (size_t v = 0; v < count; v++)
                units.push_back(Number((double)(c * 1000 + (int64_t)v)));
            for (size_t v : by_name)
                stream = Crc(stream, NumberForm((double)(c * 1000 + (int64_t)v), false));
        }
        for (int32_t word : {7, 13, 1, (int32_t)pairs.size()})
            PutWord(&fixture.other, word);
        fixture.other.insert(fixture.other.end(), pairs.begin(), pairs.end());
        fixture.data = EncodeUncompressed(units);
        Bytes file = BuildSav(fixture);
        ValuesSource source;
        OpenValuesBytes(file.data(), file.size(), &source);
        ValuesFingerprint fingerprint;
        FingerprintValues(&source, &fingerprint);
        ASSERT_TRUE(fingerprint.computed) << row.name << ": " << fingerprint.problem;
        ASSERT_EQ(fingerprint.variables.size(), count) << row.name;
        for (size_t v = 0; v < count; v++)
            EXPECT_EQ(fingerprint.variables[v].name, long_names[v]) << row.name << ", variable " << v;
        EXPECT_EQ(Hex(fingerprint.case_stream), Hex(stream)) << row.name;
        CloseValuesSource(&source);
    }
}

/* A progress hook hears the bytes of a large file as its cases come, and stops them. */
struct Heard {
    std::vector<uint64_t> done;
    uint64_t size = 0;
    bool go_on = true;
};

bool Hear(uint64_t done, uint64_t size, void *context)
{
    Heard *heard = (Heard *)context;
    heard->done.push_back(done);
    heard->size = size;
    return heard->go_on;
}

TEST(ValuesFingerprint, ALargeFilesProgressIsToldInBytesAndCanStopIt)
{
    Made made = MakeFile(0, 3 * kLargeCases, WHOLE);
    ValuesSource source;
    OpenValuesBytes(made.file.data(), made.file.size(), &source);
    for (bool go_on : {true, false}) {
        Heard heard;
        heard.go_on = go_on;
        SavProgress progress = {Hear, &heard};
        FingerprintOptions options;
        options.progress = &progress;
        ValuesFingerprint fingerprint;
        FingerprintValuesWith(&source, &options, &fingerprint);
        ASSERT_FALSE(heard.done.empty()) << go_on;
        EXPECT_EQ(heard.size, made.file.size());
        EXPECT_TRUE(std::is_sorted(heard.done.begin(), heard.done.end()));
        if (go_on) {
            EXPECT_TRUE(fingerprint.computed) << fingerprint.problem;
            EXPECT_GT(heard.done.size(), 1u) << "told within the file, not only at its end";
            EXPECT_EQ(heard.done.back(), made.file.size());
        } else {
            EXPECT_FALSE(fingerprint.computed);
            EXPECT_EQ(heard.done.size(), 1u) << "stopped at the first step";
        }
    }
    CloseValuesSource(&source);
}

/* The registers of a region's parts, each from 0, joined in order give the region's. */
TEST(Crc32Shift, JoinedPartsGiveTheWholeRegionsRegister)
{
    Bytes region(3 << 20);
    for (size_t i = 0; i < region.size(); i++)
        region[i] = (unsigned char)((i * 2654435761u) >> 13);
    const uint32_t whole = Crc32UpdateBytewise(0xFFFFFFFFu, region.data(), region.size());
    const struct {
        const char *name;
        std::vector<size_t> cuts;
    } rows[] = {
        {"no cut", {}},
        {"after one byte", {1}},
        {"before the last byte", {region.size() - 1}},
        {"at 7, 8 and 9", {7, 8, 9}},
        {"a mebibyte apart", {1 << 20, 2 << 20}},
        {"odd places", {3, 1000, 65537, 1234567}},
    };
    for (const auto &row : rows) {
        std::vector<size_t> bounds = {0};
        bounds.insert(bounds.end(), row.cuts.begin(), row.cuts.end());
        bounds.push_back(region.size());
        uint32_t joined = 0xFFFFFFFFu, shifted = 0xFFFFFFFFu;
        for (size_t k = 0; k + 1 < bounds.size(); k++) {
            size_t length = bounds[k + 1] - bounds[k];
            uint32_t part = Crc32UpdateBytewise(0, region.data() + bounds[k], length);
            joined = Crc32Join(joined, part, length);
            Crc32Shifter shifter;
            MakeCrc32Shifter(length, &shifter);
            shifted = Crc32ShiftWith(&shifter, shifted) ^ part;
        }
        EXPECT_EQ(Hex(joined), Hex(whole)) << row.name;
        EXPECT_EQ(Hex(shifted), Hex(whole)) << row.name << ", by the table";
    }
    EXPECT_EQ(Hex(Crc32Shift(0x12345678u, 0)), Hex(0x12345678u)) << "no bytes move nothing";
}

}  // namespace
