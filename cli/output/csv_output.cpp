/*
 * Writes one CSV row per analysed file to standard output. RunCsvCommand writes the header, then
 * AnalyseFiles calls DeliverRow with each outcome and the address of the status that the command
 * returns.
 */
#include "output/csv_output.h"

#include "output/analysis_fields.h"
#include "output/console_output.h"
#include "csv_record.h"
#include "commands/exit_status.h"
#include "output/failure_message.h"

/* One row; every cell made inert, numbers too: "-1" would be a formula. */
static std::string Row(const std::vector<std::string> &cells)
{
    std::string row;
    for (size_t i = 0; i < cells.size(); i++) {
        if (i > 0)
            row += ',';
        AppendCsvCell(&row, InertCell(cells[i]));
    }
    return row + OutputLineEnd();
}

// The status in context only changes to EXIT_SOME_FAILED, so a later good file can't hide an
// earlier failure. A failed file still gets its row.
static bool DeliverRow(const FileOutcome *outcome, void *context)
{
    int *status = (int *)context;
    if (outcome->code != SAV_OK) {
        WriteFailure(outcome->code, outcome->path->c_str());
        *status = EXIT_SOME_FAILED;
    } else if (WriteDataWarnings(outcome->path->c_str(), outcome->data)) {
        *status = EXIT_SOME_FAILED;
    }
    WriteBytes(Row(AnalysisFields(*outcome->path, outcome->code, &outcome->analysis, outcome->data)));
    return !OutputFailed();
}

int RunCsvCommand(const std::vector<std::string> &files, const AnalysisSettings &settings)
{
    WriteBytes(std::string(kUtf8ByteOrderMark) + Row(AnalysisFieldNames()));
    int status = EXIT_ALL_ANALYSED;
    AnalysisSettings checked = settings;
    // DeliverRow reads outcome->data, so the check is on whatever the caller's settings say.
    checked.check_data = true;
    AnalyseFiles(files, checked, DeliverRow, &status);
    return status;
}
