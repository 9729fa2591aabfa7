/*
 * Writes analysis/crc/crc32_tables.cpp: the CRC-32 table (slice 0, the byte table),
 * the rest of the slicing tables and the folding multipliers of the kernels, derived
 * from the polynomial 0xEDB88320. The native build makes it as crc32_tables_gen:
 *
 *     build/native/tests/crc32_tables_gen > analysis/crc/crc32_tables.cpp
 *
 * The test Crc32Tables.SourceIsTheGeneratorsOutput fails when the file in the source
 * differs from what this writes, byte for byte.
 */
#include <stdio.h>

#include "crc32_derive.h"

/* Fold distances are 128, 256, ... bits: one row per multiple of a 128-bit block, up
   to the 2048 bits that four 512-bit accumulators span. */
enum { FOLD_STEP_BITS = 128, FOLD_STEPS = 16, TABLE_WORDS_PER_LINE = 6 };

static void WriteSlicingTable(void)
{
    static uint32_t table[CRC32_DERIVE_SLICES][CRC32_DERIVE_TABLE_SIZE];
    DeriveCrc32SlicingTable(table);
    printf("const uint32_t kCrc32Slicing[CRC32_SLICES][CRC32_TABLE_SIZE] = {\n");
    for (int slice = 0; slice < CRC32_DERIVE_SLICES; slice++) {
        printf("    {   /* slice %d */", slice);
        for (int i = 0; i < CRC32_DERIVE_TABLE_SIZE; i++) {
            const char *separator = i == 0 ? "" : ",";
            if (i % TABLE_WORDS_PER_LINE == 0)
                printf("%s\n        ", separator);
            else
                printf("%s ", separator);
            printf("0x%08Xu", (unsigned)table[slice][i]);
        }
        printf("\n    }%s\n", slice + 1 < CRC32_DERIVE_SLICES ? "," : "");
    }
    printf("};\n");
}

static void WriteFoldPairs(void)
{
    printf("const uint64_t kCrc32Fold[CRC32_FOLD_STEPS][2] = {\n");
    for (int step = 1; step <= FOLD_STEPS; step++) {
        uint64_t pair[2];
        DeriveCrc32FoldPair((unsigned)(step * FOLD_STEP_BITS), pair);
        printf("    {0x%09llXull, 0x%09llXull}%s   /* %4d bits */\n", (unsigned long long)pair[0],
               (unsigned long long)pair[1], step < FOLD_STEPS ? "," : " ", step * FOLD_STEP_BITS);
    }
    printf("};\n");
}

int main(void)
{
    printf("/* Written by tools/crc32_tables_gen.cpp from the polynomial 0xEDB88320; regenerate,\n"
           "   don't edit. A test compares this file with the generator's output.\n"
           "\n"
           "   Slice 0 is the byte table of every CRC-32 here. Slice k, entry i: the register\n"
           "   after byte i and k zero bytes, starting from 0:\n"
           "       slice[0][i] = i after eight steps of c = c & 1 ? 0xEDB88320 ^ c >> 1 : c >> 1\n"
           "       slice[k][i] = slice[k-1][i] >> 8 ^ slice[0][slice[k-1][i] & 0xFF]\n"
           "\n"
           "   Fold row r moves a 128-bit block of the register 128 * (r + 1) bits on:\n"
           "       {reflect32(x^(d + 32) mod P) << 1, reflect32(x^(d - 32) mod P) << 1}\n"
           "   with P = x^32 + 0x04C11DB7, multiplying its low and its high 64 bits. */\n"
           "#include \"crc/crc32_kernels.h\"\n\n");
    WriteSlicingTable();
    printf("\n");
    WriteFoldPairs();
    return 0;
}
