#include "commands/manifest_command.h"

#include <utility>
#include <vector>

#include "check/audit.h"
#include "check/verdict.h"
#include "output/console_output.h"
#include "commands/exit_status.h"
#include "manifest/load_and_save.h"
#include "parallel/parallel_analysis.h"

struct CheckRun {
    const std::vector<const ManifestEntry *> *entries;   /* by the file's index */
    std::vector<CheckVerdict> *verdicts;   /* by the file's index; emptied once written */
    bool content;
    const char *line_end;
    unsigned long count[CHECK_KIND_COUNT];
    unsigned long not_listed;   /* files under its roots that the manifest doesn't list */
};

static bool DeliverVerdict(const FileOutcome *outcome, void *context)
{
    CheckRun *run = (CheckRun *)context;
    const ManifestEntry &recorded = *(*run->entries)[outcome->index];
    CheckVerdict verdict = std::move((*run->verdicts)[outcome->index]);
    run->count[verdict.kind]++;
    WritePathText(recorded.path + ": ", verdict.text + run->line_end);
    return !OutputFailed();
}

int RunCheckCommand(const std::string &manifest_path, bool content, const AnalysisSettings &settings,
                    const char *line_end)
{
    ManifestParts parts;
    std::string folder;
    std::string error;
    if (!LoadManifest(manifest_path, &parts, &folder, &error)) {
        WriteErrorLine(error + "\n");
        return EXIT_NOT_ANALYSED;
    }
    std::vector<const ManifestEntry *> entries;
    std::vector<std::string> paths;
    ListManifestFiles(&parts, &entries, &paths);
    std::vector<CheckVerdict> verdicts(entries.size());
    AnalysisSettings judged = settings;
    judged.check_data = true;
    judged.also = [&verdicts, &entries, content](const FileOutcome &outcome) {
        verdicts[outcome.index] = CheckAnalysedFile(*entries[outcome.index], outcome, content);
    };
    CheckRun run = {&entries, &verdicts, content, line_end, {0, 0, 0, 0, 0}, 0};
    AnalyseFiles(paths, judged, DeliverVerdict, &run);
    /* As an audit, not only a verification: the files the manifest was made of and
       doesn't list are as much a change as those it lists. */
    for (const std::string &path : FilesNotListed(entries, folder, settings.jobs)) {
        WritePathText(path + ": ", std::string(NotListedVerdict()) + line_end);
        run.not_listed++;
    }
    WriteBytes(CheckSummary(run.count, entries.size(), content, run.not_listed, line_end));
    return CheckAllKept(run.count, entries.size(), content, run.not_listed) ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
}
