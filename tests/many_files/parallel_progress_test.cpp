// How far a run of many files has come, by bytes: the figure moves within a large file
// read on the delivering thread, and nothing is left ahead once every file is delivered;
// and a run stopped by what shows it.
#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parallel/parallel_analysis.h"
#include "sav_fixture.h"

namespace {

struct Seen {
    std::vector<uint64_t> updates;   /* ahead, as each Update had it */
    std::vector<uint64_t> after_done;   /* ahead, after each file's delivery */
};

/* stop_after: the deliveries after which it asks the run to stop. The jobs ask too, so
   the count they read is an atomic. */
class RecordedProgress : public AnalysisProgress {
public:
    explicit RecordedProgress(Seen *seen, size_t stop_after = SIZE_MAX) : seen_(seen), stop_after_(stop_after) {}
    bool Stopping() const override { return delivered_.load() >= stop_after_; }
    void BeforeOutput() override {}
    void Done(size_t, uint64_t ahead) override
    {
        seen_->after_done.push_back(ahead);
        delivered_++;
    }
    void Update(uint64_t ahead) override { seen_->updates.push_back(ahead); }
    void Clear() override {}

private:
    Seen *seen_;
    size_t stop_after_;
    std::atomic<size_t> delivered_{0};
};

static bool DeliverAll(const FileOutcome *outcome, void *)
{
    EXPECT_EQ(outcome->code, SAV_OK) << *outcome->path;
    return true;
}

static bool CountDelivered(const FileOutcome *, void *context)
{
    ++*(size_t *)context;
    return true;
}

/* The file's path; its size added to *total. */
std::string WriteSav(const std::string &name, size_t data_bytes, uint64_t *total)
{
    uint64_t size = 0;
    std::string path = WriteFilledSav(name, data_bytes, &size);
    *total += size;
    return path;
}

TEST(ParallelProgress, BytesMoveWithinAFileAndNoneStayAhead)
{
    /* The large file's data in three steps of the reading's figures. */
    const uint64_t big_data = SAV_PROGRESS_STEP * 5 / 2;
    uint64_t total = 0;
    std::vector<std::string> files = {WriteSav("first.sav", 800, &total), WriteSav("big.sav", big_data, &total),
                                      WriteSav("last.sav", 800, &total)};
    struct Row {
        const char *name;
        int jobs;
        bool within;   /* the big file is read on the delivering thread, so every step is seen */
    } rows[] = {{"one job", 1, true}, {"three jobs", 3, false}};
    for (const Row &row : rows) {
        Seen seen;
        /* also runs on the jobs' threads */
        std::atomic<bool> hooks_given{true};
        AnalysisSettings settings;
        settings.jobs = row.jobs;
        settings.check_data = true;
        settings.progress = [&seen](const std::vector<std::string> &) {
            return std::unique_ptr<AnalysisProgress>(new RecordedProgress(&seen));
        };
        settings.also = [&hooks_given](const FileOutcome &outcome) {
            if (outcome.progress == NULL)
                hooks_given.store(false);
        };
        AnalyseFiles(files, settings, DeliverAll, NULL);
        EXPECT_TRUE(hooks_given.load()) << row.name << ": each file's further reading may tell its bytes";
        ASSERT_EQ(seen.after_done.size(), files.size()) << row.name;
        EXPECT_EQ(seen.after_done.back(), 0u) << row.name << ": 0x" << std::hex << seen.after_done.back();
        bool within = false;
        for (uint64_t ahead : seen.updates) {
            EXPECT_LE(ahead, total) << row.name << ": 0x" << std::hex << ahead;
            within = within || (ahead > 0 && ahead < big_data);
        }
        if (row.within) {
            EXPECT_TRUE(within) << row.name << ": no figure inside the large file";
        }
    }

    AnalysisSettings quiet;
    std::atomic<bool> hook_given{false};
    quiet.also = [&hook_given](const FileOutcome &outcome) {
        if (outcome.progress != NULL)
            hook_given.store(true);
    };
    AnalyseFiles(files, quiet, DeliverAll, NULL);
    EXPECT_FALSE(hook_given.load()) << "nothing shows the progress: no bytes counted";
}

/* Once what shows the progress asks to stop, no file is delivered after it. */
TEST(ParallelProgress, AStopAskedForDeliversNothingMore)
{
    uint64_t total = 0;
    std::vector<std::string> files;
    for (int i = 0; i < 6; i++)
        files.push_back(WriteSav("stop" + std::to_string(i) + ".sav", 800, &total));
    for (int jobs : {1, 3}) {
        for (size_t stop_after : {0, 2}) {
            Seen seen;
            AnalysisSettings settings;
            settings.jobs = jobs;
            settings.progress = [&seen, stop_after](const std::vector<std::string> &) {
                return std::unique_ptr<AnalysisProgress>(new RecordedProgress(&seen, stop_after));
            };
            size_t delivered = 0;
            AnalyseFiles(files, settings, CountDelivered, &delivered);
            EXPECT_EQ(delivered, stop_after) << jobs << " jobs, stop after " << stop_after;
        }
    }
}

}  // namespace
