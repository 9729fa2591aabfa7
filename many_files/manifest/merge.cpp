#include "manifest/merge.h"

#include <map>
#include <sstream>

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

/* The folders of a root, outermost first: none for ".". A file given stands for its folder,
   as does an empty root (a manifest that records none lists its own folder). */
static std::vector<std::string> RootFolders(const ManifestEntry &entry, bool *is_folder)
{
    std::string folder = entry.root;
    *is_folder = !entry.root.empty() && entry.root != entry.path;
    if (!*is_folder) {
        size_t slash = entry.path.rfind('/');
        folder = slash == std::string::npos ? "." : entry.path.substr(0, slash);
    }
    std::vector<std::string> folders;
    std::istringstream parts(folder);
    for (std::string part; std::getline(parts, part, '/');)
        if (part != ".")
            folders.push_back(part);
    return folders;
}

/* The merged manifest claims the whole tree, as one run over it would: every row gets the
   nearest folder holding all the inputs' roots, recursive unless a folder root was not.
   A file root says nothing of recursion. */
static void GiveOneRoot(std::vector<ManifestEntry> *merged)
{
    std::vector<std::string> common;
    bool recursive = true;
    for (size_t i = 0; i < merged->size(); i++) {
        bool is_folder;
        std::vector<std::string> folders = RootFolders((*merged)[i], &is_folder);
        if (is_folder && (*merged)[i].recursive == 0)
            recursive = false;
        if (i == 0)
            common = folders;
        size_t same = 0;
        while (same < common.size() && same < folders.size() && common[same] == folders[same])
            same++;
        common.resize(same);
    }
    std::string root;
    for (const std::string &folder : common)
        root += (root.empty() ? "" : "/") + folder;
    for (ManifestEntry &entry : *merged) {
        entry.root = root.empty() ? "." : root;
        entry.recursive = recursive ? 1 : 0;
    }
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
    GiveOneRoot(merged);
    return true;
}
