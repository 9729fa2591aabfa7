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
    const std::vector<std::string> *fingerprints;   /* with content: where a file needs one */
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
    if (run->content)
        now.values_fingerprint = (*run->fingerprints)[outcome->index];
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
    /* Only a file whose bytes changed needs its values fingerprinted, and the job that
       analysed it takes the fingerprint, so -j runs them in parallel too. */
    std::vector<std::string> fingerprints(entries.size());
    AnalysisSettings with_content = settings;
    if (content) {
        with_content.also = [&fingerprints, &entries](const FileOutcome &outcome) {
            const ManifestEntry &recorded = entries[outcome.index];
            ManifestEntry now = MakeManifestEntry(recorded.path, outcome.code, &outcome.analysis);
            if (NeedsContentFingerprints(recorded, now))
                fingerprints[outcome.index] = ValuesFingerprintText(*outcome.path);
        };
    }
    CheckRun run = {&entries, &fingerprints, content, line_end, {0, 0, 0, 0, 0}};
    AnalyseFiles(paths, with_content, DeliverVerdict, &run);
    WriteBytes(Summary(run, entries.size()));
    size_t ok = run.count[CHECK_OK] + (content ? run.count[CHECK_SAME_CONTENT] : 0);
    return ok == entries.size() ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
}
