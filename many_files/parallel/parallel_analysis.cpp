#include "parallel/parallel_analysis.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/file_access.h"
#include "platform/file_system.h"
#include "platform/threads_at_once.h"
#include "parallel/input_analysis.h"

/* Files analysed ahead of the one being delivered, at most; bounds the memory of a
   run whose first file is slow, and the outcomes a run holds: a file's outcome takes
   the place of the one so many files before it, which was delivered by then. A job
   that got that far sleeps until delivery has come half the way, so that it is woken
   once per so many files, not once per file. */
static const size_t kMostAhead = 4096;
static const size_t kResumeAhead = kMostAhead / 2;
static const size_t kNobody = (size_t)-1;
static const size_t kCacheLine = 64;

/* What the readings of the file in a slot told, from whichever thread read it. */
struct SlotBytes {
    std::atomic<uint64_t> told{0};      /* in ahead */
    std::atomic<uint64_t> further{0};   /* in further: the sizes of its readings beyond those planned */
    std::atomic<int> readings{0};       /* the readings that told anything */
};

/*
 * A thread sleeps only after saying what it waits for, and the thread that could end the
 * wait takes the lock and notifies only when someone said so: a wake-up per file, with its
 * futex calls and task switches, was most of what the delivering thread did, and it did
 * them one file after another. Each side stores its own fact before it reads the other's,
 * all sequentially consistent, so of a sleeper and the thread that would wake it at least
 * one sees the other; the sleeper says it and tests under the lock, and the waker takes
 * the lock before notifying, so no wake-up comes between the test and the sleep.
 */
struct SharedRun {
    const std::vector<std::string> *files;
    const AnalysisSettings *settings;
    std::vector<FileOutcome> outcomes;           /* by the file's slot */
    std::unique_ptr<std::atomic<size_t>[]> ready;   /* by slot: 1 + the index of the file whose outcome is there */
    bool counting = false;                       /* something shows the progress: the bytes are counted */
    const AnalysisProgress *progress = NULL;     /* asked whether to stop */
    std::unique_ptr<SlotBytes[]> bytes;          /* by slot */
    /* Taken by every job, and stored by the delivering thread after each file: each on
       a cache line of its own, apart from the facts only read. */
    alignas(kCacheLine) std::atomic<size_t> next_file{0};
    alignas(kCacheLine) std::atomic<size_t> delivered{0};
    alignas(kCacheLine) std::atomic<bool> stopped{false};
    /* The run's RunBytes: what its readings told, the further ones' sizes. */
    alignas(kCacheLine) std::atomic<uint64_t> ahead{0};
    std::atomic<uint64_t> further{0};
    std::atomic<size_t> awaited{kNobody};     /* the file the delivering thread sleeps for */
    std::atomic<size_t> resume_at{kNobody};   /* the least delivered count a sleeping job waits for */
    std::mutex lock;
    std::condition_variable file_ready;       /* the delivering thread sleeps on it */
    std::condition_variable caught_up;        /* the jobs far ahead sleep on it */
};

int DefaultJobCount()
{
    return (int)ProcessorCount();
}

size_t AnalysisSlotCount(size_t file_count)
{
    return file_count < kMostAhead ? file_count : kMostAhead;
}

static size_t SlotOf(const SharedRun *run, size_t index)
{
    return index % run->outcomes.size();
}

static RunBytes BytesOf(const SharedRun *run)
{
    return {run->ahead.load(), run->further.load()};
}

/* One reading of a file, told on the thread that reads: its bytes are added to the run's as
   they grow, and the delivering thread's own reading updates what shows the progress. */
struct FileReading {
    SharedRun *run;
    SlotBytes *slot;
    AnalysisProgress *shown;   /* NULL on any thread but the delivering one */
    uint64_t told;
    bool begun;
    SavProgress hook;
};

static bool TellFileBytes(uint64_t done, uint64_t size, void *context)
{
    FileReading *reading = (FileReading *)context;
    SharedRun *run = reading->run;
    if (!reading->begun && done > 0) {
        reading->begun = true;
        if (reading->slot->readings.fetch_add(1) >= run->settings->readings) {
            reading->slot->further.fetch_add(size);
            run->further.fetch_add(size);
        }
    }
    if (done > reading->told) {
        reading->slot->told.fetch_add(done - reading->told);
        run->ahead.fetch_add(done - reading->told);
        reading->told = done;
    }
    if (reading->shown != NULL)
        reading->shown->Update(BytesOf(run));
    return !run->progress->Stopping();
}

/* A reading's hook, where the run counts bytes; NULL otherwise. */
static const SavProgress *StartReading(SharedRun *run, size_t slot, AnalysisProgress *shown, FileReading *reading)
{
    if (!run->counting)
        return NULL;
    *reading = {run, &run->bytes[slot], shown, 0, false, {TellFileBytes, reading}};
    return &reading->hook;
}

/* A file from this size on has settings.beside run beside its analysis: smaller ones take
   less time than a thread takes to start. */
static const uint64_t kBesideBytes = 16u << 20;

/* settings.beside on a thread of its own, with a reading of its own, and how the
   delivering thread learns that it ended. */
struct Beside {
    std::thread thread;
    FileReading reading;
    std::mutex lock;
    std::condition_variable ended_now;
    bool ended = false;
};

/*
 * The file mapped once for its analysis and settings.beside both: each reading of a mapping
 * of its own read every page in again (two populating mappings of a large file at once cost
 * a sixth of --json's time). Mapped in steps, so that a page is read in by whichever reading
 * reaches it first, each asking for its pages ahead, rather than all on this thread before
 * either begins. Any size the fingerprints take: the analysis refuses a file too large from
 * the mapping as it did by path. Where the file can't be opened or mapped, shared stays
 * empty and each reading opens the file itself, failing as it always has.
 */
static void MapShared(const std::string &path, SavFile *shared)
{
    int code = OpenSavFile(path.c_str(), UINT64_MAX, shared);
    if (code == SAV_OK)
        code = MapSavFileInSteps(path.c_str(), shared);
    if (code != SAV_OK) {
        SavFileRelease(shared);
        *shared = SavFile();
    }
}

/* Starts settings.beside on a thread of its own when the file is large enough, over the
   mapping shared with the analysis where there is one, telling seen what its decoding
   found; false when it is to be run after the analysis. */
static bool StartBeside(SharedRun *run, const FileOutcome *outcome, SavFile *shared, DataSeen *seen, Beside *beside)
{
    const AnalysisSettings *settings = run->settings;
    uint64_t size = 0;
    if (!settings->beside || IsStandardInput(*outcome->path) || !GetFileSize(*outcome->path, &size) ||
        size < kBesideBytes)
        return false;
    MapShared(*outcome->path, shared);
    /* alone: the analysis's bytes are the job's while it runs */
    FileOutcome alone = *outcome;
    alone.progress = StartReading(run, outcome->slot, NULL, &beside->reading);
    alone.bytes = NULL;
    alone.mapping = shared->view != NULL ? shared : NULL;
    alone.seen = shared->view != NULL ? seen : NULL;
    return StartThread(&beside->thread, [settings, alone, beside] {
        settings->beside(alone);
        std::lock_guard<std::mutex> hold(beside->lock);
        beside->ended = true;
        beside->ended_now.notify_all();
    });
}

/* Waits for settings.beside to end; on the delivering thread, what shows the progress
   goes on moving meanwhile, since the analysis is often over first. */
static void JoinBeside(const SharedRun *run, Beside *beside, AnalysisProgress *shown)
{
    if (!beside->thread.joinable())
        return;
    if (shown != NULL && run->counting) {
        std::unique_lock<std::mutex> hold(beside->lock);
        while (!beside->ended) {
            beside->ended_now.wait_for(hold, std::chrono::milliseconds(AnalysisProgress::kUpdateMilliseconds));
            hold.unlock();
            shown->Update(BytesOf(run));
            hold.lock();
        }
    }
    beside->thread.join();
}

/* The check of the data's end put off until settings.beside, reading the bytes or the
   mapping the analysis read, has told what its decoding found: where that came to the
   data's end whole, the check needn't walk them. progress may be NULL. */
static void CheckSeen(const FileOutcome *outcome, const DataSeen *seen, DataCheckProgress *progress, DataCheck *check)
{
    DataCheckOptions options;
    options.seen = seen;
    options.progress = progress;
    if (outcome->bytes != NULL) {
        CheckDataEnd(outcome->bytes->data(), outcome->bytes->size(), &options, check);
    } else if (outcome->mapping != NULL) {
        options.mapped = true;
        CheckDataEnd(outcome->mapping->view, outcome->mapping->size, &options, check);
    }
}

/* The put-off check on a thread of its own, and how the job learns that it ended. */
struct CheckApart {
    std::thread thread;
    DataCheckProgress walk;
    std::mutex lock;
    std::condition_variable ended_now;
    bool ended = false;
    /* Whatever ends the job's wait early (an update that throws), the walk is not left
       running over a check and a record that are going away. */
    ~CheckApart()
    {
        if (thread.joinable()) {
            walk.stop.store(true);
            thread.join();
        }
    }
};

/* Waits for the check apart to end; on the delivering thread, the progress line is
   redrawn meanwhile (the file's bytes were counted by its readings, so its figures stand
   still). A stop, heard before the wait or during it, stops the walk at its next step;
   true when one was. */
static bool JoinCheck(const SharedRun *run, CheckApart *apart, AnalysisProgress *shown)
{
    bool stopped = false;
    std::unique_lock<std::mutex> hold(apart->lock);
    while (!apart->ended) {
        hold.unlock();
        if (!stopped && run->progress->Stopping()) {
            stopped = true;
            apart->walk.stop.store(true);
        }
        hold.lock();
        apart->ended_now.wait_for(hold, std::chrono::milliseconds(AnalysisProgress::kUpdateMilliseconds));
        if (apart->ended)
            break;
        hold.unlock();
        if (shown != NULL)
            shown->Update(BytesOf(run));
        hold.lock();
    }
    hold.unlock();
    apart->thread.join();
    return stopped;
}

/*
 * The put-off check of a file whose beside work ran apart (a large file's) where the run
 * counts bytes: on a thread of its own, so that its walk, over what may be gigabytes of a
 * damaged file, can be stopped as the check beside the analysis could, a stop that
 * leaves it unchecked cancelling the file. That holds for a stop heard while the beside
 * work ran, too, where the check beside the analysis had ended with it: a stopped run
 * doesn't wait on a walk of gigabytes. Where the beside work's decoding came to the end
 * whole, the check doesn't walk, and the file keeps its code and its check. Any other
 * file's walks a few megabytes at most, on the job's thread.
 */
static void CheckAfterBeside(const SharedRun *run, const DataSeen *seen, bool apart, AnalysisProgress *shown,
                             FileOutcome *outcome)
{
    CheckApart check;
    DataCheck *data = &outcome->data;
    bool started = run->counting && apart &&
                   StartThread(&check.thread, [outcome, seen, data, &check] {
                       CheckSeen(outcome, seen, &check.walk, data);
                       std::lock_guard<std::mutex> hold(check.lock);
                       check.ended = true;
                       check.ended_now.notify_all();
                   });
    if (!started)
        CheckSeen(outcome, seen, NULL, data);
    else if (JoinCheck(run, &check, shown) && !data->checked)
        outcome->code = SAV_CANCELLED;
}

/* Analyses the file into its slot, over what the file before it in that slot left;
   a small file is read into room, kept by the thread from one file to the next. Each
   reading of the file tells its bytes through a hook of its own. */
static void Analyse(SharedRun *run, size_t index, std::vector<unsigned char> *room, AnalysisProgress *shown)
{
    size_t slot = SlotOf(run, index);
    FileOutcome *outcome = &run->outcomes[slot];
    outcome->path = &(*run->files)[index];
    outcome->index = index;
    outcome->slot = slot;
    outcome->analysis = SavAnalysis();
    outcome->data = DataCheck();
    run->bytes[slot].told.store(0);
    run->bytes[slot].further.store(0);
    run->bytes[slot].readings.store(0);
    FileReading analysed, after, also;
    outcome->bytes = NULL;
    outcome->mapping = NULL;
    outcome->seen = NULL;
    Beside beside;
    SavFile shared = SavFile();
    DataSeen seen;
    bool apart = StartBeside(run, outcome, &shared, &seen, &beside);
    /* Put off where the work beside reads what the analysis reads: the shared mapping, or
       after the analysis the bytes it read or the mapping it kept. Standard input's bytes
       are the analysis's own. */
    bool check_after = run->settings->check_data && run->settings->beside && !IsStandardInput(*outcome->path) &&
                       (!apart || shared.view != NULL);
    /* A file the analysis maps stays mapped for the work after it, which would map it
       again otherwise: a survey of some megabytes paid as much for its second mapping
       (its page table filled, then emptied on every core of the process) as for
       fingerprinting its dictionary. */
    SavFile kept = SavFile();
    bool after_work = run->settings->beside || run->settings->also;
    /* emptied, so that only a file read whole leaves bytes in it */
    room->clear();
    outcome->file_number = 0;
    outcome->code = AnalyseInput(*outcome->path, &outcome->analysis,
                                 run->settings->check_data && !check_after ? &outcome->data : NULL, room,
                                 StartReading(run, slot, shown, &analysed),
                                 run->settings->identify ? &outcome->file_number : NULL,
                                 shared.view != NULL ? &shared : NULL, after_work ? &kept : NULL);
    JoinBeside(run, &beside, shown);
    if (outcome->code == SAV_OK && !room->empty())
        outcome->bytes = room;
    outcome->mapping = shared.view != NULL ? &shared : kept.view != NULL ? &kept : NULL;
    if (run->settings->beside && !apart) {
        outcome->progress = StartReading(run, slot, shown, &after);
        outcome->seen = check_after ? &seen : NULL;
        run->settings->beside(*outcome);
        outcome->seen = NULL;
    }
    if (check_after && outcome->code == SAV_OK)
        CheckAfterBeside(run, &seen, apart, shown, outcome);
    if (run->settings->also) {
        outcome->progress = StartReading(run, slot, shown, &also);
        run->settings->also(*outcome);
    }
    outcome->progress = NULL;
    outcome->bytes = NULL;
    outcome->mapping = NULL;
    /* only those opened: an empty record's handle is no file's */
    if (shared.view != NULL)
        SavFileRelease(&shared);
    if (kept.view != NULL)
        SavFileRelease(&kept);
}

static bool IsReady(const SharedRun *run, size_t index)
{
    return run->ready[SlotOf(run, index)].load() == index + 1;
}

/*
 * Far ahead of delivery: sleeps until delivery has come within kResumeAhead of the
 * earliest file a job sleeps on, then goes on with the others. The jobs sleep on files
 * next to one another; had each waited for its own, each delivery past one of them
 * would have woken them all and sent all but one back to sleep.
 */
static void WaitForDelivery(SharedRun *run, size_t index)
{
    const size_t resume_at = index + 1 - kResumeAhead;
    std::unique_lock<std::mutex> hold(run->lock);
    for (;;) {
        if (run->resume_at.load() > resume_at)
            run->resume_at.store(resume_at);
        if (run->stopped.load() || index < run->delivered.load() + kMostAhead)
            return;
        run->caught_up.wait(hold);
    }
}

/* Wakes every job far ahead; those still too far say so again. */
static void WakeJobs(SharedRun *run)
{
    {
        std::lock_guard<std::mutex> hold(run->lock);
        run->resume_at.store(kNobody);
    }
    run->caught_up.notify_all();
}

static void WakeDelivery(SharedRun *run)
{
    {
        std::lock_guard<std::mutex> hold(run->lock);
    }
    run->file_ready.notify_all();
}

static void Work(SharedRun *run)
{
    UseOwnFileTable();
    std::vector<unsigned char> room;
    for (;;) {
        size_t index = run->next_file.fetch_add(1);
        if (index >= run->files->size() || run->stopped.load() || run->progress->Stopping())
            return;
        if (index >= run->delivered.load() + kMostAhead)
            WaitForDelivery(run, index);
        if (run->stopped.load())
            return;
        Analyse(run, index, &room, NULL);
        run->ready[SlotOf(run, index)].store(index + 1);
        if (run->awaited.load() == index)
            WakeDelivery(run);
    }
}

/* The progress of a run that nothing shows. */
class QuietProgress : public AnalysisProgress {
public:
    void BeforeOutput() override {}
    void Done(size_t, const RunBytes &) override {}
    void Update(const RunBytes &) override {}
    void Clear() override {}
};

/* Delivers every file in order, analysing each itself where no job works beside it. */
static void Deliver(SharedRun *run, size_t working, AnalysisProgress *progress, DeliverOutcome deliver, void *context)
{
    const std::vector<std::string> &files = *run->files;
    std::vector<unsigned char> room;
    for (size_t index = 0; index < files.size() && !progress->Stopping(); index++) {
        if (working == 0) {
            Analyse(run, index, &room, progress);
        } else if (!IsReady(run, index)) {
            std::unique_lock<std::mutex> hold(run->lock);
            run->awaited.store(index);
            while (!IsReady(run, index)) {
                /* Wake up now and then to keep the progress line moving. */
                run->file_ready.wait_for(hold, std::chrono::milliseconds(AnalysisProgress::kUpdateMilliseconds));
                hold.unlock();
                progress->Update(BytesOf(run));
                hold.lock();
            }
            run->awaited.store(kNobody);
        }
        progress->BeforeOutput();
        bool more = deliver(&run->outcomes[SlotOf(run, index)], context);
        /* Before the slot is given to a file after it, whose job starts its count anew; the
           further readings stay counted whole, as their sizes are in the total. */
        const SlotBytes &bytes = run->bytes[SlotOf(run, index)];
        run->ahead.fetch_add(bytes.further.load() - bytes.told.load());
        run->delivered.store(index + 1);
        if (!more)
            run->stopped.store(true);
        if (!more || index + 1 >= run->resume_at.load())
            WakeJobs(run);
        progress->Done(index, BytesOf(run));
        if (!more)
            break;
    }
    run->stopped.store(true);
    WakeJobs(run);
}

void AnalyseFiles(const std::vector<std::string> &files, const AnalysisSettings &settings, DeliverOutcome deliver,
                  void *context)
{
    SharedRun run;
    run.files = &files;
    run.settings = &settings;
    size_t slots = AnalysisSlotCount(files.size());
    if (slots == 0)
        return;
    run.outcomes.resize(slots);
    run.ready.reset(new std::atomic<size_t>[slots]);
    for (size_t i = 0; i < slots; i++)
        run.ready[i].store(0);
    run.bytes.reset(new SlotBytes[slots]);
    std::unique_ptr<AnalysisProgress> progress;
    if (settings.progress)
        progress = settings.progress(files, settings.readings);
    run.counting = progress != nullptr && progress->Shown();
    if (!progress)
        progress.reset(new QuietProgress());
    run.progress = progress.get();

    size_t jobs = (size_t)(settings.jobs > 0 ? settings.jobs : DefaultJobCount());
    if (jobs > files.size())
        jobs = files.size();
    size_t cores = (size_t)DefaultJobCount();
    for (FileOutcome &outcome : run.outcomes)
        outcome.threads = jobs >= cores ? 1 : (int)(cores / jobs);
    /* One job runs on this thread alone, as a run without threads would; so do all of
       them where the system can't start a single thread, and fewer jobs where it can
       start some: a job that got no thread of its own is left out, and with none
       beside it this thread analyses every file itself. */
    size_t working = 0;
    RunPartsAtOnce(
        jobs > 1 ? jobs + 1 : 1,
        [&](size_t part, bool own_thread) {
            if (part == 0)
                Deliver(&run, working, progress.get(), deliver, context);
            else if (own_thread)
                Work(&run);
        },
        &working);
    progress->Clear();
}
