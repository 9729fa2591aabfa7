/*
 * Hashes a case to 64 bits along one of two paths. DigestCase takes the raw units, four words at a
 * time, when run->same_rows is set; otherwise PairsDigest feeds the values in one by one, in the
 * order of run->pairs. Both paths start from the caller's seed and end in Avalanche. Digests of A
 * and B can be held against each other only when made with the same run and seed, so one result of
 * DigestSeed has to serve a whole compare.
 */
#include "data/case_digest.h"

#include <string.h>

#include <chrono>
#include <exception>
#include <random>

#include "data/value_text.h"
#include "sav/byte_reader.h"

/* xxHash's primes and rounds: a multiply and a rotation a word, four words side by side. */
static const uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
static const uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
static const uint64_t kPrime3 = 0x165667B19E3779F9ull;
static const uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
static const uint64_t kPrime5 = 0x27D4EB2F165667C5ull;
enum { LANES = 4, WORD = sizeof(uint64_t) };

// bits must lie in 1 to 63: with 0 the right shift would be by 64, which is undefined for a 64-bit
// value.
static uint64_t Rotate(uint64_t x, int bits)
{
    return (x << bits) | (x >> (64 - bits));
}

static uint64_t Round(uint64_t lane, uint64_t word)
{
    return Rotate(lane + word * kPrime2, 31) * kPrime1;
}

/* One more word into a digest that is no longer split in lanes. */
static uint64_t Step(uint64_t digest, uint64_t word)
{
    return Rotate(digest ^ Round(0, word), 27) * kPrime1 + kPrime4;
}

// Each shift-and-xor and each multiply by an odd number can be undone, so two different digests
// never become equal here.
static uint64_t Avalanche(uint64_t digest)
{
    digest ^= digest >> 33;
    digest *= kPrime2;
    digest ^= digest >> 29;
    digest *= kPrime3;
    return digest ^ (digest >> 32);
}

static uint64_t RowDigest(const unsigned char *row, uint64_t words, uint64_t seed)
{
    uint64_t lane[LANES] = {seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1};
    uint64_t w = 0;
    // Ten words, say, make two rounds of the four lanes; words 8 and 9 then go in singly through
    // Step.
    for (; w + LANES <= words; w += LANES)
        for (int k = 0; k < LANES; k++)
            lane[k] = Round(lane[k], LoadU64(row + (w + (uint64_t)k) * WORD));
    uint64_t digest = Rotate(lane[0], 1) + Rotate(lane[1], 7) + Rotate(lane[2], 12) + Rotate(lane[3], 18);
    for (; w < words; w++)
        digest = Step(digest, LoadU64(row + w * WORD));
    return Avalanche(digest ^ words);
}

/* A string's length, then its bytes eight at a time, the last word filled with zeros. */
static uint64_t TextStep(uint64_t digest, const unsigned char *bytes, size_t length)
{
    // With the length in front, "ab" then "c" can't give the same words as "a" then "bc", nor can
    // the zero filling pass for zero bytes of the text.
    digest = Step(digest, length);
    size_t at = 0;
    for (; at + WORD <= length; at += WORD)
        digest = Step(digest, LoadU64(bytes + at));
    if (at < length) {
        // Copied out so that the load doesn't read past the string's end: of 11 bytes, the last 3
        // land here beside 5 zeros.
        unsigned char last[WORD] = {0};
        memcpy(last, bytes + at, length - at);
        digest = Step(digest, LoadU64(last));
    }
    return digest;
}

static uint64_t PairsDigest(CaseCompare *run, int file, const CaseRows *rows, int64_t i, uint64_t seed)
{
    const ValuesSource *source = run->sources[file];
    const unsigned char *row = rows->units + (uint64_t)i * (uint64_t)source->layout.case_units * UNIT_SIZE;
    uint64_t digest = seed + kPrime5;
    for (const MatchedPair &pair : run->pairs) {
        const DictionaryVariable *variable = pair.variable[file];
        if (pair.way == PAIR_NUMBERS) {
            // Loaded by the file's own byte order, so that equal numbers give equal bits even when
            // one file is big-endian and the other not.
            uint64_t bits = LoadU64In(row + pair.offset[file], source->layout.big_endian);
            digest = Step(digest, DoubleOfBits(bits) == 0 ? 0 : bits);
            continue;
        }
        size_t length = 0;
        const unsigned char *bytes = CaseString(rows, i, variable, &run->scratch[file], &length);
        if (run->same_encoding) {
            digest = TextStep(digest, bytes, length);
            continue;
        }
        std::string text = StringAsUtf8(bytes, length, source->encoding);
        digest = TextStep(digest, (const unsigned char *)text.data(), text.size());
    }
    return Avalanche(digest);
}

bool DigestsDecide(const CaseCompare *run)
{
    for (const MatchedPair &pair : run->pairs)
        if (pair.variable[0]->type != pair.variable[1]->type)
            return false;
    return true;
}

uint64_t DigestSeed()
{
    try {
        std::random_device device;
        return ((uint64_t)device() << 32) ^ device();
    } catch (const std::exception &) {
        /* no source of entropy: the clock's count is as good a seed against chance */
        return (uint64_t)std::chrono::steady_clock::now().time_since_epoch().count() * kPrime3;
    }
}

uint64_t DigestCase(CaseCompare *run, int file, const CaseRows *rows, int64_t i, uint64_t seed)
{
    if (!run->same_rows)
        return PairsDigest(run, file, rows, i, seed);
    uint64_t words = (uint64_t)run->sources[file]->layout.case_units;
    return RowDigest(rows->units + (uint64_t)i * words * UNIT_SIZE, words, seed);
}
