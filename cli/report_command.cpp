#include "report_command.h"

#include <string.h>

#include "console_output.h"
#include "exit_status.h"
#include "failure_message.h"
#include "report/report.h"
#include "standard_input.h"

static void WritePiece(const char *text, void *)
{
    WriteCrLfText(text, strlen(text));
}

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
        if (!IsStandardInput(path) && path.size() < REPORT_PATH_SIZE && shown.size() < FULL_PATH_SIZE)
            FormatReport(&outcome->analysis, path.c_str(), WritePiece, NULL);
        else
            FormatNamedReport(&outcome->analysis, shown.c_str(), WritePiece, NULL);
    }
    return !OutputFailed();
}

int RunReportCommand(const std::vector<std::string> &files, const AnalysisSettings &settings)
{
    int status = EXIT_ALL_ANALYSED;
    AnalyseFiles(files, settings, DeliverReport, &status);
    return status;
}
