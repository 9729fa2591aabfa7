/*
 * Holds the CRC-32 kernels to the bytewise reference over short, long, misaligned and split
 * inputs, and to a few fixed values that don't depend on that reference. The parameterized suite
 * runs each test once per kernel and calls the kernel directly; the last test goes through
 * Crc32Region, which takes no kernel from its caller. The random input comes from fixed seeds, so
 * a failure repeats with the same bytes.
 */
#include <stdio.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crc/crc32.h"
#include "crc/crc32_kernels.h"
#include "sav_fixture.h"

/* Each fast kernel against the one-lookup-per-byte loop. A kernel the processor
   lacks is skipped with a message, never passed unseen. */

namespace {

// The register starts as all ones and is inverted at the end. The update functions take and return
// the raw register, so callers here apply both steps themselves.
const uint32_t kPreset = 0xFFFFFFFFu;
const size_t kMaxLength = 4096;
const size_t kAlignments = 64;

// The C++ standard fixes the output of mt19937 for a given seed, so the bytes are the same with
// every standard library.
Bytes RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    Bytes bytes(count);
    for (unsigned char &b : bytes)
        b = (unsigned char)(generator() & 0xFFu);
    return bytes;
}

/* The kernel's full CRC of a region: preset, update, invert. */
uint32_t KernelCrc(int kernel, const unsigned char *data, size_t length)
{
    return Crc32UpdateWith(kernel, kPreset, data, length) ^ kPreset;
}

// Wraps the bytewise loop in the same preset and inversion as KernelCrc, so the two results
// compare directly.
uint32_t ReferenceCrc(const unsigned char *data, size_t length)
{
    return Crc32UpdateBytewise(kPreset, data, length) ^ kPreset;
}

class Crc32KernelTest : public testing::TestWithParam<int> {
protected:
    // A skip in SetUp keeps the test body from running, so a kernel is never called on a processor
    // without its instructions.
    void SetUp() override
    {
        if (!Crc32KernelAvailable(GetParam()))
            GTEST_SKIP() << "this processor or system lacks the instructions of the " << Crc32KernelName(GetParam())
                         << " kernel, so it is not tested here";
    }
};

TEST_P(Crc32KernelTest, CheckValues)
{
    struct Row {
        const char *name;
        Bytes input;
        uint32_t expected;
    };
    const char digits[] = "123456789";
    // The first value is the well-known check value of CRC-32. Its input is built up to strlen,
    // since the array's closing NUL would change the result.
    const Row rows[] = {
        {"digits 1 to 9", Bytes(digits, digits + strlen(digits)), 0xCBF43926u},
        {"one zero byte", Bytes(1, 0), 0xD202EF8Du},
        {"32 zero bytes", Bytes(32, 0), 0x190A55ADu},
        {"32 FF bytes", Bytes(32, 0xFF), 0xFF6CAB0Bu},
    };
    for (const Row &row : rows) {
        uint32_t crc = KernelCrc(GetParam(), row.input.data(), row.input.size());
        EXPECT_EQ(crc, row.expected) << row.name << ": got " << Hex(crc) << ", expected " << Hex(row.expected);
    }
}

/* The reference is carried along byte by byte, so each length costs it one step. */
TEST_P(Crc32KernelTest, EveryLengthAtEveryAlignment)
{
    const int kernel = GetParam();
    // The start moves by at most 63 for base and 63 for alignment; with 4096 bytes read, that is
    // 4222 of the 4224 allocated.
    Bytes buffer = RandomBytes(kMaxLength + 2 * kAlignments, 0x5EED0001u);
    // Steps up to the next multiple of 64: an address with remainder 16 gives 48. The outer
    // remainder turns 64 into 0 when the buffer is already aligned.
    size_t base = (kAlignments - (size_t)((uintptr_t)buffer.data() % kAlignments)) % kAlignments;
    for (size_t alignment = 0; alignment < kAlignments; alignment++) {
        const unsigned char *start = buffer.data() + base + alignment;
        uint32_t reference = kPreset;
        for (size_t length = 0; length <= kMaxLength; length++) {
            // The reference stays a raw register so that it can go on; only this copy is inverted.
            // At length 0 the expected CRC is therefore 0.
            uint32_t expected = reference ^ kPreset;
            uint32_t got = KernelCrc(kernel, start, length);
            ASSERT_EQ(got, expected) << "alignment " << alignment << ", length " << length << ": got " << Hex(got)
                                     << ", expected " << Hex(expected);
            if (length < kMaxLength)
                reference = Crc32UpdateBytewise(reference, start + length, 1);
        }
    }
}

/* Exactly sized copies, so that a read past the end shows under AddressSanitizer. */
TEST_P(Crc32KernelTest, LengthsAroundBlockSizes)
{
    const size_t blocks[] = {CRC32_SLICES, CRC32_CLMUL128_BLOCK, CRC32_CLMUL512_BLOCK, 4096, 65536};
    // The one extra byte serves the longest case, 4 x 65536 + 1.
    const Bytes source = RandomBytes(4 * 65536 + 1, 0x5EED0002u);
    for (size_t block : blocks) {
        for (size_t multiple = 1; multiple <= 4; multiple++) {
            for (int delta = -1; delta <= 1; delta++) {
                // A delta of -1 wraps when converted to size_t, and the unsigned sum wraps back to
                // one less than the product.
                size_t length = block * multiple + delta;
                Bytes exact(source.begin(), source.begin() + length);
                uint32_t got = KernelCrc(GetParam(), exact.data(), exact.size());
                uint32_t expected = ReferenceCrc(exact.data(), exact.size());
                EXPECT_EQ(got, expected) << "length " << length << " (" << multiple << " x " << block << " "
                                         << (delta < 0 ? "- 1" : delta > 0 ? "+ 1" : "exactly") << "): got "
                                         << Hex(got) << ", expected " << Hex(expected);
            }
        }
    }
}

TEST_P(Crc32KernelTest, BuffersOfSomeMebibytes)
{
    const size_t kMebibyte = 1u << 20;
    const Bytes source = RandomBytes(3 * kMebibyte + 77, 0x5EED0003u);
    // Each start also shortens the region, since it always runs to the end of the source: from 63
    // it is 3145742 bytes long.
    const size_t starts[] = {0, 1, 13, 63};
    for (size_t start : starts) {
        size_t length = source.size() - start;
        uint32_t got = KernelCrc(GetParam(), source.data() + start, length);
        uint32_t expected = ReferenceCrc(source.data() + start, length);
        EXPECT_EQ(got, expected) << "start " << start << ", length " << length << ": got " << Hex(got)
                                 << ", expected " << Hex(expected);
    }
}

/* Each call goes on from the register it is given, so a region fed in pieces of any
   sizes gives the CRC of the whole: the tail of one call must not leak into the next. */
TEST_P(Crc32KernelTest, PiecesContinueOneAnother)
{
    const Bytes source = RandomBytes(200000, 0x5EED0004u);
    std::mt19937 generator(0x5EED0005u);
    uint32_t expected = ReferenceCrc(source.data(), source.size());
    for (int trial = 0; trial < 20; trial++) {
        // The preset goes in once per trial and the inversion comes once after the last piece;
        // doing either between pieces would break the chain.
        uint32_t crc = kPreset;
        size_t done = 0;
        std::string cuts;
        while (done < source.size()) {
            // Pieces run from 0 to 4999 bytes, so an empty one can occur and must leave the
            // register unchanged.
            size_t piece = generator() % 5000;
            if (piece > source.size() - done)
                piece = source.size() - done;
            crc = Crc32UpdateWith(GetParam(), crc, source.data() + done, piece);
            done += piece;
            cuts += " " + std::to_string(piece);
        }
        uint32_t got = crc ^ kPreset;
        ASSERT_EQ(got, expected) << "trial " << trial << ": got " << Hex(got) << ", expected " << Hex(expected)
                                 << " with pieces" << cuts;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique;
// the default case keeps a kernel not listed here distinct by its number.
std::string KernelParamName(const testing::TestParamInfo<int> &info)
{
    switch (info.param) {
    case CRC32_KERNEL_SLICING:
        return "Slicing16";
    case CRC32_KERNEL_CLMUL128:
        return "Clmul128";
    case CRC32_KERNEL_CLMUL512:
        return "Clmul512";
    default:
        return "Kernel" + std::to_string(info.param);
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Crc32KernelTest,
                         testing::Values((int)CRC32_KERNEL_SLICING, (int)CRC32_KERNEL_CLMUL128,
                                         (int)CRC32_KERNEL_CLMUL512),
                         KernelParamName);

/* Whatever kernel the processor gets, the region function keeps its answers. */
TEST(Crc32RegionKernel, AgreesWithTheReferenceOnEveryKernelChoice)
{
    const Bytes source = RandomBytes(1u << 20, 0x5EED0006u);
    const uint32_t lengths[] = {1, 15, 16, 17, 175, 176, 255, 256, 257, 4099, 65537, 1u << 20};
    for (uint32_t length : lengths) {
        // 99 is a marker: the check for 0 below passes only if Crc32Region wrote the count itself.
        uint32_t region_unprocessed = 99, reference_unprocessed = 99;
        uint32_t got = Crc32Region(source.data(), length, &region_unprocessed);
        uint32_t expected = Crc32Bytewise(source.data(), length, &reference_unprocessed);
        EXPECT_EQ(got, expected) << "length " << length << " with the " << Crc32KernelName(Crc32BestKernel())
                                 << " kernel: got " << Hex(got) << ", expected " << Hex(expected);
        EXPECT_EQ(region_unprocessed, 0u) << "length " << length;
    }
    // The kernel picked as best must also be one that this processor can run.
    EXPECT_TRUE(Crc32KernelAvailable(Crc32BestKernel())) << Crc32KernelName(Crc32BestKernel());
}

}  // namespace
