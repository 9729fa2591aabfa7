// Work on each file beside its analysis: a small file's after it, from the bytes the
// analysis read, a large file's on a thread of its own while the analysis runs; either
// way once a file, before the work that needs the analysis.
#include <stdint.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parallel/parallel_analysis.h"
#include "sav_fixture.h"

namespace {

/* What beside and also saw of each file. */
struct FileSeen {
    std::atomic<int> beside{0};
    std::atomic<int> also{0};
    bool beside_before_also = false;
    bool had_bytes = false;
    uint64_t bytes_size = 0;
    bool had_progress = false;
    int threads = 0;
};

bool DeliverAll(const FileOutcome *, void *)
{
    return true;
}

TEST(ParallelBeside, SmallFilesAfterFromTheirBytesLargeOnesWhileAnalysedEachOnce)
{
    uint64_t small_size = 0, large_size = 0;
    const std::string small = WriteFilledSav("small.sav", 800, &small_size);
    const std::string large = WriteFilledSav("large.sav", 17u << 20, &large_size);
    const std::string missing = small + ".not-there";
    const std::vector<std::string> files = {small, large, missing, small};
    for (int jobs : {1, 3}) {
        std::vector<FileSeen> seen(files.size());
        AnalysisSettings settings;
        settings.jobs = jobs;
        settings.beside = [&seen](const FileOutcome &outcome) {
            FileSeen &file = seen[outcome.index];
            file.had_bytes = outcome.bytes != NULL;
            file.bytes_size = outcome.bytes != NULL ? outcome.bytes->size() : 0;
            file.had_progress = outcome.progress != NULL;
            file.threads = outcome.threads;
            file.beside++;
        };
        settings.also = [&seen](const FileOutcome &outcome) {
            FileSeen &file = seen[outcome.index];
            file.beside_before_also = file.beside.load() == 1;
            file.also++;
        };
        AnalyseFiles(files, settings, DeliverAll, NULL);
        for (size_t i = 0; i < files.size(); i++) {
            std::string row = "-j " + std::to_string(jobs) + ", file " + std::to_string(i);
            EXPECT_EQ(seen[i].beside.load(), 1) << row;
            EXPECT_EQ(seen[i].also.load(), 1) << row;
            EXPECT_TRUE(seen[i].beside_before_also) << row;
            EXPECT_GE(seen[i].threads, 1) << row;
            EXPECT_FALSE(seen[i].had_progress) << row << ": nothing shows the progress";
        }
        EXPECT_TRUE(seen[0].had_bytes) << "a small file's bytes, as the analysis read them";
        EXPECT_EQ(seen[0].bytes_size, small_size);
        EXPECT_TRUE(seen[3].had_bytes);
        EXPECT_FALSE(seen[1].had_bytes) << "a large file is mapped, and its work reads it itself";
        EXPECT_FALSE(seen[2].had_bytes) << "a file that can't be opened has no bytes";
    }
}

}  // namespace
