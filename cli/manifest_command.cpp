#include "manifest_command.h"

#include <stdio.h>

#include "console_output.h"
#include "content_fingerprint.h"
#include "exit_status.h"
#include "failure_message.h"
#include "manifest_entry.h"
#include "manifest_file.h"
#include "manifest_path.h"
#include "standard_input.h"

struct ManifestRun {
    const std::vector<std::string> *relative;   /* of each file analysed, by its index */
    const std::vector<ContentFingerprints> *fingerprints;   /* by the same index */
    std::vector<ManifestEntry> entries;
    size_t failed;
};

static bool DeliverEntry(const FileOutcome *outcome, void *context)
{
    ManifestRun *run = (ManifestRun *)context;
    if (outcome->code != SAV_OK) {
        WriteFailure(outcome->code, outcome->path->c_str());
        run->failed++;
    }
    run->entries.push_back(MakeManifestEntry((*run->relative)[outcome->index], outcome->code, &outcome->analysis));
    const ContentFingerprints &fingerprints = (*run->fingerprints)[outcome->index];
    run->entries.back().dictionary_fingerprint = fingerprints.dictionary;
    run->entries.back().values_fingerprint = fingerprints.values;
    return true;
}

int RunManifestCommand(const std::vector<std::string> &files, const std::string &manifest_path, bool content,
                       const AnalysisSettings &settings, const char *line_end)
{
    const std::string folder = FolderOf(FullPathOf(manifest_path));
    std::vector<std::string> accepted, relative;
    int status = EXIT_ALL_ANALYSED;
    for (const std::string &file : files) {
        std::string path_in_manifest;
        /* Standard input has no name that a later check could find again. */
        const char *refusal = IsStandardInput(file) ? "standard input has no path in the manifest's folder"
                                                    : RelativeManifestPath(FullPathOf(file), folder, &path_in_manifest);
        if (refusal != NULL) {
            WriteErrorLine(file + ": " + refusal + " (" + folder + ")\n");
            status = EXIT_SOME_FAILED;
            continue;
        }
        accepted.push_back(file);
        relative.push_back(path_in_manifest);
    }
    /* The fingerprints are taken by the job that analysed the file, so -j runs them in
       parallel too. Even the definitions' alone opens and reads each file a second time,
       which for an archive of small files nearly doubles the work: only --content takes
       them. */
    std::vector<ContentFingerprints> fingerprints(accepted.size());
    AnalysisSettings with_content = settings;
    if (content) {
        with_content.also = [&fingerprints](const FileOutcome &outcome) {
            if (outcome.code == SAV_OK)
                fingerprints[outcome.index] = TakeFingerprints(*outcome.path);
        };
    }
    ManifestRun run = {&relative, &fingerprints, {}, 0};
    AnalyseFiles(accepted, with_content, DeliverEntry, &run);
    if (run.failed > 0)
        status = EXIT_SOME_FAILED;
    if (!SaveManifest(manifest_path, run.entries))
        return EXIT_NOT_ANALYSED;
    char counts[100];
    snprintf(counts, sizeof counts, ": %lu %s recorded, %lu of them failed", (unsigned long)run.entries.size(),
             run.entries.size() == 1 ? "file" : "files", (unsigned long)run.failed);
    WritePathText(manifest_path + counts + line_end, "");
    return status;
}
