#include "crc/crc32_kernels.h"

/*
 * Which CRC-32 kernels this processor can run, from CPUID. The 512-bit kernel also
 * needs the system to save the AVX-512 registers on a task switch (XCR0, read with
 * XGETBV); a processor that has the instructions under a system that doesn't would
 * otherwise corrupt the registers at random.
 */

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#define MORVANIK_CRC32_X86 1
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

#ifdef MORVANIK_CRC32_X86

enum {
    CPUID_FEATURES = 1,
    CPUID_EXTENDED_FEATURES = 7,
    ECX1_PCLMULQDQ = 1u << 1,
    ECX1_OSXSAVE = 1u << 27,
    EBX7_AVX512F = 1u << 16,
    ECX7_VPCLMULQDQ = 1u << 10,
    /* XCR0: SSE, AVX, opmask, upper halves of ZMM0-15, ZMM16-31. */
    XCR0_AVX512_STATE = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7)
};

struct CpuidWords {
    unsigned eax, ebx, ecx, edx;
};

/* False when the processor doesn't know the leaf. */
static bool ReadCpuid(unsigned leaf, CpuidWords *words)
{
#if defined(_MSC_VER) && !defined(__clang__)
    int regs[4];
    __cpuid(regs, 0);
    if ((unsigned)regs[0] < leaf)
        return false;
    __cpuidex(regs, (int)leaf, 0);
    words->eax = (unsigned)regs[0];
    words->ebx = (unsigned)regs[1];
    words->ecx = (unsigned)regs[2];
    words->edx = (unsigned)regs[3];
    return true;
#else
    if ((unsigned)__get_cpuid_max(0, NULL) < leaf)
        return false;
    __cpuid_count(leaf, 0, words->eax, words->ebx, words->ecx, words->edx);
    return true;
#endif
}

static unsigned long long ReadXcr0(void)
{
#if defined(_MSC_VER) && !defined(__clang__)
    return _xgetbv(0);
#else
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (unsigned long long)hi << 32 | lo;
#endif
}

static bool HasClmul128(void)
{
    CpuidWords leaf1;
    return ReadCpuid(CPUID_FEATURES, &leaf1) && (leaf1.ecx & ECX1_PCLMULQDQ) != 0;
}

static bool HasClmul512(void)
{
    CpuidWords leaf1, leaf7;
    if (!ReadCpuid(CPUID_FEATURES, &leaf1) || !ReadCpuid(CPUID_EXTENDED_FEATURES, &leaf7))
        return false;
    if ((leaf1.ecx & ECX1_PCLMULQDQ) == 0 || (leaf1.ecx & ECX1_OSXSAVE) == 0)
        return false;
    if ((leaf7.ebx & EBX7_AVX512F) == 0 || (leaf7.ecx & ECX7_VPCLMULQDQ) == 0)
        return false;
    return (ReadXcr0() & XCR0_AVX512_STATE) == XCR0_AVX512_STATE;
}

#else

static bool HasClmul128(void) { return false; }
static bool HasClmul512(void) { return false; }

#endif

bool Crc32KernelAvailable(int kernel)
{
    switch (kernel) {
    case CRC32_KERNEL_BYTEWISE:
    case CRC32_KERNEL_SLICING:
        return true;
    case CRC32_KERNEL_CLMUL128:
        return HasClmul128();
    case CRC32_KERNEL_CLMUL512:
        return HasClmul512();
    default:
        return false;
    }
}

static int DetectBestKernel(void)
{
    if (HasClmul512())
        return CRC32_KERNEL_CLMUL512;
    if (HasClmul128())
        return CRC32_KERNEL_CLMUL128;
    return CRC32_KERNEL_SLICING;
}

int Crc32BestKernel(void)
{
    static const int best = DetectBestKernel();
    return best;
}
