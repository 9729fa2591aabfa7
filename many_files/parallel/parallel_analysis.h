#ifndef MORVANIK_MANY_FILES_PARALLEL_PARALLEL_ANALYSIS_H
#define MORVANIK_MANY_FILES_PARALLEL_PARALLEL_ANALYSIS_H

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/data_check.h"
#include "sav/sav_analysis.h"

/*
 * Many files analysed at once, on as many jobs as asked, each outcome in a slot, and
 * delivered strictly in the files' order on the calling thread: whatever is made of the
 * outcomes is the same, byte for byte, at any number of jobs.
 */

/* What the analysis of one file gave. analysis is filled when code is SAV_OK. */
struct FileOutcome {
    const std::string *path;
    size_t index;
    size_t slot;                /* below AnalysisSlotCount: whatever is kept for the file
                                   until its delivery may be kept by its slot */
    int code;
    SavAnalysis analysis;
    DataCheck data;             /* with check_data: whether its data are whole */
    /* While settings.beside or settings.also runs, where a further reading of the file
       tells how far it has come (bytes of the file, from 0), on the thread that runs it;
       each of the two is a reading of its own. NULL where nothing shows the progress (none
       is made, or it isn't Shown). */
    const SavProgress *progress;
    /* While settings.also runs, the file's bytes where the analysis read the file whole
       (a small file), so that the work on them needn't read it again; NULL otherwise. */
    const std::vector<unsigned char> *bytes;
    /* While settings.beside or settings.also runs, the mapping of the file that the
       analysis read (beside a large file's analysis, the one both read at once), so that
       a further reading needn't map the file again; NULL where the analysis mapped none
       (a small file read whole, standard input, a file it couldn't open or map). */
    const SavFile *mapping;
    /* While settings.beside runs on the bytes or the mapping the analysis read, where it may
       tell what its own decoding of the file's cases found (data/data_check.h): the check of
       the data's end, put off until it is done, then needn't walk them again. NULL
       otherwise. */
    DataSeen *seen;
    int threads;                /* the threads a file's own work may start: the cores shared
                                   among the files analysed at once */
    /* With settings.identify: the number of the file the analysis opened on its volume
       (platform/file_identity.h, SavFileNumber), 0 where it opened none or it has none. */
    uint64_t file_number;
};

/* Receives each outcome, in the order of the files, on the thread that called
   AnalyseFiles; returns false to stop the run (the files not yet delivered are left). */
typedef bool (*DeliverOutcome)(const FileOutcome *outcome, void *context);

/* How far a run has come in bytes, as the delivering thread tells what shows it. Each
   file counts its size once for each reading the run plans (settings.readings); a further
   reading that one file needs and others don't (a check's fingerprints of a changed file)
   adds its file's size to the run's total when it begins. */
struct RunBytes {
    /* Read beyond what the files delivered count for: by every reading of the files not yet
       delivered, and the whole of the further readings of those delivered. */
    uint64_t ahead;
    /* The sizes of the further readings begun, which the run's total grows by. */
    uint64_t further;
};

/* Whoever shows how a run goes on, told on the delivering thread; a large file's readings
   move the bytes while it is read. */
class AnalysisProgress {
public:
    /* How often, at least, Update is called while the run waits for a file. */
    static constexpr int kUpdateMilliseconds = 200;

    virtual ~AnalysisProgress() = default;
    /* Whether anything is shown at all: where nothing is, no bytes are counted. */
    virtual bool Shown() const { return true; }
    /* Whether the run is to stop, asked from any thread: the files not yet analysed are
       left, and the reading of those being analysed stops at its next step. */
    virtual bool Stopping() const { return false; }
    /* Before a file's outcome is delivered. */
    virtual void BeforeOutput() = 0;
    /* The file at index is delivered. */
    virtual void Done(size_t index, const RunBytes &bytes) = 0;
    /* Time goes by while the run waits for a file, or the file read on the delivering
       thread is read further. */
    virtual void Update(const RunBytes &bytes) = 0;
    /* The run is over. */
    virtual void Clear() = 0;
};

/* What shows the progress of a run over files, each to be read readings times; it may
   give none. */
typedef std::function<std::unique_ptr<AnalysisProgress>(const std::vector<std::string> &files, int readings)>
    MakeProgress;

struct AnalysisSettings {
    int jobs = 0;             /* files analysed at once; 0: one per core */
    MakeProgress progress;    /* empty: nothing shows the progress */
    /* More work on each file, run by the job that analysed it before it is delivered; it
       may write only what belongs to that file's index. Empty: none. */
    std::function<void(const FileOutcome &outcome)> also;
    /* Work on each file that needs nothing of its analysis (of the outcome only path,
       index, slot, progress, mapping and seen; bytes is NULL then): for a file of
       kBesideBytes or more, run on a thread of its own while the job analyses the file,
       since reading such a file twice one reading after the other took twice as long; for a
       smaller file run by the job after the analysis, before also, with the outcome's bytes
       or mapping. Where seen is given, it tells there what its own decoding of the cases
       found, and only of the very bytes or mapping the outcome gives it: the check of the
       data's end takes that in place of its own walk. Empty: none. */
    std::function<void(const FileOutcome &outcome)> beside;
    /* Look for data cut short: beside each analysis, or, where beside reads what the
       analysis read, once beside has told what its decoding found. */
    bool check_data = false;
    /* The readings of every file the run plans, its analysis's among them: 2 where beside
       or also reads each file again. Any reading beyond them is told as further. */
    int readings = 1;
    /* Each outcome's file_number, asked of the file the analysis has open: free on POSIX,
       where the open's look at the file tells it, one question to the handle on Windows. */
    bool identify = false;
};

/*
 * Analyses every file (a path, or "-" for standard input) with up to settings.jobs at
 * once and hands the outcomes to deliver strictly in order, so that whatever deliver
 * writes is the same, byte for byte, for any number of jobs.
 */
void AnalyseFiles(const std::vector<std::string> &files, const AnalysisSettings &settings, DeliverOutcome deliver,
                  void *context);

/* The slots of a run of file_count files. A file takes the slot of a file delivered
   before it, so what is kept by slot stays bounded however many files there are. */
size_t AnalysisSlotCount(size_t file_count);

/* The number of jobs that 0 stands for. */
int DefaultJobCount();

#endif
