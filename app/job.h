#ifndef MORVANIK_JOB_H
#define MORVANIK_JOB_H

#include <stdint.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "parallel/parallel_analysis.h"
#include "sav/sav_analysis.h"

/*
 * The one long job at a time. Reading files may take as long as the files or a share
 * need, so it runs on a worker thread while the window keeps answering; what the job
 * found goes into the pane on the window's thread once it ends, unless it was stopped.
 */

enum {
    /* The worker's word that the job ended. */
    WM_JOB_DONE = WM_APP + 1,
    JOB_PROGRESS_TIMER = 1,
    /* A few updates of the status bar a second, however fast the reading goes. */
    JOB_PROGRESS_MILLISECONDS = 250,
    JOB_FAILURES_SIZE = 2
};

/* What a job found. Failures are shown in order after the text is appended. */
struct JobOutcome {
    std::wstring text;
    /* A blank line before the text when the pane holds text above it. */
    bool separated = false;
    int failures[JOB_FAILURES_SIZE] = {};
    /* Which file of several each failure is about, after its message ("(file A)"), or NULL. */
    const WCHAR *failure_files[JOB_FAILURES_SIZE] = {};
    int failure_count = 0;
    /* Lines the console tool writes to standard error, appended after the text. */
    std::wstring warnings;
    /* A job that only prepares another step hands on to it: run on the window's thread
       once the job ends, in place of putting the outcome in the pane. */
    std::function<void(void)> next;
};

/* Runs on the worker; it passes progress to the analysis, which reports through it how
   far the reading has come and learns through it that the job was stopped. */
typedef std::function<void(const SavProgress *progress, JobOutcome *outcome)> JobWork;

/* A job's run over many files, shown as the reading of one: the bytes of the files done
   and of those being read, of the files' sizes together, told through the job's hook;
   the run stops once the job is stopped. */
class JobFilesProgress : public AnalysisProgress {
public:
    JobFilesProgress(const std::vector<std::string> &files, int readings, const SavProgress *job);
    bool Stopping() const override;
    void BeforeOutput() override {}
    void Done(size_t index, const RunBytes &bytes) override;
    void Update(const RunBytes &bytes) override;
    void Clear() override {}
    /* Asks the job itself, on the delivering thread, before the run leaves something that
       lasts: Stopping learns of a stop only when figures are told. */
    bool StoppedNow();

private:
    const SavProgress *job_;
    std::vector<uint64_t> sizes_;
    uint64_t total_ = 0;   /* of every planned reading */
    uint64_t done_ = 0;
    uint64_t read_ = 0;   /* told last, of told_total_ */
    uint64_t told_total_ = 0;
    std::atomic<bool> stopped_{false};
};

/* Starts work with the status text shown; false when a job runs already. */
bool StartJob(const std::wstring &status, JobWork work);
bool JobRunning(void);

/* A command that would start a second job while one runs is turned away. */
bool CommandWaitsForJob(WPARAM command);

/* Esc and the Cancel command: the job stops at its next step and adds nothing. */
void CancelJob(void);

/* WM_JOB_DONE: the outcome put in the pane, or nothing for a stopped job. */
void FinishJob(void);

/* WM_TIMER: the status bar says how far the reading has come. */
void ShowJobProgress(void);

/* WM_SETCURSOR over the client area: the pointer says that work goes on. */
bool SetJobCursor(LPARAM hit);

#endif
