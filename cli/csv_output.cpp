/*
 * Prints the analysis of a list of files as CSV, a heading row first and then a row per outcome.
 * AnalyseFiles hands the outcomes to DeliverRow, which shares the exit status with RunCsvCommand
 * through the context pointer.
 */
#include "csv_output.h"

#include "analysis_fields.h"
#include "console_output.h"
#include "csv.h"
#include "exit_status.h"
#include "failure_message.h"

static bool DeliverRow(const FileOutcome *outcome, void *context)
{
    int *status = (int *)context;
    if (outcome->code != SAV_OK) {
        WriteFailure(outcome->code, outcome->path->c_str());
        *status = EXIT_SOME_FAILED;
    }
    // A file that failed gets its row too, after its error message.
    std::string row;
    AppendCsvRow(AnalysisFields(*outcome->path, outcome->code, &outcome->analysis), OutputLineEnd(), &row);
    WriteBytes(row);
    return !OutputFailed();
}

int RunCsvCommand(const std::vector<std::string> &files, const AnalysisSettings &settings)
{
    std::string head = kCsvByteOrderMark;
    AppendCsvRow(AnalysisFieldNames(), OutputLineEnd(), &head);
    WriteBytes(head);
    int status = EXIT_ALL_ANALYSED;
    AnalyseFiles(files, settings, DeliverRow, &status);
    return status;
}
