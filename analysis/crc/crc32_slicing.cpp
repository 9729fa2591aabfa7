#include "crc/crc32_kernels.h"

/* Little-endian word at p, whatever the host's order; compilers make it one load. */
static uint32_t LoadLe32(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/*
 * Sixteen bytes per step: the register is folded into the first four, and each byte
 * then looks up its effect on the register from the slice for the number of bytes
 * that follow it. The sixteen lookups are independent, so they overlap where the
 * bytewise loop waits for each one in turn.
 */
uint32_t Crc32UpdateSlicing(uint32_t crc, const unsigned char *data, size_t length)
{
    const uint32_t (*t)[CRC32_TABLE_SIZE] = kCrc32Slicing;
    while (length >= CRC32_SLICES) {
        uint32_t a = LoadLe32(data) ^ crc;
        uint32_t b = LoadLe32(data + 4);
        uint32_t c = LoadLe32(data + 8);
        uint32_t d = LoadLe32(data + 12);
        crc = t[15][a & 0xFF] ^ t[14][a >> 8 & 0xFF] ^ t[13][a >> 16 & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][b >> 8 & 0xFF] ^ t[9][b >> 16 & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][c >> 8 & 0xFF] ^ t[5][c >> 16 & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][d >> 8 & 0xFF] ^ t[1][d >> 16 & 0xFF] ^ t[0][d >> 24];
        data += CRC32_SLICES;
        length -= CRC32_SLICES;
    }
    while (length-- > 0)
        crc = crc >> 8 ^ t[0][(crc ^ *data++) & 0xFF];
    return crc;
}
