#ifndef MORVANIK_DATA_STRING_SCAN_H
#define MORVANIK_DATA_STRING_SCAN_H

#include <stddef.h>
#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sav/byte_reader.h"

/*
 * The two looks a string's value takes before its bytes are used as they lie: where its
 * trailing blanks begin, and whether what is left is ASCII. An open answer is hundreds of
 * bytes and its blanks after it as many, so both go sixteen bytes a step where the
 * processor has the instructions for it (every x86-64 has), eight elsewhere.
 */

enum { SCAN_WORD_BYTES = 8, SCAN_VECTOR_BYTES = 16, SCAN_STEP_BYTES = 64 };
static const uint64_t kScanHighBits = 0x8080808080808080ull;
static const uint64_t kScanEightBlanks = 0x2020202020202020ull;

/* The place of the highest bit set in bits, not 0. */
static inline unsigned ScanHighestBit(uint64_t bits)
{
#if defined(__GNUC__)
    return 63u - (unsigned)__builtin_clzll(bits);
#else
    unsigned place = 0;
    while (bits >>= 1)
        place++;
    return place;
#endif
}

static inline bool ScanIsAscii(const unsigned char *bytes, size_t length)
{
    size_t i = 0;
#if defined(__SSE2__)
    __m128i any = _mm_setzero_si128();
    for (; i + SCAN_STEP_BYTES <= length; i += SCAN_STEP_BYTES) {
        const __m128i *at = (const __m128i *)(bytes + i);
        any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                                             _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3))));
    }
    for (; i + SCAN_VECTOR_BYTES <= length; i += SCAN_VECTOR_BYTES)
        any = _mm_or_si128(any, _mm_loadu_si128((const __m128i *)(bytes + i)));
    /* the last bytes as the last sixteen, some looked at twice */
    if (i < length && length >= SCAN_VECTOR_BYTES) {
        any = _mm_or_si128(any, _mm_loadu_si128((const __m128i *)(bytes + length - SCAN_VECTOR_BYTES)));
        i = length;
    }
    if (_mm_movemask_epi8(any) != 0)
        return false;
#endif
    uint64_t word_any = 0;
    for (; i + SCAN_WORD_BYTES <= length; i += SCAN_WORD_BYTES)
        word_any |= LoadU64(bytes + i);
    for (; i < length; i++)
        word_any |= bytes[i];
    return (word_any & kScanHighBits) == 0;
}

/* length less the blanks at the end of bytes. */
static inline uint64_t ScanWithoutBlanks(const unsigned char *bytes, uint64_t length)
{
#if defined(__SSE2__)
    const __m128i blanks = _mm_set1_epi8(' ');
    const int all_blank = 0xFFFF;
    while (length >= SCAN_STEP_BYTES) {
        const __m128i *at = (const __m128i *)(bytes + length - SCAN_STEP_BYTES);
        __m128i low = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(at), blanks),
                                    _mm_cmpeq_epi8(_mm_loadu_si128(at + 1), blanks));
        __m128i high = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(at + 2), blanks),
                                     _mm_cmpeq_epi8(_mm_loadu_si128(at + 3), blanks));
        if (_mm_movemask_epi8(_mm_and_si128(low, high)) != all_blank)
            break;
        length -= SCAN_STEP_BYTES;
    }
    bool wide = length >= SCAN_VECTOR_BYTES;
    while (length >= SCAN_VECTOR_BYTES) {
        int blank = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(bytes + length - SCAN_VECTOR_BYTES)), blanks));
        if (blank != all_blank)
            return length - SCAN_VECTOR_BYTES + ScanHighestBit((uint64_t)(~blank & all_blank)) + 1;
        length -= SCAN_VECTOR_BYTES;
    }
    /* the first bytes as the first sixteen, the rest of which are blanks already seen */
    if (length > 0 && wide) {
        int blank = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)bytes), blanks));
        return blank == all_blank ? 0 : ScanHighestBit((uint64_t)(~blank & all_blank)) + 1;
    }
#endif
    while (length >= SCAN_WORD_BYTES) {
        uint64_t other = LoadU64(bytes + length - SCAN_WORD_BYTES) ^ kScanEightBlanks;
        if (other != 0)
            return length - SCAN_WORD_BYTES + ScanHighestBit(other) / 8 + 1;
        length -= SCAN_WORD_BYTES;
    }
    while (length > 0 && bytes[length - 1] == ' ')
        length--;
    return length;
}

#endif
