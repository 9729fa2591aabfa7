/*
 * Analyses the data files of a folder on the job's worker and joins their reports into one text. A
 * hook in the settings builds the report of each analysed file, and the AddReport callback then
 * adds it to the text; the two share a FolderReport that lives on ReportFiles' stack for the
 * length of the run. The finished text and notes leave through the JobOutcome, so nothing here
 * touches the pane.
 */
#include <string>
#include <vector>

#include <windows.h>

#include "app_state.h"
#include "commands.h"
#include "job.h"
#include "parallel/file_report.h"
#include "parallel/parallel_analysis.h"
#include "platform/wide_path.h"
#include "text_conversion.h"
#include "walk/folder_walk.h"

static const WCHAR kFolderTitle[] = L"Report on the SPSS data files of a folder";
static const WCHAR kTreeTitle[] = L"Report on the SPSS data files of a folder and its subfolders";
static const WCHAR kReadingFolder[] = L"Reading folder ";

/* The reports in the files' order, and the lines the console tool writes to standard
   error, each in the pane's line ends. */
struct FolderReport {
    const JobFilesProgress *progress;   /* made by the run */
    std::vector<std::string> reports;   /* by the file's slot */
    std::string text;
    std::string notes;
};

static bool AddReport(const FileOutcome *outcome, void *context)
{
    FolderReport *report = (FolderReport *)context;
    // For a failed file the hook in ReportFiles writes nothing to the slot, so what stands there
    // isn't this file's report; only its notes are added.
    if (outcome->code == SAV_OK)
        report->text += report->reports[outcome->slot];
    AppendPaneLines(&report->notes, FileReportNotes(*outcome));
    return report->progress == NULL || !report->progress->Stopping();
}

/* On the worker: the folder's files listed, analysed and reported as the console tool
   reports a folder given to it. */
static void ReportFiles(const std::string &folder, bool recursive, const SavProgress *progress, JobOutcome *outcome)
{
    outcome->separated = true;
    std::vector<std::string> files;
    std::string error;
    if (!ListFolderPaths(folder, recursive, &files, &error))
        error += "\n";
    else if (files.empty())
        error = EmptyFolderMessage(folder, recursive);
    // With no file to analyse the job ends here, the reason given as a warning and the text left
    // empty.
    if (files.empty()) {
        std::string lines;
        AppendPaneLines(&lines, error);
        outcome->warnings = WidenText(lines.c_str(), CP_UTF8);
        return;
    }
    FolderReport report = {NULL, std::vector<std::string>(AnalysisSlotCount(files.size())), {}, {}};
    AnalysisSettings settings;
    settings.check_data = true;
    settings.progress = [&report, progress](const std::vector<std::string> &listed, int readings) {
        JobFilesProgress *shown = new JobFilesProgress(listed, readings, progress);
        // Borrowed: the returned unique_ptr owns the object, so this pointer is good only while
        // the run keeps it.
        report.progress = shown;
        return std::unique_ptr<AnalysisProgress>(shown);
    };
    settings.also = [&report](const FileOutcome &analysed) {
        if (analysed.code != SAV_OK)
            return;
        std::string path_part, rest;
        MakeFileReport(analysed, &path_part, &rest);
        // Assigned rather than appended, so whatever the slot held before is replaced.
        report.reports[analysed.slot] = path_part + rest;
    };
    AnalyseFiles(files, settings, AddReport, &report);
    outcome->text = WidenText(report.text.c_str(), CP_UTF8);
    outcome->warnings = WidenText(report.notes.c_str(), CP_UTF8);
}

void ReportOnFolder(const WCHAR *folder, bool recursive)
{
    std::string path;
    NarrowPath(folder, &path);
    // The path is captured by value, because the worker may still need it after this function has
    // returned and the caller's buffer has changed.
    StartJob(std::wstring(kReadingFolder) + folder, [path, recursive](const SavProgress *progress, JobOutcome *outcome) {
        ReportFiles(path, recursive, progress, outcome);
    });
}

void AskAndReportOnFolder(bool recursive)
{
    if (AskForFolder(recursive ? kTreeTitle : kFolderTitle))
        ReportOnFolder(PathBuffer, recursive);
}
