#include "crc/crc32_kernels.h"

/*
 * CRC-32 by carry-less multiplication on 512-bit registers (AVX-512 VPCLMULQDQ).
 *
 * The same folding as crc32_clmul128.cpp, four 128-bit lanes to a register: four
 * registers take 256 bytes a round, each lane moved on 2048 bits. At the end the
 * four registers are folded into one, that one's lanes into a single 128-bit value,
 * and the last blocks and bytes go as in the 128-bit kernel.
 *
 * The helpers are forced inline: GCC for Windows doesn't align the stack for 512-bit
 * spills, so no 512-bit value may pass through memory between calls.
 */

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(_MSC_VER))

#include <immintrin.h>

#if defined(__GNUC__)
#define CLMUL512_TARGET __attribute__((target("avx512f,vpclmulqdq,pclmul")))
#define CLMUL512_INLINE static inline __attribute__((always_inline))
#else
#define CLMUL512_TARGET
#define CLMUL512_INLINE static __forceinline
#endif

enum {
    XMM_BYTES = 16,
    ZMM_BYTES = 64,
    BLOCK_BITS = 128,
    CLMUL_LOW_HALVES = 0x00,   /* selects the low 64 bits of both operands */
    CLMUL_HIGH_HALVES = 0x11,  /* selects the high 64 bits of both */
    TERNARY_XOR3 = 0x96        /* truth table of a ^ b ^ c */
};

/* Every element selected. The zero-masking forms give the same results as the plain
   ones, which GCC 12 flags for their deliberately undefined pass-through operand. */
static const __mmask16 kAllDwords = 0xFFFF;
static const __mmask8 kAllLaneDwords = 0xF;

CLMUL512_TARGET CLMUL512_INLINE __m128i FoldPair128(unsigned distance_bits)
{
    const uint64_t *pair = kCrc32Fold[distance_bits / BLOCK_BITS - 1];
    return _mm_set_epi64x((long long)pair[1], (long long)pair[0]);
}

CLMUL512_TARGET CLMUL512_INLINE __m512i FoldPair512(unsigned distance_bits)
{
    return _mm512_maskz_broadcast_i32x4(kAllDwords, FoldPair128(distance_bits));
}

CLMUL512_TARGET CLMUL512_INLINE __m512i Load512(const unsigned char *p)
{
    return _mm512_loadu_si512((const void *)p);
}

CLMUL512_TARGET CLMUL512_INLINE __m128i Load128(const unsigned char *p)
{
    return _mm_loadu_si128((const __m128i *)p);
}

/* Each lane of acc moved on by the distance of its multipliers, XORed into next. */
CLMUL512_TARGET CLMUL512_INLINE __m512i Fold512(__m512i acc, __m512i k, __m512i next)
{
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(acc, k, CLMUL_LOW_HALVES), _mm512_clmulepi64_epi128(acc, k, CLMUL_HIGH_HALVES),
                                     next, TERNARY_XOR3);
}

CLMUL512_TARGET CLMUL512_INLINE __m128i Advance128(__m128i acc, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(acc, k, CLMUL_LOW_HALVES), _mm_clmulepi64_si128(acc, k, CLMUL_HIGH_HALVES));
}

#define ExtractLane(z, lane) _mm512_maskz_extracti32x4_epi32(kAllLaneDwords, (z), (lane))

/* Lanes 0 to 2 moved on 384, 256 and 128 bits onto lane 3. */
CLMUL512_TARGET CLMUL512_INLINE __m128i FoldLanes(__m512i z)
{
    const uint64_t *k384 = kCrc32Fold[3 - 1];
    const uint64_t *k256 = kCrc32Fold[2 - 1];
    const uint64_t *k128 = kCrc32Fold[1 - 1];
    const __m512i k = _mm512_set_epi64(0, 0, (long long)k128[1], (long long)k128[0], (long long)k256[1],
                                       (long long)k256[0], (long long)k384[1], (long long)k384[0]);
    __m512i moved = _mm512_xor_si512(_mm512_clmulepi64_epi128(z, k, CLMUL_LOW_HALVES), _mm512_clmulepi64_epi128(z, k, CLMUL_HIGH_HALVES));
    __m128i x = _mm_xor_si128(ExtractLane(moved, 0), ExtractLane(moved, 1));
    x = _mm_xor_si128(x, ExtractLane(moved, 2));
    return _mm_xor_si128(x, ExtractLane(z, 3));
}

CLMUL512_TARGET uint32_t Crc32UpdateClmul512(uint32_t crc, const unsigned char *data, size_t length)
{
    if (length < CRC32_CLMUL512_BLOCK)
        return Crc32UpdateClmul128(crc, data, length);
    const __m512i start = _mm512_inserti32x4(_mm512_setzero_si512(), _mm_cvtsi32_si128((int)crc), 0);
    __m512i z0 = _mm512_xor_si512(Load512(data), start);
    __m512i z1 = Load512(data + ZMM_BYTES);
    __m512i z2 = Load512(data + 2 * ZMM_BYTES);
    __m512i z3 = Load512(data + 3 * ZMM_BYTES);
    data += CRC32_CLMUL512_BLOCK;
    length -= CRC32_CLMUL512_BLOCK;

    const __m512i k_block = FoldPair512(CRC32_CLMUL512_BLOCK * 8);
    while (length >= CRC32_CLMUL512_BLOCK) {
        z0 = Fold512(z0, k_block, Load512(data));
        z1 = Fold512(z1, k_block, Load512(data + ZMM_BYTES));
        z2 = Fold512(z2, k_block, Load512(data + 2 * ZMM_BYTES));
        z3 = Fold512(z3, k_block, Load512(data + 3 * ZMM_BYTES));
        data += CRC32_CLMUL512_BLOCK;
        length -= CRC32_CLMUL512_BLOCK;
    }

    const __m512i k_one = FoldPair512(ZMM_BYTES * 8);
    __m512i z = Fold512(z0, FoldPair512(3 * ZMM_BYTES * 8), Fold512(z1, FoldPair512(2 * ZMM_BYTES * 8), z3));
    z = Fold512(z2, k_one, z);
    while (length >= ZMM_BYTES) {
        z = Fold512(z, k_one, Load512(data));
        data += ZMM_BYTES;
        length -= ZMM_BYTES;
    }

    __m128i x = FoldLanes(z);
    const __m128i k_lane = FoldPair128(BLOCK_BITS);
    while (length >= XMM_BYTES) {
        x = _mm_xor_si128(Advance128(x, k_lane), Load128(data));
        data += XMM_BYTES;
        length -= XMM_BYTES;
    }
    unsigned char bytes[XMM_BYTES];
    _mm_storeu_si128((__m128i *)bytes, x);
    crc = Crc32UpdateSlicing(0, bytes, sizeof bytes);
    return Crc32UpdateSlicing(crc, data, length);
}

#else

/* No AVX-512 here; Crc32KernelAvailable never offers this kernel. */
uint32_t Crc32UpdateClmul512(uint32_t crc, const unsigned char *data, size_t length)
{
    return Crc32UpdateSlicing(crc, data, length);
}

#endif
