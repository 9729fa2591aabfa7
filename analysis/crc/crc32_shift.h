#ifndef MORVANIK_CRC32_SHIFT_H
#define MORVANIK_CRC32_SHIFT_H

#include <stdint.h>

/*
 * The raw CRC-32 register is linear in what it was before a run of bytes: the register
 * after a run, started from r, is the run's register started from 0, XORed with r moved
 * on by as many zero bytes. So a region cut into parts can have each part's register made
 * apart, from 0, and the parts joined in order afterwards.
 */

/* The raw register crc moved on by length zero bytes: a product of crc with x^(8 length)
   modulo the polynomial. */
uint32_t Crc32Shift(uint32_t crc, uint64_t length);

/* The register of the region before a part, crc, joined with the part's register started
   from 0, part, over length bytes: the register of the two one after the other. */
uint32_t Crc32Join(uint32_t crc, uint32_t part, uint64_t length);

/* The move by one length for many registers at once: four table lookups each, once the
   tables (4 KiB) are made for the length. */
struct Crc32Shifter {
    uint32_t table[4][256];
};

void MakeCrc32Shifter(uint64_t length, Crc32Shifter *shifter);

static inline uint32_t Crc32ShiftWith(const Crc32Shifter *shifter, uint32_t crc)
{
    return shifter->table[0][crc & 0xFFu] ^ shifter->table[1][(crc >> 8) & 0xFFu] ^
           shifter->table[2][(crc >> 16) & 0xFFu] ^ shifter->table[3][crc >> 24];
}

#endif
