#include "commands/report_command.h"

#include <vector>

#include "output/console_output.h"
#include "commands/exit_status.h"
#include "parallel/file_report.h"
#include "parallel/input_analysis.h"

/* A report in the output's line ends, made by the job that analysed the file so that
   the delivering thread, which runs one file after another, only writes it. */
struct MadeReport {
    std::string path_part;
    std::string rest;
};

static void MakeReport(const FileOutcome &outcome, MadeReport *report)
{
    /* Made in the slot's strings, in the room the reports before took: handing the
       delivering thread new strings each time had it free them, one file after another. */
    MakeFileReport(outcome, &report->path_part, &report->rest);
    ToOutputLineEnds(&report->path_part, "\r\n");
    ToOutputLineEnds(&report->rest, "\r\n");
}

struct ReportRun {
    int status;
    std::vector<MadeReport> reports;   /* by the file's slot */
};

static bool DeliverReport(const FileOutcome *outcome, void *context)
{
    ReportRun *run = (ReportRun *)context;
    if (outcome->code != SAV_OK) {
        run->status = EXIT_SOME_FAILED;
    } else {
        const MadeReport &written = run->reports[outcome->slot];
        WritePathText(written.path_part, written.rest);
    }
    /* A download that stopped: the report stays the window's, the warning goes beside
       it, and the file fails. */
    if (outcome->code == SAV_OK && outcome->data.cut_short)
        run->status = EXIT_SOME_FAILED;
    std::string notes = FileReportNotes(*outcome);
    if (!notes.empty())
        WriteErrorLine(notes);
    return !OutputFailed();
}

int RunReportCommand(const std::vector<std::string> &files, const AnalysisSettings &settings)
{
    ReportRun run;
    run.status = EXIT_ALL_ANALYSED;
    run.reports.resize(AnalysisSlotCount(files.size()));
    AnalysisSettings checked = settings;
    checked.check_data = true;
    checked.also = [&run](const FileOutcome &outcome) {
        if (outcome.code == SAV_OK)
            MakeReport(outcome, &run.reports[outcome.slot]);
    };
    AnalyseFiles(files, checked, DeliverReport, &run);
    return run.status;
}
