#include "crc/crc32_kernels.h"

/*
 * CRC-32 by carry-less multiplication (PCLMULQDQ), 128 bits at a time.
 *
 * The register is XORed into the first bytes, and four 128-bit accumulators then
 * take 64 bytes a round: each is multiplied, half by half, by x^n mod P for the
 * distance n to the block that takes its place, and XORed into that block. The
 * result stays congruent to the message, so at the end the one remaining 128-bit
 * value is simply fed through the table kernel as sixteen ordinary bytes.
 * Multipliers are in crc32_tables.cpp; see tools/crc32_tables_gen.cpp.
 *
 * Only this file is compiled for PCLMULQDQ, through the target attribute, so the
 * rest of the program stays baseline x86-64; Crc32KernelAvailable guards the call.
 */

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(_MSC_VER))

#include <immintrin.h>

#if defined(__GNUC__)
#define CLMUL128_TARGET __attribute__((target("pclmul,sse2")))
#else
#define CLMUL128_TARGET
#endif

enum {
    XMM_BYTES = 16,
    BLOCK_BITS = 128,
    CLMUL_LOW_HALVES = 0x00,   /* selects the low 64 bits of both operands */
    CLMUL_HIGH_HALVES = 0x11   /* selects the high 64 bits of both */
};

CLMUL128_TARGET static inline __m128i FoldPair(unsigned distance_bits)
{
    const uint64_t *pair = kCrc32Fold[distance_bits / BLOCK_BITS - 1];
    return _mm_set_epi64x((long long)pair[1], (long long)pair[0]);
}

/* acc moved on by the distance that multipliers k stand for. */
CLMUL128_TARGET static inline __m128i Advance(__m128i acc, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(acc, k, CLMUL_LOW_HALVES), _mm_clmulepi64_si128(acc, k, CLMUL_HIGH_HALVES));
}

static inline __m128i Load(const unsigned char *p) { return _mm_loadu_si128((const __m128i *)p); }

/* The folded value as sixteen message bytes after a zero register, then the tail. */
CLMUL128_TARGET static uint32_t Finish(__m128i acc, const unsigned char *tail, size_t length)
{
    unsigned char bytes[XMM_BYTES];
    _mm_storeu_si128((__m128i *)bytes, acc);
    uint32_t crc = Crc32UpdateSlicing(0, bytes, sizeof bytes);
    return Crc32UpdateSlicing(crc, tail, length);
}

CLMUL128_TARGET uint32_t Crc32UpdateClmul128(uint32_t crc, const unsigned char *data, size_t length)
{
    if (length < CRC32_CLMUL128_BLOCK)
        return Crc32UpdateSlicing(crc, data, length);
    __m128i x0 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128((int)crc));
    __m128i x1 = Load(data + XMM_BYTES);
    __m128i x2 = Load(data + 2 * XMM_BYTES);
    __m128i x3 = Load(data + 3 * XMM_BYTES);
    data += CRC32_CLMUL128_BLOCK;
    length -= CRC32_CLMUL128_BLOCK;

    const __m128i k_block = FoldPair(CRC32_CLMUL128_BLOCK * 8);
    while (length >= CRC32_CLMUL128_BLOCK) {
        x0 = _mm_xor_si128(Advance(x0, k_block), Load(data));
        x1 = _mm_xor_si128(Advance(x1, k_block), Load(data + XMM_BYTES));
        x2 = _mm_xor_si128(Advance(x2, k_block), Load(data + 2 * XMM_BYTES));
        x3 = _mm_xor_si128(Advance(x3, k_block), Load(data + 3 * XMM_BYTES));
        data += CRC32_CLMUL128_BLOCK;
        length -= CRC32_CLMUL128_BLOCK;
    }

    const __m128i k_one = FoldPair(BLOCK_BITS);
    __m128i x = _mm_xor_si128(_mm_xor_si128(Advance(x0, FoldPair(3 * BLOCK_BITS)), Advance(x1, FoldPair(2 * BLOCK_BITS))),
                              _mm_xor_si128(Advance(x2, k_one), x3));
    while (length >= XMM_BYTES) {
        x = _mm_xor_si128(Advance(x, k_one), Load(data));
        data += XMM_BYTES;
        length -= XMM_BYTES;
    }
    return Finish(x, data, length);
}

#else

/* No carry-less multiply here; Crc32KernelAvailable never offers this kernel. */
uint32_t Crc32UpdateClmul128(uint32_t crc, const unsigned char *data, size_t length)
{
    return Crc32UpdateSlicing(crc, data, length);
}

#endif
