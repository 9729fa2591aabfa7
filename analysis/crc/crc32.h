#ifndef MORVANIK_CRC32_H
#define MORVANIK_CRC32_H

#include <stdint.h>

/* CRC-32 of length bytes at data (zlib, PKZIP, Ethernet). An empty region, or no data,
   gives FFFFFFFF: the preset register, not inverted. *unprocessed receives the number
   of bytes that were not fed through the register (0 after a complete run). */
uint32_t Crc32Region(const unsigned char *data, uint32_t length, uint32_t *unprocessed);

/* A region fed in pieces, as a reader that reports how far it has come feeds it:
   the register starts at Crc32Start(), takes each piece through Crc32Continue, and
   Crc32Finish gives what Crc32Region gives for the whole region of length bytes. */
uint32_t Crc32Start(void);
uint32_t Crc32Continue(uint32_t crc, const unsigned char *data, uint32_t length);
uint32_t Crc32Finish(uint32_t crc, uint64_t length);

/* One table lookup per byte, over the built-in table. The reference every faster
   way of computing the same value is measured against. Same contract as Crc32Region. */
uint32_t Crc32Bytewise(const unsigned char *data, uint32_t length, uint32_t *unprocessed);

#endif
