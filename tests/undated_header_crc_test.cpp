// The header CRC that leaves the creation date and time out.
#include <string.h>

#include <gtest/gtest.h>

#include "crc/crc32.h"
#include "sav/sav_analysis.h"
#include "sav/undated_header_crc.h"
#include "sav_fixture.h"

namespace {

uint32_t UndatedCrcOf(const Bytes &bytes)
{
    SavAnalysis analysis;
    EXPECT_EQ(AnalyzeHeldBytes(bytes.data(), bytes.size(), &analysis), SAV_OK);
    return UndatedHeaderCrc(&analysis);
}

struct ByteChange {
    const char *name;
    size_t offset;
    bool counts;    /* whether a change of this byte changes the undated CRC */
};

TEST(UndatedHeaderCrc, OnlyTheCreationBytesAreLeftOut)
{
    const ByteChange rows[] = {
        {"last byte before the date (91)", 91, true},
        {"first byte of the date (92)", 92, false},
        {"last byte of the date (100)", 100, false},
        {"first byte of the time (101)", 101, false},
        {"last byte of the time (108)", 108, false},
        {"first byte of the file label (109)", 109, true},
        {"product name (4)", 4, true},
        {"last byte of the header (175)", 175, true},
    };
    SavFixture fixture;
    fixture.records.resize(1);
    const Bytes original = BuildSav(fixture);
    const uint32_t base = UndatedCrcOf(original);
    for (const ByteChange &row : rows) {
        Bytes changed = original;
        changed[row.offset] ^= 0x5A;
        uint32_t crc = UndatedCrcOf(changed);
        EXPECT_EQ(crc != base, row.counts) << row.name << ": " << Hex(base) << " then " << Hex(crc);
    }
}

/* The definition a user can repeat with any CRC-32 tool: the header with bytes 92 to 108
   zeroed, measured by the one-byte-at-a-time reference. */
TEST(UndatedHeaderCrc, IsTheCrcOfTheHeaderWithTheCreationZeroed)
{
    SavFixture fixture;
    fixture.records.resize(2);
    fixture.creation_date = "01 Jan 99";
    fixture.creation_time = "23:59:59";
    Bytes bytes = BuildSav(fixture);
    Bytes zeroed(bytes.begin(), bytes.begin() + SAV_HEADER_SIZE);
    memset(zeroed.data() + 92, 0, 17);
    uint32_t unprocessed = 0;
    uint32_t expected = Crc32Bytewise(zeroed.data(), SAV_HEADER_SIZE, &unprocessed);
    uint32_t crc = UndatedCrcOf(bytes);
    EXPECT_EQ(crc, expected) << Hex(crc) << " vs " << Hex(expected);
}

}  // namespace
