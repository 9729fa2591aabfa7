#ifndef MORVANIK_TOOLS_CRC32_DERIVE_H
#define MORVANIK_TOOLS_CRC32_DERIVE_H

#include <stdint.h>

/* Everything the fast CRC-32 kernels need beyond the byte table, worked out from the
   polynomial alone. Shared by the generator, which writes the constants into the
   source, and by the test that checks the source still holds what it derives. */

enum { CRC32_DERIVE_SLICES = 16, CRC32_DERIVE_TABLE_SIZE = 256 };

/* Entry i of slice k: the register change caused by byte value i followed by k zero
   bytes. Slice 0 is the ordinary byte table. */
void DeriveCrc32SlicingTable(uint32_t table[CRC32_DERIVE_SLICES][CRC32_DERIVE_TABLE_SIZE]);

/* The pair of carry-less multipliers that moves a 128-bit block of the reflected
   register distance_bits further along the message: [0] for its low 64 bits (the
   earlier bytes), [1] for its high 64 bits. Each is x^(distance_bits +/- 32) mod P,
   bit-reflected and shifted left by one, so 33 bits wide. */
void DeriveCrc32FoldPair(unsigned distance_bits, uint64_t pair[2]);

#endif
