/*
 * Ways of getting a whole file through the CRC-32, timed from open to close: a
 * mapping with and without population and read-ahead hints, and reads in chunks
 * into one reused buffer. Run on a file that sits in the page cache:
 *
 *     morvanik_file_access_bench FILE [RUNS]
 *
 * Prints the median wall time of each way and its rate. This is how the file access
 * of the analysis was chosen; it is kept to check that choice on other machines.
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "crc/crc32_kernels.h"

namespace {

const uint32_t kPreset = 0xFFFFFFFFu;
enum { DEFAULT_RUNS = 9, MAX_RUNS = 101 };

enum Advice { ADVICE_NONE, ADVICE_POPULATE, ADVICE_SEQUENTIAL, ADVICE_WILLNEED, ADVICE_POPULATE_SEQUENTIAL };

double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* CRC of the whole file through a mapping; 0 when the mapping fails. */
uint32_t CrcMapped(const char *path, Advice advice)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat status;
    uint32_t crc = 0;
    if (fstat(fd, &status) == 0 && status.st_size > 0) {
        size_t size = (size_t)status.st_size;
        int flags = MAP_SHARED;
#ifdef MAP_POPULATE
        if (advice == ADVICE_POPULATE || advice == ADVICE_POPULATE_SEQUENTIAL)
            flags |= MAP_POPULATE;
#endif
        void *view = mmap(NULL, size, PROT_READ, flags, fd, 0);
        if (view != MAP_FAILED) {
            if (advice == ADVICE_SEQUENTIAL || advice == ADVICE_POPULATE_SEQUENTIAL)
                madvise(view, size, MADV_SEQUENTIAL);
            if (advice == ADVICE_WILLNEED)
                madvise(view, size, MADV_WILLNEED);
            crc = Crc32UpdateWith(Crc32BestKernel(), kPreset, (const unsigned char *)view, size) ^ kPreset;
            munmap(view, size);
        }
    }
    close(fd);
    return crc;
}

/* CRC of the whole file read in chunks of chunk bytes into one buffer. */
uint32_t CrcRead(const char *path, std::vector<unsigned char> *buffer)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    uint32_t crc = kPreset;
    off_t offset = 0;
    for (;;) {
        ssize_t got = pread(fd, buffer->data(), buffer->size(), offset);
        if (got <= 0)
            break;
        crc = Crc32UpdateWith(Crc32BestKernel(), crc, buffer->data(), (size_t)got);
        offset += got;
    }
    close(fd);
    return crc ^ kPreset;
}

struct Way {
    const char *name;
    bool mapped;
    Advice advice;
    size_t chunk;
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
        return 2;
    }
    const char *path = argv[1];
    int runs = argc > 2 ? atoi(argv[2]) : DEFAULT_RUNS;
    if (runs < 1 || runs > MAX_RUNS)
        runs = DEFAULT_RUNS;
    struct stat status;
    if (stat(path, &status) != 0) {
        perror(path);
        return 2;
    }
    const Way ways[] = {
        {"mmap", true, ADVICE_NONE, 0},
        {"mmap MAP_POPULATE", true, ADVICE_POPULATE, 0},
        {"mmap MADV_SEQUENTIAL", true, ADVICE_SEQUENTIAL, 0},
        {"mmap MADV_WILLNEED", true, ADVICE_WILLNEED, 0},
        {"mmap MAP_POPULATE + MADV_SEQUENTIAL", true, ADVICE_POPULATE_SEQUENTIAL, 0},
        {"pread 64 KiB chunks", false, ADVICE_NONE, (size_t)64 << 10},
        {"pread 128 KiB chunks", false, ADVICE_NONE, (size_t)128 << 10},
        {"pread 256 KiB chunks", false, ADVICE_NONE, (size_t)256 << 10},
        {"pread 1 MiB chunks", false, ADVICE_NONE, (size_t)1 << 20},
        {"pread 4 MiB chunks", false, ADVICE_NONE, (size_t)4 << 20},
    };
    printf("%s, %lld bytes, %d runs each, kernel %s\n", path, (long long)status.st_size, runs,
           Crc32KernelName(Crc32BestKernel()));
    printf("%-40s %10s %8s  %s\n", "way", "median ms", "GB/s", "CRC");
    for (const Way &way : ways) {
        std::vector<unsigned char> buffer(way.chunk);
        std::vector<double> times;
        uint32_t crc = 0;
        for (int run = 0; run < runs; run++) {
            double start = Now();
            crc = way.mapped ? CrcMapped(path, way.advice) : CrcRead(path, &buffer);
            times.push_back(Now() - start);
        }
        std::sort(times.begin(), times.end());
        double median = times[times.size() / 2];
        printf("%-40s %10.1f %8.2f  %08X\n", way.name, median * 1e3, (double)status.st_size / median / 1e9, crc);
    }
    return 0;
}
