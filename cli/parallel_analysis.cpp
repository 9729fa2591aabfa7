/*
 * Analyses a list of files, on worker threads when more than one job is useful, and delivers the
 * outcomes in list order on the calling thread. Workers claim indices from a shared counter, fill
 * the outcome at that index and raise its ready flag, while the delivering loop waits for the
 * flags in turn. Its count of delivered files holds back workers that run too far ahead. A refused
 * delivery or the end of the loop sets stopped, after which the workers are joined.
 */
#include "parallel_analysis.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "progress_line.h"
#include "standard_input.h"

/* Files analysed ahead of the one being delivered, at most; bounds the memory of a
   run whose first file is slow. */
static const size_t kMostAhead = 4096;

// Lives on the stack of AnalyseFiles, which joins the workers before it returns, so their pointer
// to it stays good. outcomes has its full size before a worker starts, so each job can fill its
// own element without the lock.
struct SharedRun {
    const std::vector<std::string> *files;
    const AnalysisSettings *settings;
    std::vector<FileOutcome> outcomes;
    std::unique_ptr<std::atomic<bool>[]> ready;
    std::atomic<size_t> next_file{0};
    std::atomic<size_t> delivered{0};
    std::atomic<bool> stopped{false};
    std::mutex lock;
    std::condition_variable changed;
};

int DefaultJobCount()
{
    unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : (int)cores;
}

static void Analyse(SharedRun *run, size_t index)
{
    FileOutcome *outcome = &run->outcomes[index];
    outcome->path = &(*run->files)[index];
    outcome->index = index;
    outcome->code = AnalyseInput(*outcome->path, &outcome->analysis,
                                 run->settings->check_data ? &outcome->data_warning : NULL);
    if (run->settings->also)
        run->settings->also(*outcome);
}

static void Work(SharedRun *run)
{
    for (;;) {
        // Gives each index to one worker; the counter may run past the end of the list, which the
        // test below catches.
        size_t index = run->next_file.fetch_add(1);
        if (index >= run->files->size() || run->stopped.load())
            return;
        {
            /* Far ahead of delivery: wait until it catches up. */
            std::unique_lock<std::mutex> hold(run->lock);
            // With nothing delivered, index 4095 goes ahead and 4096 waits for the first delivery.
            // The file being awaited has an index equal to delivered, so it always passes and the
            // run can't stall.
            run->changed.wait(hold, [&] { return run->stopped.load() || index < run->delivered.load() + kMostAhead; });
        }
        if (run->stopped.load())
            return;
        Analyse(run, index);
        {
            // Under the lock, the flag can't change between the delivering thread's test and its
            // wait, which would leave it asleep until its timeout.
            std::lock_guard<std::mutex> hold(run->lock);
            run->ready[index].store(true);
        }
        run->changed.notify_all();
    }
}

void AnalyseFiles(const std::vector<std::string> &files, const AnalysisSettings &settings, DeliverOutcome deliver,
                  void *context)
{
    SharedRun run;
    run.files = &files;
    run.settings = &settings;
    run.outcomes.resize(files.size());
    run.ready.reset(new std::atomic<bool>[files.size() + 1]);
    // Before C++20 a default-constructed atomic has no defined value, so the flags are cleared
    // before a worker can run.
    for (size_t i = 0; i < files.size(); i++)
        run.ready[i].store(false);
    ProgressLine progress(files, settings.progress);

    size_t jobs = (size_t)(settings.jobs > 0 ? settings.jobs : DefaultJobCount());
    // Eight jobs for three files become three; an empty list gives none.
    if (jobs > files.size())
        jobs = files.size();
    std::vector<std::thread> workers;
    /* One job runs on this thread alone, as a run without threads would. */
    if (jobs > 1) {
        for (size_t i = 0; i < jobs; i++)
            workers.emplace_back(Work, &run);
    }

    for (size_t index = 0; index < files.size(); index++) {
        if (workers.empty()) {
            Analyse(&run, index);
        } else {
            std::unique_lock<std::mutex> hold(run.lock);
            while (!run.ready[index].load()) {
                /* Wake up now and then to keep the progress line moving. */
                run.changed.wait_for(hold, std::chrono::milliseconds(ProgressLine::kUpdateMilliseconds));
                // Drawing the progress line without the lock lets workers raise flags meanwhile;
                // the loop tests the flag again once the lock is back.
                hold.unlock();
                progress.Update();
                hold.lock();
            }
        }
        progress.BeforeOutput();
        bool more = deliver(&run.outcomes[index], context);
        {
            std::lock_guard<std::mutex> hold(run.lock);
            run.delivered.store(index + 1);
            if (!more)
                run.stopped.store(true);
        }
        run.changed.notify_all();
        progress.Done(index);
        if (!more)
            break;
    }
    {
        std::lock_guard<std::mutex> hold(run.lock);
        run.stopped.store(true);
    }
    run.changed.notify_all();
    for (std::thread &worker : workers)
        worker.join();
    progress.Clear();
}
