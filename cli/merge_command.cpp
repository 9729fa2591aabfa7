#include "manifest_command.h"

#include <stdio.h>

#include <map>

#include "console_output.h"
#include "exit_status.h"
#include "manifest_file.h"
#include "manifest_path.h"

/* The folder of a shard's manifest as a prefix of paths in the merged one: "" for the
   same folder, "2024/march/" for one below it; false when it lies elsewhere. */
static bool ShardPrefix(const std::string &shard_folder, const std::string &folder, std::string *prefix)
{
    if (shard_folder == folder) {
        prefix->clear();
        return true;
    }
    /* A file name stands in for what the shard holds, so that the folder itself is judged. */
    std::string relative;
    if (RelativeManifestPath(shard_folder + "x", folder, &relative) != NULL)
        return false;
    *prefix = relative.substr(0, relative.size() - 1);
    return true;
}

int RunMergeCommand(const std::vector<std::string> &manifests, const std::string &output, const char *line_end)
{
    const std::string folder = FolderOf(FullPathOf(output));
    std::vector<ManifestEntry> merged;
    std::map<std::string, size_t> shard_of;   /* merged path -> the manifest that lists it */
    for (size_t shard = 0; shard < manifests.size(); shard++) {
        std::vector<ManifestEntry> entries;
        std::string shard_folder;
        if (!LoadManifest(manifests[shard], &entries, &shard_folder))
            return EXIT_NOT_ANALYSED;
        std::string prefix;
        if (!ShardPrefix(shard_folder, folder, &prefix)) {
            WriteErrorLine(manifests[shard] + ": its folder lies outside the folder of " + output + " (" + folder +
                           ")\n");
            return EXIT_NOT_ANALYSED;
        }
        for (ManifestEntry &entry : entries) {
            entry.path = prefix + entry.path;
            auto seen = shard_of.emplace(entry.path, shard);
            if (!seen.second) {
                WriteErrorLine(entry.path + " is listed in " + manifests[seen.first->second] + " and in " +
                               manifests[shard] + ": the shards overlap\n");
                return EXIT_NOT_ANALYSED;
            }
            merged.push_back(entry);
        }
    }
    if (!SaveManifest(output, merged))
        return EXIT_NOT_ANALYSED;
    char counts[100];
    snprintf(counts, sizeof counts, ": %lu files from %lu manifests", (unsigned long)merged.size(),
             (unsigned long)manifests.size());
    WritePathText(output + counts + line_end, "");
    return EXIT_ALL_ANALYSED;
}
