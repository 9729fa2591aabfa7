#ifndef MORVANIK_CRC32_H
#define MORVANIK_CRC32_H

#include <stdint.h>

/* CRC-32 of length bytes at data (zlib, PKZIP, Ethernet). An empty region, or no data,
   gives FFFFFFFF: the preset register, not inverted. *unprocessed receives the number
   of bytes that were not fed through the register (0 after a complete run). */
uint32_t Crc32Region(const unsigned char *data, uint32_t length, uint32_t *unprocessed);

/* One table lookup per byte, over the built-in table. The reference every faster
   way of computing the same value is measured against. Same contract as Crc32Region. */
uint32_t Crc32Bytewise(const unsigned char *data, uint32_t length, uint32_t *unprocessed);

#endif
