#include "crc/crc32_shift.h"

/*
 * Polynomials over GF(2) modulo the CRC's, in the reflected order of the register: bit 31
 * holds x^0 and bit 0 holds x^31, so that moving to the next power is a shift right, with
 * the reversed polynomial XORed in where x^32 comes out.
 */
static const uint32_t kReversedPolynomial = 0xEDB88320u;
static const uint32_t kOne = 0x80000000u;   /* x^0 */

enum { NIBBLE_BITS = 4, NIBBLE_VALUES = 16, LENGTH_NIBBLES = 16, BYTE_VALUES = 256 };

/* a times b modulo the polynomial. */
static uint32_t MultiplyModulo(uint32_t a, uint32_t b)
{
    uint32_t product = 0;
    for (uint32_t bit = kOne; bit != 0; bit >>= 1) {
        product ^= b & (0u - (uint32_t)((a & bit) != 0));
        b = (b >> 1) ^ (kReversedPolynomial & (0u - (b & 1u)));
    }
    return product;
}

/* x^(8 n 16^k) for each nibble n of a byte count and each of its places k, made once:
   a move by any length is then a product of as many factors as the length has nibbles
   that are not 0. */
struct NibblePowers {
    uint32_t power[LENGTH_NIBBLES][NIBBLE_VALUES];

    NibblePowers()
    {
        uint32_t step = kOne >> 8;   /* x^8: one zero byte */
        for (int k = 0; k < LENGTH_NIBBLES; k++) {
            power[k][0] = kOne;
            for (int n = 1; n < NIBBLE_VALUES; n++)
                power[k][n] = MultiplyModulo(power[k][n - 1], step);
            step = MultiplyModulo(power[k][NIBBLE_VALUES - 1], step);
        }
    }
};

static const NibblePowers kNibblePowers;

/* x^(8 length) modulo the polynomial. */
static uint32_t PowerOfLength(uint64_t length)
{
    uint32_t power = kOne;
    for (int k = 0; length != 0; k++, length >>= NIBBLE_BITS) {
        unsigned nibble = (unsigned)(length & (NIBBLE_VALUES - 1));
        if (nibble != 0)
            power = MultiplyModulo(power, kNibblePowers.power[k][nibble]);
    }
    return power;
}

uint32_t Crc32Shift(uint32_t crc, uint64_t length)
{
    return length == 0 ? crc : MultiplyModulo(PowerOfLength(length), crc);
}

uint32_t Crc32Join(uint32_t crc, uint32_t part, uint64_t length)
{
    return Crc32Shift(crc, length) ^ part;
}

void MakeCrc32Shifter(uint64_t length, Crc32Shifter *shifter)
{
    uint32_t power = PowerOfLength(length);
    for (int t = 0; t < 4; t++) {
        uint32_t *table = shifter->table[t];
        table[0] = 0;
        /* the move is linear: each entry the XOR of the moved bits it holds */
        for (int bit = 0; bit < 8; bit++) {
            uint32_t moved = MultiplyModulo(power, 1u << (8 * t + bit));
            int half = 1 << bit;
            for (int low = 0; low < half; low++)
                table[half + low] = table[low] ^ moved;
        }
    }
}
