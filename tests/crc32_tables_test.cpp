#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "crc/crc32.h"
#include "crc32_derive.h"
#include "crc/crc32_kernels.h"
#include "sav_fixture.h"

/* The constants written into analysis/crc/crc32_tables.cpp must be what the generator
   in tools/ derives from the polynomial today. */

namespace {

TEST(Crc32Tables, SlicingTableIsDerivedFromThePolynomial)
{
    static uint32_t derived[CRC32_DERIVE_SLICES][CRC32_DERIVE_TABLE_SIZE];
    DeriveCrc32SlicingTable(derived);
    ASSERT_EQ((int)CRC32_DERIVE_SLICES, (int)CRC32_SLICES);
    for (int slice = 0; slice < CRC32_SLICES; slice++)
        for (int i = 0; i < CRC32_TABLE_SIZE; i++)
            ASSERT_EQ(kCrc32Slicing[slice][i], derived[slice][i])
                << "slice " << slice << ", entry " << i << ": source " << Hex(kCrc32Slicing[slice][i])
                << ", derived " << Hex(derived[slice][i]);
}

TEST(Crc32Tables, FoldMultipliersAreDerivedFromThePolynomial)
{
    for (int step = 0; step < CRC32_FOLD_STEPS; step++) {
        uint64_t derived[2];
        unsigned bits = (unsigned)((step + 1) * CRC32_FOLD_STEP_BITS);
        DeriveCrc32FoldPair(bits, derived);
        for (int half = 0; half < 2; half++)
            EXPECT_EQ(kCrc32Fold[step][half], derived[half])
                << bits << " bits, " << (half == 0 ? "low" : "high") << " half: source "
                << Hex64(kCrc32Fold[step][half]) << ", derived " << Hex64(derived[half]);
    }
}

/* The derivation itself, against multipliers published with Intel's PCLMULQDQ CRC
   paper and used by the Linux and zlib folding code for this polynomial. */
TEST(Crc32Tables, DerivationMatchesPublishedMultipliers)
{
    struct Row {
        unsigned bits;
        uint64_t low, high;
    };
    const Row rows[] = {
        {128, 0x1751997D0ull, 0x0CCAA009Eull},
        {512, 0x154442BD4ull, 0x1C6E41596ull},
    };
    for (const Row &row : rows) {
        uint64_t derived[2];
        DeriveCrc32FoldPair(row.bits, derived);
        EXPECT_EQ(derived[0], row.low) << row.bits << " bits, low: " << Hex64(derived[0]) << " vs " << Hex64(row.low);
        EXPECT_EQ(derived[1], row.high) << row.bits << " bits, high: " << Hex64(derived[1]) << " vs " << Hex64(row.high);
    }
}

}  // namespace
