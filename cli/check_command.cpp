#include "manifest_command.h"

#include <stdio.h>

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "check_verdict.h"
#include "console_output.h"
#include "content_fingerprint.h"
#include "exit_status.h"
#include "manifest_file.h"
#include "manifest_file_io.h"
#include "manifest_path.h"

struct CheckRun {
    const std::vector<ManifestEntry> *entries;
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
    const ManifestEntry &recorded = (*run->entries)[outcome->index];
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

/* Entries whose paths are worth a thread of their own. */
static const size_t kPathsPerThread = 4096;

static void MakePaths(const std::string *folder, const std::vector<ManifestEntry> *entries, size_t from, size_t to,
                      std::vector<std::string> *paths)
{
    for (size_t i = from; i < to; i++)
        (*paths)[i] = PathInFolder(*folder, (*entries)[i].path);
}

/* The files' paths, a share of the entries on each of up to jobs threads: one after
   another, the paths of a large manifest held up the first file. */
static std::vector<std::string> FilePaths(const std::string &folder, const std::vector<ManifestEntry> &entries,
                                          int jobs)
{
    std::vector<std::string> paths(entries.size());
    size_t threads = entries.size() / kPathsPerThread;
    size_t most = (size_t)(jobs > 0 ? jobs : DefaultJobCount());
    threads = threads < 1 ? 1 : threads > most ? most : threads;
    size_t share = (entries.size() + threads - 1) / threads;
    std::vector<std::thread> makers;
    size_t from = share;
    for (; from < entries.size(); from += share) {
        size_t to = from + share < entries.size() ? from + share : entries.size();
        try {
            makers.emplace_back(MakePaths, &folder, &entries, from, to, &paths);
        } catch (const std::system_error &) {
            break;
        }
    }
    MakePaths(&folder, &entries, 0, share < entries.size() ? share : entries.size(), &paths);
    MakePaths(&folder, &entries, from, entries.size(), &paths);
    for (std::thread &maker : makers)
        maker.join();
    return paths;
}

int RunCheckCommand(const std::string &manifest_path, bool content, const AnalysisSettings &settings,
                    const char *line_end)
{
    std::vector<ManifestEntry> entries;
    std::string folder;
    if (!LoadManifest(manifest_path, &entries, &folder))
        return EXIT_NOT_ANALYSED;
    std::vector<std::string> paths = FilePaths(folder, entries, settings.jobs);
    std::vector<CheckVerdict> verdicts(entries.size());
    AnalysisSettings judged = settings;
    judged.also = [&verdicts, &entries, content](const FileOutcome &outcome) {
        verdicts[outcome.index] = JudgeOutcome(entries[outcome.index], outcome, content);
    };
    CheckRun run = {&entries, &verdicts, content, line_end, {0, 0, 0, 0, 0}};
    AnalyseFiles(paths, judged, DeliverVerdict, &run);
    WriteBytes(Summary(run, entries.size()));
    size_t ok = run.count[CHECK_OK] + (content ? run.count[CHECK_SAME_CONTENT] : 0);
    return ok == entries.size() ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
}
