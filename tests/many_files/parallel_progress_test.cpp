// How far a run of many files has come, by bytes: the figure moves within a large file
// read on the delivering thread, every reading of a file counts, on whichever thread it
// is read, and nothing is left ahead once every file is delivered; and a run stopped by
// what shows it.
#include <stdint.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parallel/parallel_analysis.h"
#include "sav_fixture.h"

namespace {

struct Seen {
    std::vector<uint64_t> updates;   /* ahead, as each Update had it */
    std::vector<uint64_t> after_done;   /* ahead, after each file's delivery */
    std::vector<uint64_t> further_after_done;
    /* The figures are told on the delivering thread, and read by a reading on another
       that waits for them. */
    std::mutex lock;
    std::condition_variable told;
    uint64_t most_ahead = 0;
};

/* stop_after: the deliveries after which it asks the run to stop. The jobs ask too, so
   the count they read is an atomic. */
class RecordedProgress : public AnalysisProgress {
public:
    explicit RecordedProgress(Seen *seen, size_t stop_after = SIZE_MAX) : seen_(seen), stop_after_(stop_after) {}
    bool Stopping() const override { return delivered_.load() >= stop_after_; }
    void BeforeOutput() override {}
    void Done(size_t, const RunBytes &bytes) override
    {
        std::lock_guard<std::mutex> hold(seen_->lock);
        seen_->after_done.push_back(bytes.ahead);
        seen_->further_after_done.push_back(bytes.further);
        delivered_++;
    }
    void Update(const RunBytes &bytes) override
    {
        std::lock_guard<std::mutex> hold(seen_->lock);
        seen_->updates.push_back(bytes.ahead);
        if (bytes.ahead > seen_->most_ahead)
            seen_->most_ahead = bytes.ahead;
        seen_->told.notify_all();
    }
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
        settings.progress = [&seen](const std::vector<std::string> &, int) {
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

/* A reading after the analysis, or beside it on a thread of its own, as the fingerprints
   are: it tells half the file once the analysis has told the whole, and waits until what
   shows the progress has had the two readings' bytes together before it tells the rest.
   The figure is told on the delivering thread, so a reading that nothing there counted
   waits in vain; the limit only keeps such a fault from hanging the run. */
struct SecondReading {
    Seen *seen;
    uint64_t size;           /* of the large file, the one read again */
    size_t index;            /* its place among the files */
    std::atomic<bool> hooked{false};
    std::atomic<bool> figure_seen{false};
};

static bool WaitForAhead(Seen *seen, uint64_t ahead)
{
    std::unique_lock<std::mutex> hold(seen->lock);
    return seen->told.wait_for(hold, std::chrono::seconds(30), [seen, ahead] { return seen->most_ahead >= ahead; });
}

static void ReadAgain(const FileOutcome &outcome, SecondReading *reading)
{
    if (outcome.index != reading->index || outcome.progress == NULL)
        return;
    reading->hooked.store(true);
    const SavProgress *told = outcome.progress;
    uint64_t half = reading->size / 2;
    WaitForAhead(reading->seen, reading->size);
    told->advance(half, reading->size, told->context);
    reading->figure_seen.store(WaitForAhead(reading->seen, reading->size + half));
    told->advance(reading->size, reading->size, told->context);
}

TEST(ParallelProgress, EveryReadingOfAFileCountsOnAnyThread)
{
    uint64_t big_size = 0, small_size = 0;
    /* large enough to have its second reading beside the analysis */
    std::vector<std::string> files = {WriteFilledSav("again.sav", 17u << 20, &big_size),
                                      WriteFilledSav("small.sav", 800, &small_size)};
    struct Row {
        const char *name;
        int jobs;
        int readings;   /* planned */
        bool beside;    /* the second reading is beside's, else also's */
        uint64_t further;   /* the run's total grows by */
    } rows[] = {
        {"beside, planned, one job", 1, 2, true, 0},
        {"beside, planned, two jobs", 2, 2, true, 0},
        {"also, further, one job", 1, 1, false, big_size},
        {"also, further, two jobs", 2, 1, false, big_size},
        {"beside, further, one job", 1, 1, true, big_size},
    };
    for (const Row &row : rows) {
        Seen seen;
        SecondReading reading;
        reading.seen = &seen;
        reading.size = big_size;
        reading.index = 0;
        AnalysisSettings settings;
        settings.jobs = row.jobs;
        settings.readings = row.readings;
        settings.progress = [&seen](const std::vector<std::string> &, int readings) {
            EXPECT_GE(readings, 1);
            return std::unique_ptr<AnalysisProgress>(new RecordedProgress(&seen));
        };
        std::function<void(const FileOutcome &)> again = [&reading](const FileOutcome &outcome) {
            ReadAgain(outcome, &reading);
        };
        if (row.beside)
            settings.beside = again;
        else
            settings.also = again;
        AnalyseFiles(files, settings, DeliverAll, NULL);
        EXPECT_TRUE(reading.hooked.load()) << row.name << ": the second reading may tell its bytes";
        EXPECT_TRUE(reading.figure_seen.load()) << row.name << ": the figure stood at the end of the first reading";
        ASSERT_EQ(seen.after_done.size(), files.size()) << row.name;
        EXPECT_EQ(seen.further_after_done.back(), row.further)
            << row.name << ": 0x" << std::hex << seen.further_after_done.back();
        /* a further reading stays counted whole once its file is delivered, as it is in the total */
        EXPECT_EQ(seen.after_done.back(), row.further) << row.name << ": 0x" << std::hex << seen.after_done.back();
        for (uint64_t ahead : seen.updates)
            EXPECT_LE(ahead, 2 * big_size + small_size) << row.name << ": 0x" << std::hex << ahead;
    }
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
            settings.progress = [&seen, stop_after](const std::vector<std::string> &, int) {
                return std::unique_ptr<AnalysisProgress>(new RecordedProgress(&seen, stop_after));
            };
            size_t delivered = 0;
            AnalyseFiles(files, settings, CountDelivered, &delivered);
            EXPECT_EQ(delivered, stop_after) << jobs << " jobs, stop after " << stop_after;
        }
    }
}

}  // namespace
