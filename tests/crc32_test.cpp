/*
 * Checks Crc32Region against known sums and a null region, and compares the first row of
 * kCrc32Slicing with entries computed bit by bit. The table test does not go through Crc32Region,
 * so a wrong table entry is reported by its own index.
 */
#include <string.h>

#include <gtest/gtest.h>

#include "crc/crc32.h"
#include "crc/crc32_kernels.h"
#include "sav_fixture.h"

namespace {

struct CrcCase {
    const char *name;
    Bytes input;
    uint32_t expected;
};

Bytes Text(const char *text) { return Bytes(text, text + strlen(text)); }

TEST(Crc32Region, KnownValues)
{
    // The empty region expects 0xFFFFFFFF, not the 0 that a final inversion of the preset would
    // give.
    const CrcCase cases[] = {
        {"digits 1 to 9", Text("123456789"), 0xCBF43926u},
        {"one zero byte", Bytes(1, 0), 0xD202EF8Du},
        {"empty region keeps the preset", Bytes(), 0xFFFFFFFFu},
        {"32 zero bytes", Bytes(32, 0), 0x190A55ADu},
        {"32 FF bytes", Bytes(32, 0xFF), 0xFF6CAB0Bu},
        {"the quick brown fox", Text("The quick brown fox jumps over the lazy dog"), 0x414FA339u},
    };
    for (const CrcCase &c : cases) {
        // Starts nonzero so that the check for 0 shows the call wrote it.
        uint32_t unprocessed = 99;
        uint32_t crc = Crc32Region(c.input.data(), (uint32_t)c.input.size(), &unprocessed);
        EXPECT_EQ(crc, c.expected) << c.name << ": got " << Hex(crc) << ", expected " << Hex(c.expected);
        EXPECT_EQ(unprocessed, 0u) << c.name;
    }
}

TEST(Crc32Region, NoDataCountsEveryByteUnprocessed)
{
    uint32_t unprocessed = 0;
    EXPECT_EQ(Crc32Region(NULL, 17, &unprocessed), 0xFFFFFFFFu);
    EXPECT_EQ(unprocessed, 17u);
}

/* The byte table, worked out here by the shift-and-XOR itself rather than by the
   generator's derivation. */
TEST(Crc32Table, IsTheReflectedPolynomialTable)
{
    // Entry 128, for example, shifts down to 1 in seven steps, and the eighth gives 0xEDB88320.
    for (uint32_t i = 0; i < CRC32_TABLE_SIZE; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        ASSERT_EQ(kCrc32Slicing[0][i], c) << "entry " << i << ": table " << Hex(kCrc32Slicing[0][i]) << ", derived "
                                          << Hex(c);
    }
}

}  // namespace
