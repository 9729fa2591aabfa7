#include "report_command.h"

#include "console_output.h"
#include "exit_status.h"
#include "failure_message.h"
#include "report/report.h"
#include "standard_input.h"

/* The pieces of one report: those that name the file, then the rest. */
struct ReportText {
    int path_pieces;
    int pieces;
    std::string path_part;
    std::string rest;
};

static void CollectPiece(const char *text, void *context)
{
    ReportText *report = (ReportText *)context;
    (report->pieces++ < report->path_pieces ? report->path_part : report->rest) += text;
}

enum { REPORT_PATH_PIECES = 1, NAMED_REPORT_PATH_PIECES = 3 };

static bool DeliverReport(const FileOutcome *outcome, void *context)
{
    int *status = (int *)context;
    const std::string &path = *outcome->path;
    if (outcome->code != SAV_OK) {
        WriteFailure(outcome->code, path.c_str());
        *status = EXIT_SOME_FAILED;
    } else {
        /* The window's report where its path buffer holds the full path; past that, and
           for standard input, the report names the file in full. */
        std::string shown = ShownPath(path);
        ReportText report = {REPORT_PATH_PIECES, 0, "", ""};
        if (!IsStandardInput(path) && path.size() < REPORT_PATH_SIZE && shown.size() < FULL_PATH_SIZE) {
            FormatReport(&outcome->analysis, path.c_str(), CollectPiece, &report);
        } else {
            report.path_pieces = NAMED_REPORT_PATH_PIECES;
            FormatNamedReport(&outcome->analysis, shown.c_str(), CollectPiece, &report);
        }
        WritePathText(WithOutputLineEnds(report.path_part, "\r\n"), WithOutputLineEnds(report.rest, "\r\n"));
        /* A download that stopped: the report stays the window's, the warning goes beside it. */
        if (!outcome->data_warning.empty())
            WriteErrorLine("warning: " + path + ": cut short: " + outcome->data_warning + "\n");
    }
    return !OutputFailed();
}

int RunReportCommand(const std::vector<std::string> &files, const AnalysisSettings &settings)
{
    int status = EXIT_ALL_ANALYSED;
    AnalysisSettings checked = settings;
    checked.check_data = true;
    AnalyseFiles(files, checked, DeliverReport, &status);
    return status;
}
