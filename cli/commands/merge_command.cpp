/*
 * Joins several manifests into one saved file and prints a line with the counts of files and
 * manifests.
 */
#include "commands/manifest_command.h"

#include <stdio.h>

#include "output/console_output.h"
#include "commands/exit_status.h"
#include "manifest/load_and_save.h"
#include "manifest/merge.h"

int RunMergeCommand(const std::vector<std::string> &manifests, const std::string &output, const char *line_end)
{
    std::vector<ManifestEntry> merged;
    std::string error;
    // The || keeps SaveManifest from running after a failed merge, so output is not written from a
    // partial list; both steps report through the same error.
    if (!MergeManifests(manifests, output, &merged, &error) || !SaveManifest(output, merged, &error)) {
        WriteErrorLine(error + "\n");
        return EXIT_NOT_ANALYSED;
    }
    char counts[100];
    snprintf(counts, sizeof counts, ": %lu %s from %lu %s", (unsigned long)merged.size(),
             merged.size() == 1 ? "file" : "files", (unsigned long)manifests.size(),
             manifests.size() == 1 ? "manifest" : "manifests");
    WritePathText(output + counts + line_end, "");
    return EXIT_ALL_ANALYSED;
}
