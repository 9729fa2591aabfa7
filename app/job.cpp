/*
 * Runs one piece of work at a time on a worker thread and brings its result back to the window's
 * thread. StartJob makes the Job and starts the thread; RunJob does the work and posts
 * WM_JOB_DONE, on which FinishJob joins the thread, delivers the outcome and deletes the Job.
 * While the work runs the two threads share only the atomic figures and the cancel flag:
 * AdvanceJob stores the figures and returns the flag's answer, and ShowJobProgress reads them on a
 * timer. JobFilesProgress turns a run over many files into figures of the same kind.
 */
#include "job.h"

#include <stdio.h>

#include <atomic>
#include <thread>

#include <commctrl.h>

#include "app_state.h"
#include "commands.h"
#include "platform/file_system.h"
#include "platform/threads_at_once.h"
#include "report_pane.h"
#include "resource.h"
#include "status_bar.h"

/* ": 4294967295 of 4294967295 bytes (100 %)" with room to spare. */
enum { JOB_FIGURES_SIZE = 96 };

/* The commands that start a job, disabled while one runs; the toolbar's Open too. */
static const UINT kJobCommands[] = {ID_FILE_OPEN, ID_FILE_COMPARE, ID_FILE_COMPARE_FOLDERS, ID_FILE_COMPARE_TREES,
                                     ID_FILE_REPORT_FOLDER, ID_FILE_REPORT_TREE, ID_FILE_RECORD,
                                     ID_FILE_RECORD_TREE, ID_FILE_CHECK, ID_TB_OPEN};

// The outcome has no lock: the worker alone writes it, and FinishJob reads it only after the join.
struct Job {
    JobWork work;
    JobOutcome outcome;
    std::wstring status;
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> size{0};
    std::atomic<bool> cancelled{false};
    std::thread thread;
};

/* Only the window's thread sets or clears it; the worker sees only its own job. */
static Job *g_job;

// Called from the reading, perhaps very often, so it only stores figures; the timer does the
// drawing. False asks the reading to stop.
static bool AdvanceJob(uint64_t done, uint64_t size, void *context)
{
    Job *job = (Job *)context;
    job->done.store(done);
    job->size.store(size);
    return !job->cancelled.load();
}

static void RunJob(Job *job)
{
    SavProgress progress = {AdvanceJob, job};
    job->work(&progress, &job->outcome);
    PostMessageW(g_app.main_window, WM_JOB_DONE, 0, 0);
}

static void EnableJobCommands(bool enable)
{
    HMENU menu = GetMenu(g_app.main_window);
    for (UINT command : kJobCommands) {
        if (menu != NULL)
            EnableMenuItem(menu, command, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
        // Sent for each command, whether or not the toolbar has a button for it; ID_TB_OPEN is
        // there for the button's sake.
        SendMessageW(g_controls.toolbar, TB_ENABLEBUTTON, command, MAKELPARAM(enable, 0));
    }
    // Cancel goes the opposite way: it can be chosen only while a job runs.
    if (menu != NULL)
        EnableMenuItem(menu, ID_FILE_CANCEL, MF_BYCOMMAND | (enable ? MF_GRAYED : MF_ENABLED));
}

bool JobRunning(void)
{
    return g_job != NULL;
}

bool CommandWaitsForJob(WPARAM command)
{
    if (!JobRunning())
        return false;
    for (UINT job_command : kJobCommands)
        if (command == job_command)
            return true;
    return false;
}

bool StartJob(const std::wstring &status, JobWork work)
{
    if (JobRunning())
        return false;
    Job *job = new Job;
    job->work = work;
    job->status = status;
    /* At start-up this makes the window appear before the reading starts. */
    ShowWindow(g_app.main_window, SW_SHOWNORMAL);
    UpdateWindow(g_app.main_window);
    SetStatusText(status.c_str());
    if (!StartThread(&job->thread, [job]() { RunJob(job); })) {
        /* No thread to be had: the work runs here, as it always did. */
        RunJob(job);
    }
    // Set after the thread has started, which is early enough: WM_JOB_DONE is posted, not sent, so
    // FinishJob can't run before this function returns to the message loop. The same holds when
    // the work ran here.
    g_job = job;
    EnableJobCommands(false);
    SetTimer(g_app.main_window, JOB_PROGRESS_TIMER, JOB_PROGRESS_MILLISECONDS, NULL);
    return true;
}

void CancelJob(void)
{
    // Only raises the flag. The job stays current, and commands keep waiting, until the worker
    // returns and FinishJob clears it.
    if (g_job != NULL)
        g_job->cancelled.store(true);
}

static void PutOutcomeInPane(const JobOutcome &outcome)
{
    bool adds = !outcome.text.empty() || !outcome.warnings.empty();
    if (adds && outcome.separated && GetWindowTextLengthW(g_controls.report_pane) > 0)
        AppendToPane(L"\r\n");
    if (!outcome.text.empty())
        AppendToPane(outcome.text.c_str());
    if (!outcome.warnings.empty())
        AppendToPane(outcome.warnings.c_str());
    for (int i = 0; i < outcome.failure_count; i++)
        ShowAnalysisFailure(outcome.failures[i], outcome.failure_files[i]);
    /* After a failure too, so that closing asks whether to save. */
    SetReportModified(TRUE);
}

void FinishJob(void)
{
    Job *job = g_job;
    if (job == NULL)
        return;
    // Not joinable when the work ran on the window's thread. Otherwise the join must come before
    // the delete, as destroying a joinable std::thread ends the process.
    if (job->thread.joinable())
        job->thread.join();
    KillTimer(g_app.main_window, JOB_PROGRESS_TIMER);
    std::function<void(void)> next;
    /* The failures' boxes still belong to the job, so commands wait for them. */
    if (!job->cancelled.load()) {
        // Copied out because the job is deleted before the next step runs. By then g_job is NULL,
        // so that step can start a job of its own.
        next = job->outcome.next;
        if (!next)
            PutOutcomeInPane(job->outcome);
    }
    SetStatusText(L"");
    g_job = NULL;
    EnableJobCommands(true);
    delete job;
    if (next)
        next();
}

void ShowJobProgress(void)
{
    if (g_job == NULL)
        return;
    uint64_t size = g_job->size.load();
    uint64_t done = g_job->done.load();
    // No figures have been told yet; the plain status stays, and the division below is spared a
    // zero.
    if (size == 0)
        return;
    WCHAR figures[JOB_FIGURES_SIZE];
    // The percentage is rounded down: 999 of 1000 bytes shows 99 %. _snwprintf writes no
    // terminator when the text fills the buffer, hence the line after it.
    _snwprintf(figures, JOB_FIGURES_SIZE, L": %llu of %llu bytes (%u %%)", (unsigned long long)done,
               (unsigned long long)size, (unsigned)(done * 100 / size));
    figures[JOB_FIGURES_SIZE - 1] = L'\0';
    SetStatusText((g_job->status + figures).c_str());
}

JobFilesProgress::JobFilesProgress(const std::vector<std::string> &files, int readings, const SavProgress *job)
    : job_(job)
{
    sizes_.resize(files.size());
    for (size_t i = 0; i < files.size(); i++) {
        if (!GetFileSize(files[i], &sizes_[i]))
            sizes_[i] = 0;
        // Each planned reading counts in full: a file of 500 bytes read twice adds 1000 to the
        // total. A file whose size can't be had counts as 0.
        sizes_[i] *= (uint64_t)(readings > 0 ? readings : 1);
        total_ += sizes_[i];
    }
    told_total_ = total_;
}

bool JobFilesProgress::Stopping() const
{
    return stopped_.load();
}

void JobFilesProgress::Done(size_t index, const RunBytes &bytes)
{
    // The index is the file's place in the list given to the constructor. The planned size is
    // added, not the bytes really read, so that the files done add up to the total.
    done_ += sizes_[index];
    Update(bytes);
}

/* A file that grew since it was listed keeps the figure within the total. */
void JobFilesProgress::Update(const RunBytes &bytes)
{
    uint64_t total = total_ + bytes.further;
    // With a total of 1000, 900 done and 150 ahead, the figure told is 1000, not 1050.
    uint64_t read = done_ + bytes.ahead < total ? done_ + bytes.ahead : total;
    read_ = read;
    told_total_ = total;
    if (!job_->advance(read, total, job_->context))
        stopped_.store(true);
}

bool JobFilesProgress::StoppedNow()
{
    // Tells the last figures over again, so the question doesn't move the progress shown.
    if (!job_->advance(read_, told_total_, job_->context))
        stopped_.store(true);
    return stopped_.load();
}

bool SetJobCursor(LPARAM hit)
{
    if (g_job == NULL || LOWORD(hit) != HTCLIENT)
        return false;
    SetCursor(LoadCursorW(NULL, (LPCWSTR)IDC_APPSTARTING));
    return true;
}
