/*
 * Runs one recording pass, sending its notes to standard error as they come, and turns the
 * finished record into one output line and an exit status.
 */
#include "commands/manifest_command.h"

#include "output/console_output.h"
#include "commands/exit_status.h"

int RunManifestCommand(const std::vector<std::string> &files, const ManifestRequest &request,
                       const AnalysisSettings &settings, const char *line_end)
{
    ManifestRecording recording;
    recording.note = [](const std::string &lines) { WriteErrorLine(lines); };
    ManifestRecord record = RecordManifest(files, request, settings, recording);
    // With no file recorded there was nothing to save; otherwise the save itself failed.
    if (!record.saved)
        return record.recorded == 0 ? EXIT_SOME_FAILED : EXIT_NOT_ANALYSED;
    WritePathText(RecordedLine(request.path, record, line_end), "");
    bool all = record.refused == 0 && record.failed == 0 && record.cut_short == 0;
    return all ? EXIT_ALL_ANALYSED : EXIT_SOME_FAILED;
}
