#include "commands/report_command.h"

#include <vector>

#include "output/console_output.h"
#include "commands/exit_status.h"
#include "output/failure_message.h"
#include "report/report.h"
#include "parallel/input_analysis.h"

/* The pieces of one report: those that name the file, then the rest. */
struct ReportText {
    int path_pieces;
    int pieces;
    std::string *path_part;
    std::string *rest;
};

static void CollectPiece(const char *text, void *context)
{
    ReportText *report = (ReportText *)context;
    *(report->pieces++ < report->path_pieces ? report->path_part : report->rest) += text;
}

enum { REPORT_PATH_PIECES = 1, NAMED_REPORT_PATH_PIECES = 3 };

/* A report in the output's line ends, made by the job that analysed the file so that
   the delivering thread, which runs one file after another, only writes it. */
struct MadeReport {
    std::string path_part;
    std::string rest;
};

static void MakeReport(const FileOutcome &outcome, MadeReport *report)
{
    const std::string &path = *outcome.path;
    /* The window's report where its path buffer holds the full path; past that, and
       for standard input, the report names the file in full. */
    std::string shown = ShownPath(path);
    /* Made in the slot's strings, in the room the reports before took: handing the
       delivering thread new strings each time had it free them, one file after another. */
    report->path_part.clear();
    report->rest.clear();
    ReportText made = {REPORT_PATH_PIECES, 0, &report->path_part, &report->rest};
    if (!IsStandardInput(path) && path.size() < REPORT_PATH_SIZE && shown.size() < FULL_PATH_SIZE) {
        FormatReport(&outcome.analysis, path.c_str(), CollectPiece, &made);
    } else {
        made.path_pieces = NAMED_REPORT_PATH_PIECES;
        FormatNamedReport(&outcome.analysis, shown.c_str(), CollectPiece, &made);
    }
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
    const std::string &path = *outcome->path;
    if (outcome->code != SAV_OK) {
        WriteFailure(outcome->code, path.c_str());
        run->status = EXIT_SOME_FAILED;
    } else {
        const MadeReport &written = run->reports[outcome->slot];
        WritePathText(written.path_part, written.rest);
        /* A download that stopped: the report stays the window's, the warning goes
           beside it, and the file fails. */
        if (WriteDataWarnings(path.c_str(), outcome->data))
            run->status = EXIT_SOME_FAILED;
    }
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
