/* The reader every reader of file bytes goes through: words assembled little-endian,
   each boundary of the size, and a failure that sticks. */
#include <stdint.h>
#include <string.h>

#include <gtest/gtest.h>

#include "sav/byte_reader.h"
#include "sav_fixture.h"

namespace {

/* Each byte tells where it stands, so a word read from the wrong place shows. */
const unsigned char kBytes[16] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                  0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
// Put in a result before a read, so that a failed read which writes to it shows.
const uint64_t kUntouched = 0xA5A5A5A5A5A5A5A5ull;

/* One read of width 1, 4 or 8 bytes through the moving reader. */
bool ReadOfWidth(ByteReader *reader, int width, uint64_t *value)
{
    // The value is assigned only when the read succeeds, so the caller's preset survives a failure
    // at any width.
    if (width == 1) {
        uint8_t byte;
        bool fits = ReadU8(reader, &byte);
        if (fits)
            *value = byte;
        return fits;
    }
    if (width == 4) {
        int32_t word;
        bool fits = ReadI32(reader, &word);
        // Going through uint32_t keeps a negative word from spreading its sign into the upper
        // half: -1 becomes 0xFFFFFFFF, not sixteen F digits.
        if (fits)
            *value = (uint32_t)word;
        return fits;
    }
    int64_t word;
    bool fits = ReadI64(reader, &word);
    if (fits)
        *value = (uint64_t)word;
    return fits;
}

/* The same read at a fixed offset, a word or a double's bits; bytes have no such form. */
bool ReadAtOfWidth(uint64_t size, uint64_t offset, int width, uint64_t *value)
{
    if (width == 4) {
        int32_t word;
        bool fits = ReadI32At(kBytes, size, offset, &word);
        if (fits)
            *value = (uint32_t)word;
        return fits;
    }
    // The double's bits are copied, not converted, so they compare with the same expected integer
    // as the 8-byte read of the moving reader.
    double number;
    bool fits = ReadF64At(kBytes, size, offset, &number);
    if (fits)
        memcpy(value, &number, sizeof *value);
    return fits;
}

// Runs each row through the moving reader and, for words and longs, again through the fixed-offset
// functions, so both forms must agree on what fits. Rows come in pairs around a limit: a word at
// 12 of 16 ends exactly at the size, one at 13 needs a byte too many.
TEST(ByteReader, ReadsAtEachBoundaryOfTheSize)
{
    struct Row {
        const char *name;
        // May be smaller than the array, so a read beyond it would still find real bytes and show
        // up as a wrong success.
        uint64_t size;  /* of kBytes, as the reader sees it */
        uint64_t offset;
        int width;
        bool fits;
        uint64_t expected;
    };
    const Row rows[] = {
        {"first byte", 16, 0, 1, true, 0x01},
        {"last byte", 16, 15, 1, true, 0x10},
        {"byte at the end", 16, 16, 1, false, 0},
        {"byte past the end", 16, 17, 1, false, 0},
        {"byte of nothing", 0, 0, 1, false, 0},
        {"first word", 16, 0, 4, true, 0x04030201},
        {"unaligned word", 16, 1, 4, true, 0x05040302},
        {"last word", 16, 12, 4, true, 0x100F0E0D},
        {"word one byte over the end", 16, 13, 4, false, 0},
        {"word filling the size", 4, 0, 4, true, 0x04030201},
        {"word in 3 bytes", 3, 0, 4, false, 0},
        {"first long", 16, 0, 8, true, 0x0807060504030201ull},
        {"last long", 16, 8, 8, true, 0x100F0E0D0C0B0A09ull},
        {"long one byte over the end", 16, 9, 8, false, 0},
        {"long in 7 bytes", 7, 0, 8, false, 0},
    };
    for (const Row &row : rows) {
        ByteReader reader = MakeByteReader(kBytes, row.size, row.offset);
        uint64_t value = kUntouched;
        EXPECT_EQ(ReadOfWidth(&reader, row.width, &value), row.fits) << row.name;
        // A failed read must leave the preset, not a zero or a partly assembled value.
        EXPECT_EQ(Hex64(value), Hex64(row.fits ? row.expected : kUntouched)) << row.name;
        EXPECT_EQ(reader.failed, !row.fits) << row.name;
        // The offset moves by the width on success and stays put on failure. For the row at 17 of
        // 16 it remains 17, although that reader starts out failed.
        EXPECT_EQ(reader.offset, row.offset + (row.fits ? row.width : 0)) << row.name << ": the reader moved";
        // No fixed-offset read is tested for a single byte.
        if (row.width == 1)
            continue;
        uint64_t at_value = kUntouched;
        EXPECT_EQ(ReadAtOfWidth(row.size, row.offset, row.width, &at_value), row.fits) << row.name << ", at";
        EXPECT_EQ(Hex64(at_value), Hex64(row.fits ? row.expected : kUntouched)) << row.name << ", at";
    }
}

// Checks what the table above can't: its words all have a clear top bit, and its doubles are
// compared only as bits.
TEST(ByteReader, SignedAndFloatingValues)
{
    const unsigned char all_ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // The bytes stand lowest first, so the sign and exponent of 1.0 come last.
    const unsigned char one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};  /* 1.0 */
    int32_t word = 0;
    int64_t long_word = 0;
    double number = 0;
    // Offset 4 takes the second half of the eight bytes, the last word that fits.
    ASSERT_TRUE(ReadI32At(all_ones, sizeof all_ones, 4, &word));
    EXPECT_EQ(word, -1);
    ByteReader long_reader = MakeByteReader(all_ones, sizeof all_ones, 0);
    ASSERT_TRUE(ReadI64(&long_reader, &long_word));
    EXPECT_EQ(long_word, -1);
    ASSERT_TRUE(ReadF64At(one, sizeof one, 0, &number));
    EXPECT_EQ(number, 1.0);
    ByteReader reader = MakeByteReader(one, sizeof one, 0);
    // Reset, so that the 1.0 left by the fixed-offset read can't satisfy the check of the moving
    // one.
    number = 0;
    ASSERT_TRUE(ReadF64(&reader, &number));
    EXPECT_EQ(number, 1.0);
    EXPECT_FALSE(ReadF64At(one, sizeof one, 1, &number)) << "a double one byte over the end";
}

/* Sizes and offsets near the top of 64 bits must not wrap into a fit. */
TEST(ByteReader, FitNeverWrapsAround)
{
    struct Row {
        uint64_t offset, need, size;
        bool fits;
    };
    // A need of zero fits at the end (16 of 16) but not beyond it (17). With offset 1 and need
    // UINT64_MAX a plain sum wraps to 0 and would seem to fit; the last row ends exactly at the
    // largest size and must fit.
    const Row rows[] = {
        {16, 0, 16, true},
        {17, 0, 16, false},
        {0, 16, 16, true},
        {1, UINT64_MAX, 16, false},
        {UINT64_MAX, 1, 16, false},
        {UINT64_MAX, 1, UINT64_MAX, false},
        {UINT64_MAX - 1, 1, UINT64_MAX, true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(BytesFit(row.offset, row.need, row.size), row.fits)
            << Hex64(row.need) << " bytes at " << Hex64(row.offset) << " of " << Hex64(row.size);
}

/* A run of reads can be checked once at the end: after the first failure nothing
   reads, nothing moves, and nothing is copied, even what would fit. */
TEST(ByteReader, FailureSticks)
{
    // The size is 8 of the 16 bytes: one word leaves 4, too few for the long that follows but
    // enough for another word, which must be refused only because of the earlier failure.
    ByteReader reader = MakeByteReader(kBytes, 8, 0);
    int32_t word = 0;
    ASSERT_TRUE(ReadI32(&reader, &word));
    int64_t long_word = 0;
    EXPECT_FALSE(ReadI64(&reader, &long_word)) << "8 bytes with 4 left";
    EXPECT_TRUE(reader.failed);
    // The failed long took nothing, so the offset is still just after the first word.
    EXPECT_EQ(reader.offset, 4u);
    // Any value other than the bytes at offset 4 will do; it must still be here after the refused
    // read.
    word = 7;
    EXPECT_FALSE(ReadI32(&reader, &word)) << "4 bytes with 4 left, after a failure";
    EXPECT_EQ(word, 7);
    EXPECT_EQ(TakeBytes(&reader, 1), (const unsigned char *)NULL);
    // Even a request for nothing gives NULL once the reader has failed, unlike the empty read at
    // the end of a good reader below.
    EXPECT_EQ(TakeBytes(&reader, 0), (const unsigned char *)NULL) << "no bytes, after a failure";
    unsigned char copy[2] = {0x77, 0x77};
    EXPECT_FALSE(ReadBytes(&reader, copy, sizeof copy));
    EXPECT_EQ(copy[0], 0x77);
    EXPECT_EQ(reader.offset, 4u);

    // Offset 9 of 8 is past the end, so no read is needed to set the failure.
    ByteReader beyond = MakeByteReader(kBytes, 8, 9);
    EXPECT_TRUE(beyond.failed) << "a reader made past the end starts failed";
    EXPECT_EQ(TakeBytes(&beyond, 0), (const unsigned char *)NULL);

    ByteReader taking = MakeByteReader(kBytes, sizeof kBytes, 8);
    // 8 plus UINT64_MAX - 4 wraps to 3, which a plain comparison with 16 would accept.
    EXPECT_EQ(TakeBytes(&taking, UINT64_MAX - 4), (const unsigned char *)NULL) << "a claim that would wrap the offset";
    EXPECT_EQ(taking.offset, 8u);

    // An offset equal to the size is still valid: nothing is left to read, but the reader hasn't
    // failed.
    ByteReader at_end = MakeByteReader(kBytes, sizeof kBytes, sizeof kBytes);
    EXPECT_TRUE(ReadBytes(&at_end, copy, 0)) << "no bytes at the end";
    EXPECT_FALSE(at_end.failed);
}

}  // namespace
