#include "manifest_command.h"

#include <stdio.h>

#include "check_verdict.h"
#include "console_output.h"
#include "content_fingerprint.h"
#include "exit_status.h"
#include "manifest_file.h"
#include "manifest_file_io.h"
#include "manifest_path.h"

struct CheckRun {
    const std::vector<ManifestEntry> *entries;
    bool content;
    const char *line_end;
    unsigned long count[CHECK_FAILED + 1];
};

static bool DeliverVerdict(const FileOutcome *outcome, void *context)
{
    CheckRun *run = (CheckRun *)context;
    const ManifestEntry &recorded = (*run->entries)[outcome->index];
    const std::string &path = *outcome->path;
    bool missing = outcome->code == SAV_ERROR_OPEN && IsAbsent(path.c_str());
    ManifestEntry now = MakeManifestEntry(recorded.path, outcome->code, &outcome->analysis);
    if (run->content && NeedsContentFingerprints(recorded, now))
        now.values_fingerprint = ValuesFingerprintText(path);
    CheckVerdict verdict = JudgeCheckedFile(recorded, now, missing, run->content);
    run->count[verdict.kind]++;
    WritePathText(recorded.path + ": ", verdict.text + run->line_end);
    return !OutputFailed();
}

static std::string Summary(const CheckRun &run, size_t files)
{
    char text[300];
    char same_content[80] = "";
    if (run.content)
        snprintf(same_content, sizeof same_content, " (%lu of them with the same content)",
                 run.count[CHECK_SAME_CONTENT]);
    snprintf(text, sizeof text, "%lu files: %lu OK, %lu changed%s, %lu missing, %lu failed", (unsigned long)files,
             run.count[CHECK_OK], run.count[CHECK_CHANGED] + run.count[CHECK_SAME_CONTENT], same_content,
             run.count[CHECK_MISSING], run.count[CHECK_FAILED]);
    return std::string(text) + run.line_end;
}

int RunCheckCommand(const std::string &manifest_path, bool content, const AnalysisSettings &settings,
                    const char *line_end)
{
    std::vector<ManifestEntry> entries;
    std::string folder;
    if (!LoadManifest(manifest_path, &entries, &folder))
        return EXIT_NOT_ANALYSED;
    std::vector<std::string> paths;
    for (const ManifestEntry &entry : entries)
        paths.push_back(PathInFolder(folder, entry.path));
    CheckRun run = {&entries, content, line_end, {0, 0, 0, 0, 0}};
    AnalyseFiles(paths, settings, DeliverVerdict, &run);
    WriteBytes(Summary(run, entries.size()));
    size_t ok = run.count[CHECK_OK] + (content ? run.count[CHECK_SAME_CONTENT] : 0);
    return ok == entries.size() ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
}
