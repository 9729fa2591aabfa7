#include "check/audit.h"

#include <set>
#include <unordered_set>
#include <utility>

#include "manifest/relative_paths.h"
#include "platform/file_system.h"
#include "walk/folder_walk.h"

/* A root as the manifest gives it: "." or a relative path, and whether -r was given. */
typedef std::pair<std::string, bool> Root;

static std::string FolderOfPath(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

static std::set<Root> RootsOf(const std::vector<const ManifestEntry *> &entries)
{
    std::set<Root> roots;
    for (const ManifestEntry *entry : entries) {
        if (entry->root.empty())
            roots.insert(Root(FolderOfPath(entry->path), false));
        else if (entry->root != entry->path)   /* a file given is its own root */
            roots.insert(Root(entry->root, entry->recursive != 0));
    }
    return roots;
}

std::vector<std::string> FilesNotListed(const std::vector<const ManifestEntry *> &entries, const std::string &folder,
                                        int jobs)
{
    std::unordered_set<std::string> listed;
    for (const ManifestEntry *entry : entries)
        listed.insert(entry->path);
    std::set<std::string> unlisted;
    for (const Root &root : RootsOf(entries)) {
        std::string path = root.first == "." ? folder : PathInFolder(folder, root.first);
        if (!IsFolder(path))
            continue;
        std::vector<FolderFile> found;
        std::string error;
        if (!ListFolderFiles(path, root.second, &found, &error, jobs))
            continue;
        for (const FolderFile &file : found) {
            std::string relative = root.first == "." ? file.relative : root.first + "/" + file.relative;
            if (listed.find(relative) == listed.end())
                unlisted.insert(relative);
        }
    }
    return std::vector<std::string>(unlisted.begin(), unlisted.end());
}
