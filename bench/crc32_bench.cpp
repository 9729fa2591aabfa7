/*
 * Bytes per second of each CRC-32 kernel on a 1 GiB buffer (memory bound) and on a
 * 256 KiB one (fits the L2 cache, so compute bound), with zlib's crc32 and ISA-L's
 * crc32_gzip_refl on the same buffers for comparison. Every way is first checked
 * to give the reference value, so a fast wrong kernel can't post a figure.
 */
#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <isa-l/crc.h>
#include <zlib.h>

#include "crc/crc32_kernels.h"

namespace {

const size_t kLarge = (size_t)1 << 30;
const size_t kSmall = (size_t)256 << 10;
const uint32_t kPreset = 0xFFFFFFFFu;

// Numbered on from the kernels, so that one int names a kernel or a library and a comparison with
// CRC32_KERNEL_COUNT tells them apart.
enum Way { WAY_ZLIB = CRC32_KERNEL_COUNT, WAY_ISAL };

// Each buffer is filled on the first request for its size and then kept, so that every way reads
// the same bytes. The size is also the seed, which makes the contents repeat from run to run.
const std::vector<unsigned char> &Buffer(size_t size)
{
    static std::vector<unsigned char> large, small;
    std::vector<unsigned char> &buffer = size == kLarge ? large : small;
    if (buffer.size() != size) {
        buffer.resize(size);
        std::mt19937_64 generator(size);
        // Both sizes are multiples of 8, so whole words fill the buffer with no tail left over.
        for (size_t i = 0; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
            uint64_t word = generator();
            for (size_t b = 0; b < sizeof word; b++)
                buffer[i + b] = (unsigned char)(word >> (8 * b));
        }
    }
    return buffer;
}

// The libraries start from 0 and invert the register themselves; the kernels work on the bare
// register, so the preset and the final inversion are applied here.
uint32_t Crc(int way, const unsigned char *data, size_t length)
{
    switch (way) {
    case WAY_ZLIB:
        // uInt holds 32 bits, enough for the 2^30 bytes of the large buffer.
        return (uint32_t)crc32(0, data, (uInt)length);
    case WAY_ISAL:
        return crc32_gzip_refl(0, data, length);
    default:
        return Crc32UpdateWith(way, kPreset, data, length) ^ kPreset;
    }
}

void BM_Crc32(benchmark::State &state, int way)
{
    // Has to come before the first call of Crc: a kernel run on a processor without its
    // instructions would end the program.
    if (way < CRC32_KERNEL_COUNT && !Crc32KernelAvailable(way)) {
        state.SkipWithError("the processor lacks this kernel's instructions");
        return;
    }
    const std::vector<unsigned char> &buffer = Buffer((size_t)state.range(0));
    static uint32_t reference_large, reference_small;
    uint32_t &reference = buffer.size() == kLarge ? reference_large : reference_small;
    // 0 stands for not yet computed. The slicing kernel gives the value once for each size, and
    // later benchmarks reuse it.
    if (reference == 0)
        reference = Crc(CRC32_KERNEL_SLICING, buffer.data(), buffer.size());
    // This pass lies outside the timed loop, so the check adds nothing to the figures.
    if (Crc(way, buffer.data(), buffer.size()) != reference) {
        state.SkipWithError("gives a different CRC from the reference");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc(way, buffer.data(), buffer.size()));
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)buffer.size());
}

void Register(const char *name, int way)
{
    // The rate is taken from wall time rather than processor time.
    benchmark::RegisterBenchmark(name, BM_Crc32, way)->Arg((int64_t)kSmall)->Arg((int64_t)kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

int main(int argc, char **argv)
{
    printf("CRC-32 kernel chosen for this processor: %s\n", Crc32KernelName(Crc32BestKernel()));
    Register("bytewise", CRC32_KERNEL_BYTEWISE);
    Register("slicing16", CRC32_KERNEL_SLICING);
    Register("clmul128", CRC32_KERNEL_CLMUL128);
    Register("clmul512", CRC32_KERNEL_CLMUL512);
    Register("zlib_crc32", WAY_ZLIB);
    Register("isal_crc32_gzip_refl", WAY_ISAL);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the options it knows from argv; one left over ends the program before
    // anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
