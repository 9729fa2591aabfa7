/*
 * Derives the CRC-32 tables and folding multipliers one bit at a time, keeping no state between
 * calls. The tables are built directly in reflected order, while the multipliers are computed
 * unreflected and reversed at the end.
 */
#include "crc32_derive.h"

/* 0xEDB88320 is the bit reversal of the polynomial 0x04C11DB7 (x^32 implied). */
static const uint32_t kReflectedPolynomial = 0xEDB88320u;
static const uint32_t kPolynomial = 0x04C11DB7u;
static const uint32_t kTopBit = 0x80000000u;
enum { BITS_PER_BYTE = 8, REGISTER_BITS = 32 };

static uint32_t Reflect32(uint32_t value)
{
    uint32_t result = 0;
    for (int bit = 0; bit < REGISTER_BITS; bit++)
        if (value & (1u << bit))
            result |= kTopBit >> bit;
    return result;
}

/* x^exponent mod P in the ordinary (unreflected) bit order, by repeated doubling. */
static uint32_t PowerOfXModP(unsigned exponent)
{
    // Exponent 31 gives 0x80000000; the next doubling shifts that bit out and leaves 0x04C11DB7,
    // x^32 mod P.
    uint32_t value = 1;
    for (unsigned i = 0; i < exponent; i++)
        value = (value & kTopBit) ? (value << 1) ^ kPolynomial : value << 1;
    return value;
}

void DeriveCrc32SlicingTable(uint32_t table[CRC32_DERIVE_SLICES][CRC32_DERIVE_TABLE_SIZE])
{
    for (uint32_t i = 0; i < CRC32_DERIVE_TABLE_SIZE; i++) {
        uint32_t c = i;
        for (int k = 0; k < BITS_PER_BYTE; k++)
            c = (c & 1) ? kReflectedPolynomial ^ (c >> 1) : c >> 1;
        table[0][i] = c;
    }
    // Slices must be filled in ascending order, as each reads the one before it.
    for (int slice = 1; slice < CRC32_DERIVE_SLICES; slice++)
        for (uint32_t i = 0; i < CRC32_DERIVE_TABLE_SIZE; i++) {
            uint32_t previous = table[slice - 1][i];
            table[slice][i] = (previous >> BITS_PER_BYTE) ^ table[0][previous & 0xFFu];
        }
}

// distance_bits must be at least 32, or the unsigned subtraction wraps to a huge exponent.
void DeriveCrc32FoldPair(unsigned distance_bits, uint64_t pair[2])
{
    // Widening before the shift keeps the reflected value's top bit, which lands in bit 32.
    pair[0] = (uint64_t)Reflect32(PowerOfXModP(distance_bits + REGISTER_BITS)) << 1;
    pair[1] = (uint64_t)Reflect32(PowerOfXModP(distance_bits - REGISTER_BITS)) << 1;
}
