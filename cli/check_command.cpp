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

/* The files of one part of the manifest: each entry in its place in the run, and the
   path of its file. */
struct ListedPart {
    const std::string *folder;
    const std::vector<ManifestEntry> *part;
    size_t first;
    std::vector<const ManifestEntry *> *entries;
    std::vector<std::string> *paths;
};

static void ListPart(ListedPart listed)
{
    for (size_t i = 0; i < listed.part->size(); i++) {
        (*listed.entries)[listed.first + i] = &(*listed.part)[i];
        (*listed.paths)[listed.first + i] = PathInFolder(*listed.folder, (*listed.part)[i].path);
    }
}

/* The entries in the order of the manifest and the paths of their files, each part's on
   the thread of its own that it was read on before: one after another, the paths of a
   large manifest held up the first file. */
static void ListFiles(const std::string &folder, const ManifestParts &parts, std::vector<const ManifestEntry *> *entries,
                      std::vector<std::string> *paths)
{
    size_t total = 0;
    std::vector<ListedPart> listed;
    for (const std::vector<ManifestEntry> &part : parts) {
        listed.push_back(ListedPart{&folder, &part, total, entries, paths});
        total += part.size();
    }
    entries->resize(total);
    paths->resize(total);
    std::vector<std::thread> listers;
    size_t threaded = 1;
    for (; threaded < listed.size(); threaded++) {
        try {
            listers.emplace_back(ListPart, listed[threaded]);
        } catch (const std::system_error &) {
            break;
        }
    }
    for (size_t k = 0; k < listed.size(); k++)
        if (k == 0 || k >= threaded)
            ListPart(listed[k]);
    for (std::thread &lister : listers)
        lister.join();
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
    ListFiles(folder, parts, &entries, &paths);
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
