#include "crc/crc32.h"
#include "crc/crc32_kernels.h"

#include <stddef.h>

/*
 * CRC-32 as zlib, PKZIP and Ethernet define it: reflected, polynomial 0x04C11DB7,
 * whose reversed form 0xEDB88320 is the one used below, register preset to
 * FFFFFFFF and inverted at the end.
 *
 * The byte table is slice 0 of the slicing kernel's tables (crc32_tables.cpp): entry i
 * is i after eight steps of the reflected shift-and-XOR.
 */
static const uint32_t kCrc32Preset = 0xFFFFFFFFu;

uint32_t Crc32UpdateBytewise(uint32_t crc, const unsigned char *data, size_t length)
{
    for (size_t i = 0; i < length; i++)
        crc = (crc >> 8) ^ kCrc32Slicing[0][(crc ^ data[i]) & 0xFFu];
    return crc;
}

uint32_t Crc32UpdateWith(int kernel, uint32_t crc, const unsigned char *data, size_t length)
{
    switch (kernel) {
    case CRC32_KERNEL_CLMUL512:
        return Crc32UpdateClmul512(crc, data, length);
    case CRC32_KERNEL_CLMUL128:
        return Crc32UpdateClmul128(crc, data, length);
    case CRC32_KERNEL_SLICING:
        return Crc32UpdateSlicing(crc, data, length);
    default:
        return Crc32UpdateBytewise(crc, data, length);
    }
}

const char *Crc32KernelName(int kernel)
{
    switch (kernel) {
    case CRC32_KERNEL_CLMUL512:
        return "VPCLMULQDQ 512-bit fold";
    case CRC32_KERNEL_CLMUL128:
        return "PCLMULQDQ 128-bit fold";
    case CRC32_KERNEL_SLICING:
        return "slicing-by-16";
    case CRC32_KERNEL_BYTEWISE:
        return "bytewise";
    default:
        return "unknown";
    }
}

uint32_t Crc32Bytewise(const unsigned char *data, uint32_t length, uint32_t *unprocessed)
{
    *unprocessed = data == NULL ? length : 0;
    if (data == NULL || length == 0)
        return kCrc32Preset;
    return Crc32UpdateBytewise(kCrc32Preset, data, length) ^ 0xFFFFFFFFu;
}

/* The same contract, through the fastest kernel this processor runs; the choice is
   made once, on the first call. */
uint32_t Crc32Region(const unsigned char *data, uint32_t length, uint32_t *unprocessed)
{
    *unprocessed = data == NULL ? length : 0;
    if (data == NULL || length == 0)
        return kCrc32Preset;
    return Crc32UpdateWith(Crc32BestKernel(), kCrc32Preset, data, length) ^ 0xFFFFFFFFu;
}

uint32_t Crc32Start(void)
{
    return kCrc32Preset;
}

uint32_t Crc32Continue(uint32_t crc, const unsigned char *data, uint32_t length)
{
    return Crc32UpdateWith(Crc32BestKernel(), crc, data, length);
}

uint32_t Crc32Finish(uint32_t crc, uint64_t length)
{
    return length == 0 ? kCrc32Preset : crc ^ 0xFFFFFFFFu;
}
