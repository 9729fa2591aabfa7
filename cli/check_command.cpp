#include "manifest_command.h"

#include <stdio.h>

#include <utility>
#include <vector>

#include "check_verdict.h"
#include "console_output.h"
#include "content_fingerprint.h"
#include "exit_status.h"
#include "manifest_file.h"
#include "platform/file_system.h"

struct CheckRun {
    const std::vector<const ManifestEntry *> *entries;   /* by the file's index */
    std::vector<CheckVerdict> *verdicts;   /* by the file's index; emptied once written */
    bool content;
    const char *line_end;
    unsigned long count[CHECK_FAILED + 1];
};

/* Made by the job that analysed the file, so that the delivering thread, which runs one
   file after another, only counts and writes. Only a file whose bytes changed needs its
   values fingerprinted, so -j takes those fingerprints in parallel too. */
static CheckVerdict JudgeOutcome(const ManifestEntry &recorded, const FileOutcome &outcome, bool content)
{
    const std::string &path = *outcome.path;
    bool missing = outcome.code == SAV_ERROR_OPEN && IsAbsent(path.c_str());
    ManifestEntry now = MakeManifestEntry(recorded.path, outcome.code, &outcome.analysis);
    if (content && NeedsContentFingerprints(recorded, now)) {
        ContentFingerprints fingerprints = TakeFingerprints(path);
        now.dictionary_fingerprint = fingerprints.dictionary;
        now.values_fingerprint = fingerprints.values;
    }
    return JudgeCheckedFile(recorded, now, missing, content);
}

static bool DeliverVerdict(const FileOutcome *outcome, void *context)
{
    CheckRun *run = (CheckRun *)context;
    const ManifestEntry &recorded = *(*run->entries)[outcome->index];
    CheckVerdict verdict = std::move((*run->verdicts)[outcome->index]);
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

/* The entries in the order of the manifest and the paths of their files, which the
   parts' threads made as they read them. */
static void ListFiles(ManifestParts *parts, std::vector<const ManifestEntry *> *entries,
                      std::vector<std::string> *paths)
{
    size_t total = 0;
    for (const ManifestPartRead &part : *parts)
        total += part.entries.size();
    entries->reserve(total);
    paths->reserve(total);
    for (ManifestPartRead &part : *parts) {
        for (const ManifestEntry &entry : part.entries)
            entries->push_back(&entry);
        for (std::string &file : part.files)
            paths->push_back(std::move(file));
    }
}

int RunCheckCommand(const std::string &manifest_path, bool content, const AnalysisSettings &settings,
                    const char *line_end)
{
    ManifestParts parts;
    std::string folder;
    if (!LoadManifest(manifest_path, &parts, &folder))
        return EXIT_NOT_ANALYSED;
    std::vector<const ManifestEntry *> entries;
    std::vector<std::string> paths;
    ListFiles(&parts, &entries, &paths);
    std::vector<CheckVerdict> verdicts(entries.size());
    AnalysisSettings judged = settings;
    judged.also = [&verdicts, &entries, content](const FileOutcome &outcome) {
        verdicts[outcome.index] = JudgeOutcome(*entries[outcome.index], outcome, content);
    };
    CheckRun run = {&entries, &verdicts, content, line_end, {0, 0, 0, 0, 0}};
    AnalyseFiles(paths, judged, DeliverVerdict, &run);
    WriteBytes(Summary(run, entries.size()));
    size_t ok = run.count[CHECK_OK] + (content ? run.count[CHECK_SAME_CONTENT] : 0);
    return ok == entries.size() ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
}
