#include "manifest/merge.h"

#include <map>

#include "manifest/load_and_save.h"
#include "manifest/relative_paths.h"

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

bool MergeManifests(const std::vector<std::string> &manifests, const std::string &output,
                    std::vector<ManifestEntry> *merged, std::string *error)
{
    const std::string folder = FolderOf(FullPathOf(output));
    std::map<std::string, size_t> shard_of;   /* merged path -> the manifest that lists it */
    for (size_t shard = 0; shard < manifests.size(); shard++) {
        std::vector<ManifestEntry> entries;
        std::string shard_folder;
        if (!LoadManifest(manifests[shard], &entries, &shard_folder, error))
            return false;
        std::string prefix;
        if (!ShardPrefix(shard_folder, folder, &prefix)) {
            *error = manifests[shard] + ": its folder lies outside the folder of " + output + " (" + folder + ")";
            return false;
        }
        for (ManifestEntry &entry : entries) {
            entry.path = prefix + entry.path;
            /* a root goes with its files: the shard's own folder is the prefix itself */
            if (!entry.root.empty())
                entry.root = entry.root == "." ? (prefix.empty() ? "." : prefix.substr(0, prefix.size() - 1))
                                               : prefix + entry.root;
            auto seen = shard_of.emplace(entry.path, shard);
            if (!seen.second) {
                *error = entry.path + " is listed in " + manifests[seen.first->second] + " and in " +
                         manifests[shard] + ": the shards overlap";
                return false;
            }
            merged->push_back(entry);
        }
    }
    return true;
}
