#include "check/audit.h"

#include <set>
#include <unordered_set>
#include <utility>

#include "manifest/relative_paths.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/threads_at_once.h"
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

/* The identities of the files the manifest lists, those that can be had, looked up on up
   to jobs threads at once: each is a call into the file system, a slow one on a share. */
static std::unordered_set<FileIdentity, FileIdentityHash> ListedIdentities(
    const std::vector<const ManifestEntry *> &entries, const std::string &folder, int jobs)
{
    std::vector<FileIdentity> identities(entries.size());
    std::vector<char> known(entries.size(), 0);
    size_t parts = jobs > 0 ? (size_t)jobs : ProcessorCount();
    if (parts > entries.size())
        parts = entries.size();
    RunPartsAtOnce(parts, [&](size_t k, bool) {
        for (size_t i = entries.size() * k / parts; i < entries.size() * (k + 1) / parts; i++)
            known[i] = GetFileIdentity(PathInFolder(folder, entries[i]->path).c_str(), &identities[i]);
    });
    std::unordered_set<FileIdentity, FileIdentityHash> listed;
    for (size_t i = 0; i < entries.size(); i++)
        if (known[i])
            listed.insert(identities[i]);
    return listed;
}

/* A file that the manifest lists by another of its paths (a link, another hard link, on
   Windows other capitals) is listed all the same: a recording gives one file one row.
   Looked at only for files not listed by their paths, which are few. */
static void LeaveOutListedFiles(const std::vector<const ManifestEntry *> &entries, const std::string &folder,
                                int jobs, std::set<std::string> *unlisted)
{
    if (unlisted->empty())
        return;
    std::unordered_set<FileIdentity, FileIdentityHash> listed = ListedIdentities(entries, folder, jobs);
    for (auto file = unlisted->begin(); file != unlisted->end();) {
        FileIdentity identity;
        if (GetFileIdentity(PathInFolder(folder, *file).c_str(), &identity) && listed.count(identity) > 0)
            file = unlisted->erase(file);
        else
            ++file;
    }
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
    LeaveOutListedFiles(entries, folder, jobs, &unlisted);
    return std::vector<std::string>(unlisted.begin(), unlisted.end());
}
