#include <float.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "data/unit_stream.h"
#include "data_fixture.h"
#include "sav/byte_reader.h"

namespace {

const uint64_t kDataStart = 48;   /* the bytes before it stand for header and dictionary */
const double kBias = 100;

struct Decoded {
    std::vector<uint64_t> bits;   /* each unit's bytes read as a little-endian word */
    std::vector<unsigned char> kinds;
    int64_t cases = 0;
    bool opened = false;
    bool finished = false;
    DataFault fault = {};
};

/* Everything the stream gives, step cases per call: by default a few, so that calls
   meet inside groups. */
Decoded DecodeAll(const Bytes &file, int32_t compression, int64_t case_units, int64_t case_count, int64_t step = 3)
{
    DataLayout layout = {compression, kBias, kDataStart, file.size(), case_units, case_count, false};
    Decoded out;
    UnitStream stream;
    out.opened = OpenUnitStream(file.data(), file.size(), &layout, &stream);
    if (out.opened) {
        std::vector<unsigned char> units((size_t)(step * case_units) * UNIT_SIZE);
        std::vector<unsigned char> kinds((size_t)(step * case_units));
        for (;;) {
            int64_t cases = ReadCases(&stream, units.data(), kinds.data(), step);
            if (cases == 0)
                break;
            for (int64_t i = 0; i < cases * case_units; i++)
                out.bits.push_back(LoadU64(units.data() + i * UNIT_SIZE));
            out.kinds.insert(out.kinds.end(), kinds.begin(), kinds.begin() + cases * case_units);
            out.cases += cases;
        }
        out.finished = stream.finished;
    }
    out.fault = stream.fault;
    CloseUnitStream(&stream);
    return out;
}

Bytes FileWith(const Bytes &data)
{
    Bytes file(kDataStart + data.size(), 0x5A);
    std::copy(data.begin(), data.end(), file.begin() + kDataStart);
    return file;
}

Bytes ZlibFile(const Bytes &inflated, uint32_t block_size, ZlibFixture *fixture = NULL)
{
    ZlibFixture z = EncodeZlib(inflated, kDataStart, block_size, kBias);
    if (fixture != NULL)
        *fixture = z;
    return FileWith(z.bytes);
}

/* Three cases of three units: a number, a string unit, a number; every kind of command. */
const std::vector<FixtureUnit> kUnits = {
    Number(1), Text("abcdefgh"), Number(-99),
    Sysmis(), Text("        "), Number(0.5),
    Number(151), Text("x       "), Number(1e300),
};
const int64_t kCaseUnits = 3;

unsigned char KindFor(const FixtureUnit &unit, int32_t compression)
{
    if (compression == DATA_UNCOMPRESSED)
        return UNIT_RAW;
    if (unit.kind == FixtureUnit::SYSMIS)
        return UNIT_SYSMIS;
    if (unit.kind == FixtureUnit::TEXT)
        return unit.text == "        " ? UNIT_BLANKS : UNIT_RAW;
    return unit.number == 0.5 || unit.number == 1e300 ? UNIT_RAW : UNIT_NUMBER;
}

void ExpectUnits(const char *row, const Decoded &decoded, const std::vector<FixtureUnit> &units, int32_t compression)
{
    ASSERT_EQ(decoded.bits.size(), units.size()) << row;
    for (size_t i = 0; i < units.size(); i++) {
        EXPECT_EQ(Hex64(decoded.bits[i]), Hex64(FixtureUnitBits(units[i]))) << row << ", unit " << i;
        EXPECT_EQ((int)decoded.kinds[i], (int)KindFor(units[i], compression)) << row << ", unit " << i;
    }
}

TEST(UnitStream, EveryLayoutGivesTheSameUnits)
{
    Bytecode with_end = EncodeBytecode(kUnits, kBias, true);
    Bytecode plain_end = EncodeBytecode(kUnits, kBias, false);
    struct Row {
        const char *name;
        int32_t compression;
        Bytes file;
        int64_t case_count;
    } rows[] = {
        {"uncompressed", DATA_UNCOMPRESSED, FileWith(EncodeUncompressed(kUnits)), -1},
        {"uncompressed, case count given", DATA_UNCOMPRESSED, FileWith(EncodeUncompressed(kUnits)), 3},
        {"bytecode with end code", DATA_BYTECODE, FileWith(with_end.bytes), -1},
        {"bytecode with end code and padding after it", DATA_BYTECODE, FileWith(with_end.bytes), 3},
        {"bytecode with a plain end", DATA_BYTECODE, FileWith(plain_end.bytes), -1},
        {"zlib, one block", DATA_ZLIB, ZlibFile(with_end.bytes, 0x3FF000), 3},
        /* 5-byte blocks: every group and raw unit straddles a block boundary */
        {"zlib, groups across blocks", DATA_ZLIB, ZlibFile(with_end.bytes, 5), 3},
        {"zlib, plain end", DATA_ZLIB, ZlibFile(plain_end.bytes, 16), -1},
    };
    for (const Row &row : rows) {
        Decoded decoded = DecodeAll(row.file, row.compression, kCaseUnits, row.case_count);
        EXPECT_TRUE(decoded.opened) << row.name << ": " << decoded.fault.text;
        EXPECT_TRUE(decoded.finished) << row.name << ": " << decoded.fault.text;
        EXPECT_EQ(decoded.cases, 3) << row.name;
        ExpectUnits(row.name, decoded, kUnits, row.compression);
    }
}

/* Long enough for the decoder's way through whole groups: a group of padding alone in the
   middle (allowed, though writers don't), an end code and bytes after it that don't count. */
TEST(UnitStream, PaddingAndTheEndCodeBetweenWholeGroups)
{
    std::vector<FixtureUnit> units;
    for (int copy = 0; copy < 6; copy++)
        units.insert(units.end(), kUnits.begin(), kUnits.end());
    Bytecode bytecode = EncodeBytecode(units, kBias, true);
    Bytes data = bytecode.bytes;
    data.insert(data.begin() + (long)bytecode.group_start.at(2), 8, 0);
    data.insert(data.end(), 100, 0xFF);
    for (int32_t compression : {DATA_BYTECODE, DATA_ZLIB}) {
        Bytes file = compression == DATA_BYTECODE ? FileWith(data) : ZlibFile(data, 0x3FF000);
        Decoded decoded = DecodeAll(file, compression, kCaseUnits, (int64_t)units.size() / kCaseUnits, 100);
        const char *row = compression == DATA_BYTECODE ? "bytecode" : "zlib";
        EXPECT_TRUE(decoded.finished) << row << ": " << decoded.fault.text;
        ExpectUnits(row, decoded, units, compression);
    }
}

/* The kind a unit's command gives, by the writer's rule: an integer the bias brings into
   1..251 is a command, anything else raw, blanks and system-missing their own codes. */
unsigned char KindOf(const FixtureUnit &unit)
{
    if (unit.kind == FixtureUnit::SYSMIS)
        return UNIT_SYSMIS;
    if (unit.kind == FixtureUnit::TEXT)
        return unit.text == "        " ? UNIT_BLANKS : UNIT_RAW;
    bool command = unit.number == (double)(int64_t)unit.number && unit.number >= 1 - kBias && unit.number <= 251 - kBias;
    return command ? UNIT_NUMBER : UNIT_RAW;
}

/* Whole groups go eight commands a step, the short way where padding, if any, closes the
   group, a command at a time where it doesn't; every kind of command stands at every place
   in a group as the cases go (seven units a case), and a read of few cases stops the
   steps short of a group's units. */
const int64_t kUnitsPerCase = 7, kMixedCases = 300;

/* Every kind of command at every place in a group as the cases go, seven units a case. */
std::vector<FixtureUnit> MixedUnits()
{
    std::vector<FixtureUnit> units;
    for (int64_t c = 1; c <= kMixedCases; c++) {
        units.push_back(Number((double)(c % 200 - 50)));
        units.push_back(Number((double)c + 0.5));
        units.push_back(c % 3 == 0 ? Sysmis() : Number((double)(c % 7)));
        units.push_back(Text(c % 4 == 0 ? "        " : "abcdefgh"));
        units.push_back(Number(1e10 + (double)c));
        units.push_back(Number((double)(c % 2)));
        units.push_back(c % 5 == 0 ? Text("        ") : Number((double)-c));
    }
    return units;
}

struct Padding {
    const char *name;
    BytecodePadding padding;
};

std::vector<Padding> Paddings()
{
    BytecodePadding case_ends, every_fifth;
    case_ends.case_units = kUnitsPerCase;
    every_fifth.every = 5;
    return {{"no padding", BytecodePadding()}, {"padding after each case", case_ends},
            {"padding before every fifth unit", every_fifth}};
}

TEST(UnitStream, EveryPaddingAndEveryPlaceOfACommandInAGroup)
{
    const int64_t kCases = kMixedCases;
    std::vector<FixtureUnit> units = MixedUnits();
    for (const Padding &padding : Paddings()) {
        Bytes data = EncodeBytecode(units, kBias, true, padding.padding).bytes;
        for (int32_t compression : {DATA_BYTECODE, DATA_ZLIB}) {
            Bytes file = compression == DATA_BYTECODE ? FileWith(data) : ZlibFile(data, 0x3FF000);
            for (int64_t step : {(int64_t)1, (int64_t)5, kCases}) {
                std::string row = std::string(padding.name) + (compression == DATA_BYTECODE ? ", bytecode" : ", zlib") +
                                  ", " + std::to_string(step) + " cases a read";
                Decoded decoded = DecodeAll(file, compression, kUnitsPerCase, kCases, step);
                EXPECT_TRUE(decoded.finished) << row << ": " << decoded.fault.text;
                ASSERT_EQ(decoded.bits.size(), units.size()) << row;
                for (size_t i = 0; i < units.size(); i++) {
                    ASSERT_EQ(Hex64(decoded.bits[i]), Hex64(FixtureUnitBits(units[i]))) << row << ", unit " << i;
                    ASSERT_EQ((int)decoded.kinds[i], (int)KindOf(units[i])) << row << ", unit " << i;
                }
            }
        }
    }
}

/* A stream opened where the walk over the commands says a case starts gives what a stream
   that read up to there would: the same units, and the same end. */
TEST(UnitStream, AStreamOpenedWhereTheWalkEndsGoesOnAsOneThatReadThere)
{
    std::vector<FixtureUnit> units = MixedUnits();
    for (const Padding &padding : Paddings()) {
        Bytes file = FileWith(EncodeBytecode(units, kBias, true, padding.padding).bytes);
        DataLayout layout = {DATA_BYTECODE, kBias, kDataStart, file.size(), kUnitsPerCase, kMixedCases, false};
        GroupStart first = FirstGroupStart(&layout);
        for (int64_t skipped : {1, 2, 3, 5, 8, 13, 100, 250}) {
            std::string row = std::string(padding.name) + ", " + std::to_string(skipped) + " cases skipped";
            GroupStart start;
            ASSERT_TRUE(SkipUnits(file.data(), file.size(), &layout, &first, (uint64_t)(skipped * kUnitsPerCase),
                                  &start))
                << row;
            EXPECT_EQ(start.cases_read, skipped) << row;
            UnitStream stream;
            ASSERT_TRUE(OpenUnitStreamAt(file.data(), file.size(), &layout, &start, &stream)) << row;
            std::vector<unsigned char> bytes((size_t)(kMixedCases * kUnitsPerCase * UNIT_SIZE)), kinds(bytes.size());
            int64_t cases = ReadCases(&stream, bytes.data(), kinds.data(), kMixedCases);
            EXPECT_EQ(cases, kMixedCases - skipped) << row;
            EXPECT_EQ(ReadCases(&stream, bytes.data() + cases * kUnitsPerCase * UNIT_SIZE, kinds.data(), 1), 0) << row;
            EXPECT_TRUE(stream.finished) << row << ": " << stream.fault.text;
            for (int64_t i = 0; i < cases * kUnitsPerCase; i++) {
                const FixtureUnit &unit = units[(size_t)(skipped * kUnitsPerCase + i)];
                ASSERT_EQ(Hex64(LoadU64(bytes.data() + i * UNIT_SIZE)), Hex64(FixtureUnitBits(unit))) << row << ", unit " << i;
                ASSERT_EQ((int)kinds[(size_t)i], (int)KindOf(unit)) << row << ", unit " << i;
            }
            CloseUnitStream(&stream);
        }
        /* past the last whole group the walk can't say, and leaves it to the decoding */
        GroupStart beyond;
        EXPECT_FALSE(SkipUnits(file.data(), file.size(), &layout, &first, (uint64_t)(kMixedCases * kUnitsPerCase), &beyond))
            << padding.name;
    }
}

TEST(UnitStream, DamageIsNamedWithCaseAndOffset)
{
    Bytecode bytecode = EncodeBytecode(kUnits, kBias, true);
    Bytes uncompressed = EncodeUncompressed(kUnits);
    Bytes partial_group = EncodeBytecode(kUnits, kBias, false).bytes;
    partial_group.push_back(7);   /* a group of one command after the third case */
    Bytes numbers_only = EncodeBytecode({Number(1), Number(2), Number(3), Number(4)}, kBias, false).bytes;
    struct Row {
        const char *name;
        int32_t compression;
        Bytes data;
        int64_t case_count;
        int64_t cases;        /* whole cases handed out before the fault */
        int kind;
        int64_t case_number;
        uint64_t offset;
    } rows[] = {
        {"uncompressed, last case cut", DATA_UNCOMPRESSED,
         Bytes(uncompressed.begin(), uncompressed.end() - 3), -1, 2, DATA_FAULT_CUT_CASE, 3, kDataStart + 48},
        {"uncompressed, fewer cases than said", DATA_UNCOMPRESSED, uncompressed, 4, 3, DATA_FAULT_FEWER_CASES, 4,
         kDataStart + 72},
        {"uncompressed, more cases than said", DATA_UNCOMPRESSED, uncompressed, 2, 2, DATA_FAULT_MORE_CASES, 3,
         kDataStart + 48},
        /* the end code is the second command of the second group */
        {"bytecode, fewer cases than said", DATA_BYTECODE, bytecode.bytes, 5, 3, DATA_FAULT_FEWER_CASES, 4,
         kDataStart + 32 + 1},
        {"bytecode, more cases than said", DATA_BYTECODE, bytecode.bytes, 1, 1, DATA_FAULT_MORE_CASES, 2,
         kDataStart + 3},
        {"bytecode, a group of one command", DATA_BYTECODE, partial_group, -1, 3, DATA_FAULT_CUT_GROUP, 4,
         kDataStart + 48},
        {"bytecode, raw unit cut", DATA_BYTECODE, Bytes(bytecode.bytes.begin(), bytecode.bytes.begin() + 20), -1,
         1, DATA_FAULT_CUT_UNIT, 2, kDataStart + 16},
        {"bytecode, the data end inside a case", DATA_BYTECODE, numbers_only, -1, 1, DATA_FAULT_CUT_CASE, 2,
         kDataStart + 8},
    };
    for (const Row &row : rows) {
        Decoded decoded = DecodeAll(FileWith(row.data), row.compression, kCaseUnits, row.case_count);
        EXPECT_FALSE(decoded.finished) << row.name;
        EXPECT_EQ(decoded.cases, row.cases) << row.name;
        EXPECT_EQ(decoded.fault.kind, row.kind) << row.name << ": " << decoded.fault.text;
        EXPECT_EQ(decoded.fault.case_number, row.case_number) << row.name << ": " << decoded.fault.text;
        EXPECT_EQ(Hex64(decoded.fault.offset), Hex64(row.offset)) << row.name << ": " << decoded.fault.text;
    }
}

/* Whole cases that a cut at length leaves, from where each unit's bytes end. */
int64_t WholeCasesBefore(const std::vector<uint64_t> &unit_end, uint64_t length)
{
    int64_t cases = 0;
    for (size_t first = 0; first + kCaseUnits <= unit_end.size(); first += kCaseUnits) {
        for (size_t i = first; i < first + kCaseUnits; i++)
            if (unit_end[i] > length)
                return cases;
        cases++;
    }
    return cases;
}

/* With no case count given, a cut at a place where a stream may end leaves a file
   that looks whole: after a whole case of uncompressed data, or at a group boundary
   of bytecode with whole cases before it. */
bool CleanCut(const std::vector<uint64_t> &unit_end, const std::vector<uint64_t> &boundaries, uint64_t length)
{
    bool boundary = length == 0;
    for (uint64_t b : boundaries)
        boundary = boundary || b == length;
    size_t before = 0;
    for (uint64_t end : unit_end)
        before += end <= length;
    return boundary && before % kCaseUnits == 0;
}

/* The faults that mean the data end too early: what a download that stopped leaves. */
bool IsCutShort(int kind)
{
    return kind == DATA_FAULT_CUT_UNIT || kind == DATA_FAULT_CUT_GROUP || kind == DATA_FAULT_CUT_CASE ||
           kind == DATA_FAULT_FEWER_CASES;
}

TEST(UnitStream, CutAtEveryLength)
{
    Bytecode bytecode = EncodeBytecode(kUnits, kBias, false);
    bytecode.group_start.push_back(bytecode.bytes.size());
    Bytes uncompressed = EncodeUncompressed(kUnits);
    std::vector<uint64_t> uncompressed_end;
    for (size_t i = 1; i <= kUnits.size(); i++)
        uncompressed_end.push_back(8 * i);
    struct Layout {
        const char *name;
        int32_t compression;
        const Bytes *data;
        const std::vector<uint64_t> *unit_end;
        const std::vector<uint64_t> *boundaries;
    } layouts[] = {
        {"uncompressed", DATA_UNCOMPRESSED, &uncompressed, &uncompressed_end, &uncompressed_end},
        {"bytecode", DATA_BYTECODE, &bytecode.bytes, &bytecode.unit_end, &bytecode.group_start},
    };
    for (const Layout &layout : layouts) {
        for (int64_t case_count : {(int64_t)-1, (int64_t)3}) {
            for (size_t length = 0; length <= layout.data->size(); length++) {
                Bytes cut(layout.data->begin(), layout.data->begin() + (long)length);
                Decoded decoded = DecodeAll(FileWith(cut), layout.compression, kCaseUnits, case_count);
                int64_t whole = WholeCasesBefore(*layout.unit_end, length);
                std::string row = std::string(layout.name) + " cut at " + std::to_string(length) +
                                  ", case count " + std::to_string(case_count);
                EXPECT_EQ(decoded.cases, whole) << row;
                bool looks_whole = length == layout.data->size() ||
                                   (case_count < 0 && CleanCut(*layout.unit_end, *layout.boundaries, length));
                EXPECT_EQ(decoded.finished, looks_whole) << row << ": " << decoded.fault.text;
                if (!looks_whole) {
                    EXPECT_TRUE(IsCutShort(decoded.fault.kind)) << row << ": " << decoded.fault.text;
                    EXPECT_EQ(decoded.fault.case_number, whole + 1) << row << ": " << decoded.fault.text;
                }
                std::vector<FixtureUnit> kept(kUnits.begin(), kUnits.begin() + whole * kCaseUnits);
                ExpectUnits(row.c_str(), decoded, kept, layout.compression);
            }
        }
    }
}

/* Uncompressed cases read where they lie are the cases a copy gets, cut short at every
   length, and with fewer, as many and more cases than the file says: the same units, the
   same end and the same fault, word for word. */
TEST(UnitStream, CasesReadInPlaceAreTheCopiedOnes)
{
    Bytes uncompressed = EncodeUncompressed(kUnits);
    const int64_t step = 2;
    for (int64_t case_count : {(int64_t)-1, (int64_t)0, (int64_t)2, (int64_t)3, (int64_t)4}) {
        for (size_t length = 0; length <= uncompressed.size(); length++) {
            Bytes file = FileWith(Bytes(uncompressed.begin(), uncompressed.begin() + (long)length));
            std::string row = "cut at " + std::to_string(length) + ", case count " + std::to_string(case_count);
            Decoded copied = DecodeAll(file, DATA_UNCOMPRESSED, kCaseUnits, case_count, step);
            DataLayout layout = {DATA_UNCOMPRESSED, kBias, kDataStart, file.size(), kCaseUnits, case_count, false};
            UnitStream stream;
            ASSERT_TRUE(OpenUnitStream(file.data(), file.size(), &layout, &stream)) << row;
            std::vector<uint64_t> bits;
            int64_t cases = 0;
            const unsigned char *units = NULL;
            while (int64_t read = ReadCasesInPlace(&stream, step, &units)) {
                for (int64_t i = 0; i < read * kCaseUnits; i++)
                    bits.push_back(LoadU64(units + i * UNIT_SIZE));
                cases += read;
            }
            EXPECT_EQ(cases, copied.cases) << row;
            ASSERT_EQ(bits.size(), copied.bits.size()) << row;
            for (size_t i = 0; i < bits.size(); i++)
                EXPECT_EQ(Hex64(bits[i]), Hex64(copied.bits[i])) << row << ", unit " << i;
            EXPECT_EQ(stream.finished, copied.finished) << row;
            EXPECT_EQ(stream.fault.kind, copied.fault.kind) << row << ": " << stream.fault.text;
            EXPECT_EQ(stream.fault.case_number, copied.fault.case_number) << row;
            EXPECT_EQ(Hex64(stream.fault.offset), Hex64(copied.fault.offset)) << row;
            EXPECT_STREQ(stream.fault.text, copied.fault.text) << row;
            CloseUnitStream(&stream);
        }
    }
}

/* The figures a stream's reading told. */
void RecordReached(uint64_t offset, void *context)
{
    ((std::vector<uint64_t> *)context)->push_back(offset);
}

/* A few cases far apart, as a writer that pads leaves them: the stream tells how far it
   has read within the run of padding, not only once the next case is decoded, and the
   cases come out as they would without the run, cut short or not. */
TEST(UnitStream, ALongRunOfPaddingIsToldAsItIsRead)
{
    const uint64_t run = 5 * (uint64_t)UNIT_STREAM_TOLD_BYTES / 2;
    Bytecode with_end = EncodeBytecode(kUnits, kBias, true);
    Bytes between = with_end.bytes;
    const uint64_t run_start = with_end.group_start.at(1);
    between.insert(between.begin() + (long)run_start, run, 0);
    Bytes cut(between.begin(), between.begin() + (long)(run_start + run - 5));
    Bytes to_the_end = EncodeBytecode(kUnits, kBias, false).bytes;
    const uint64_t end_run_start = to_the_end.size();
    to_the_end.insert(to_the_end.end(), run, 0);
    struct Row {
        const char *name;
        const Bytes *data;
        uint64_t run_end;    /* in the data */
        int64_t cases;
        bool finished;
    } rows[] = {
        {"a run between two groups", &between, run_start + run, 3, true},
        {"cut inside the run, a case open", &cut, cut.size(), 2, false},
        {"a run to the end of the data", &to_the_end, end_run_start + run, 3, true},
    };
    for (const Row &row : rows) {
        Bytes file = FileWith(*row.data);
        DataLayout layout = {DATA_BYTECODE, kBias, kDataStart, file.size(), kCaseUnits, -1, false};
        UnitStream stream;
        ASSERT_TRUE(OpenUnitStream(file.data(), file.size(), &layout, &stream)) << row.name;
        std::vector<uint64_t> told;
        stream.reading = {RecordReached, &told};
        std::vector<unsigned char> units(10 * kCaseUnits * UNIT_SIZE), kinds(10 * kCaseUnits);
        Decoded decoded;
        for (int64_t cases; (cases = ReadCases(&stream, units.data(), kinds.data(), 10)) > 0;) {
            for (int64_t i = 0; i < cases * kCaseUnits; i++)
                decoded.bits.push_back(LoadU64(units.data() + i * UNIT_SIZE));
            decoded.kinds.insert(decoded.kinds.end(), kinds.begin(), kinds.begin() + cases * kCaseUnits);
            decoded.cases += cases;
        }
        EXPECT_EQ(stream.finished, row.finished) << row.name << ": " << stream.fault.text;
        if (!row.finished) {
            EXPECT_TRUE(IsCutShort(stream.fault.kind)) << row.name << ": " << stream.fault.text;
            EXPECT_EQ(stream.fault.case_number, row.cases + 1) << row.name << ": " << stream.fault.text;
        }
        std::vector<FixtureUnit> kept(kUnits.begin(), kUnits.begin() + row.cases * kCaseUnits);
        ExpectUnits(row.name, decoded, kept, DATA_BYTECODE);
        CloseUnitStream(&stream);
        ASSERT_GE(told.size(), 2u) << row.name << ": the run read in one step";
        for (size_t i = 0; i < told.size(); i++) {
            EXPECT_LE(told[i], file.size()) << row.name << ", figure " << i << ": " << Hex64(told[i]);
            if (i > 0) {
                EXPECT_LT(told[i - 1], told[i]) << row.name << ", figure " << i << ": " << Hex64(told[i]);
            }
        }
        EXPECT_LT(told.front(), kDataStart + row.run_end) << row.name << ": nothing told inside the run";
    }
}

/* The zlib layout lying about itself, one fact at a time. */
TEST(UnitStream, ZlibLayoutChecks)
{
    Bytecode bytecode = EncodeBytecode(kUnits, kBias, true);
    const uint32_t block_size = 40;   /* 48 bytes of bytecode: blocks of 40 and 8 */
    ZlibFixture z;
    Bytes good = ZlibFile(bytecode.bytes, block_size, &z);
    const size_t header = kDataStart;
    const size_t trailer = z.trailer_offset;
    const size_t first = trailer + 24;        /* descriptor of block 0 */
    const size_t second = first + 24;         /* of block 1 */
    struct Row {
        const char *name;
        void (*change)(Bytes *file, size_t header, size_t trailer, size_t first, size_t second);
        int kind;
        int32_t block;
    } rows[] = {
        {"header's own offset", [](Bytes *f, size_t h, size_t, size_t, size_t) { SetWord64(f, h, h + 1); },
         DATA_FAULT_ZLIB_HEADER, -1},
        {"trailer offset past the file",
         [](Bytes *f, size_t h, size_t, size_t, size_t) { SetWord64(f, h + 8, f->size() + 1); },
         DATA_FAULT_ZLIB_HEADER, -1},
        {"trailer length short of the file's end",
         [](Bytes *f, size_t h, size_t, size_t, size_t) { SetWord64(f, h + 16, 48); }, DATA_FAULT_ZLIB_HEADER, -1},
        {"bias", [](Bytes *f, size_t, size_t t, size_t, size_t) { SetWord64(f, t, (uint64_t)-99); },
         DATA_FAULT_ZLIB_TRAILER, -1},
        {"bias of -2^63, which has no negation",
         [](Bytes *f, size_t, size_t t, size_t, size_t) { SetWord64(f, t, (uint64_t)1 << 63); },
         DATA_FAULT_ZLIB_TRAILER, -1},
        {"block size zero", [](Bytes *f, size_t, size_t t, size_t, size_t) { SetWord32(f, t + 16, 0); },
         DATA_FAULT_ZLIB_TRAILER, -1},
        {"block size of 2 GiB", [](Bytes *f, size_t, size_t t, size_t, size_t) { SetWord32(f, t + 16, 0x80000000u); },
         DATA_FAULT_ZLIB_TRAILER, -1},
        {"block count beyond the trailer", [](Bytes *f, size_t, size_t t, size_t, size_t) { SetWord32(f, t + 20, 3); },
         DATA_FAULT_ZLIB_TRAILER, -1},
        {"block count of 2^32 - 1",
         [](Bytes *f, size_t, size_t t, size_t, size_t) { SetWord32(f, t + 20, 0xFFFFFFFFu); },
         DATA_FAULT_ZLIB_TRAILER, -1},
        {"uncompressed offset", [](Bytes *f, size_t, size_t, size_t, size_t s) { SetWord64(f, s, 0); },
         DATA_FAULT_ZLIB_DESCRIPTOR, 1},
        {"compressed offset", [](Bytes *f, size_t, size_t, size_t d, size_t) { SetWord64(f, d + 8, 0); },
         DATA_FAULT_ZLIB_DESCRIPTOR, 0},
        {"uncompressed size above the block size",
         [](Bytes *f, size_t, size_t, size_t, size_t s) { SetWord32(f, s + 16, 41); }, DATA_FAULT_ZLIB_DESCRIPTOR, 1},
        {"first block short of the block size",
         [](Bytes *f, size_t, size_t, size_t d, size_t) { SetWord32(f, d + 16, 39); }, DATA_FAULT_ZLIB_DESCRIPTOR, 0},
        {"compressed size zero", [](Bytes *f, size_t, size_t, size_t, size_t s) { SetWord32(f, s + 20, 0); },
         DATA_FAULT_ZLIB_DESCRIPTOR, 1},
        {"compressed sizes that don't reach the trailer",
         [](Bytes *f, size_t, size_t, size_t, size_t s) { SetWord32(f, s + 20, 9); }, DATA_FAULT_ZLIB_TRAILER, -1},
        /* the stated sizes agree with each other, the bytes don't */
        {"last block says it inflates to fewer bytes",
         [](Bytes *f, size_t, size_t, size_t, size_t s) { SetWord32(f, s + 16, 7); }, DATA_FAULT_ZLIB_BLOCK, 1},
        {"last block says it inflates to more bytes",
         [](Bytes *f, size_t, size_t, size_t, size_t s) { SetWord32(f, s + 16, 9); }, DATA_FAULT_ZLIB_BLOCK, 1},
        {"checksum", [](Bytes *f, size_t, size_t t, size_t, size_t) { (*f)[t - 1] ^= 0x01; }, DATA_FAULT_ZLIB_BLOCK, 1},
        {"block not zlib", [](Bytes *f, size_t h, size_t, size_t, size_t) { (*f)[h + 24] = 0x00; },
         DATA_FAULT_ZLIB_BLOCK, 0},
    };
    for (const Row &row : rows) {
        Bytes file = good;
        row.change(&file, header, trailer, first, second);
        Decoded decoded = DecodeAll(file, DATA_ZLIB, kCaseUnits, 3);
        EXPECT_FALSE(decoded.finished) << row.name;
        EXPECT_EQ(decoded.fault.kind, row.kind) << row.name << ": " << decoded.fault.text;
        EXPECT_EQ(decoded.fault.block, row.block) << row.name << ": " << decoded.fault.text;
        if (row.block >= 0) {
            EXPECT_NE(strstr(decoded.fault.text, ("zlib block " + std::to_string(row.block)).c_str()), nullptr)
                << row.name << ": " << decoded.fault.text;
        }
    }
    Decoded intact = DecodeAll(good, DATA_ZLIB, kCaseUnits, 3);
    EXPECT_TRUE(intact.finished) << intact.fault.text;
}

/* A block of 1 MiB of zeros deflates to about a kilobyte; stated as a 64-byte block it
   must stop at 64 bytes, in a buffer no larger than the block size. */
TEST(UnitStream, InflateBombIsRefusedAtTheBlockSize)
{
    Bytes zeros(1 << 20, 0);
    uLongf compressed_size = compressBound((uLong)zeros.size());
    Bytes compressed(compressed_size);
    ASSERT_EQ(compress2(compressed.data(), &compressed_size, zeros.data(), (uLong)zeros.size(), 9), Z_OK);
    compressed.resize(compressed_size);
    const uint32_t stated = 64;
    ZlibBlock block = {kDataStart, kDataStart + 24, stated, (uint32_t)compressed.size()};
    /* Room for the stated size and a guard zone that must stay untouched. */
    Bytes out(stated + 64, 0xA5);
    ZlibInflater inflater = {};
    DataFault fault = {};
    EXPECT_FALSE(InflateZlibBlock(&inflater, &block, 0, compressed.data(), out.data(), &fault));
    EXPECT_EQ(fault.kind, DATA_FAULT_ZLIB_BLOCK) << fault.text;
    EXPECT_NE(strstr(fault.text, "inflates past"), nullptr) << fault.text;
    for (size_t i = stated; i < out.size(); i++)
        ASSERT_EQ(out[i], 0xA5) << "byte " << i << " past the stated size was written";
    ReleaseZlibInflater(&inflater);
}

}  // namespace
