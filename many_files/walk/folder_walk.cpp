#include "walk/folder_walk.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>

#include "platform/file_system.h"
#include "platform/threads_at_once.h"

static const char *const kSavExtensions[] = {".sav", ".zsav"};

static bool EndsWithIgnoringCase(const std::string &name, const char *ending)
{
    size_t length = strlen(ending);
    if (name.size() < length)
        return false;
    for (size_t i = 0; i < length; i++) {
        char c = name[name.size() - length + i];
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (c != ending[i])
            return false;
    }
    return true;
}

bool IsSavName(const std::string &name)
{
    for (const char *extension : kSavExtensions) {
        if (name.size() > strlen(extension) && EndsWithIgnoringCase(name, extension))
            return true;
    }
    return false;
}

static std::string JoinPath(const std::string &folder, const std::string &name)
{
    if (!folder.empty() && (folder.back() == '/' || folder.back() == kPathSeparator))
        return folder + name;
    return folder + kPathSeparator + name;
}

/* A folder met on the walk: what it holds, or why it couldn't be read. */
struct ListedFolder {
    std::string path;
    std::string relative;
    bool read;
    std::string reason;
    std::vector<FolderEntry> entries;
    std::vector<size_t> subfolders;   /* indexes of its entries' folders, in the entries' order */
    /* Its part of the tree's order: its files (.sav and .zsav) and its subfolders,
       sorted as the paths below them sort. */
    std::vector<FolderFile> files;
    std::vector<size_t> order;        /* for each item: FILE_ITEM, or the subfolder's rank */
};

static const size_t FILE_ITEM = (size_t)-1;

/*
 * The order of a folder's items such that its files and everything below its subfolders
 * come out sorted by their relative paths' bytes: a file sorts by its name, a subfolder
 * by its name and the separator, as every path below it begins. No name holds a '/', so
 * none of those keys is the beginning of another's, and where two keys part, all the
 * paths that begin with them part the same way.
 */
static bool SortsBefore(const FolderEntry &a, const FolderEntry &b)
{
    size_t a_length = a.name.size() + (a.is_folder ? 1 : 0);
    size_t b_length = b.name.size() + (b.is_folder ? 1 : 0);
    size_t length = a_length < b_length ? a_length : b_length;
    for (size_t i = 0; i < length; i++) {
        unsigned char a_byte = (unsigned char)(i < a.name.size() ? a.name[i] : '/');
        unsigned char b_byte = (unsigned char)(i < b.name.size() ? b.name[i] : '/');
        if (a_byte != b_byte)
            return a_byte < b_byte;
    }
    return a_length < b_length;
}

static std::string RelativeTo(const std::string &folder_relative, const std::string &name)
{
    return folder_relative.empty() ? name : folder_relative + "/" + name;
}

/* What a walk gathers: with recursive the subfolders' files too; with relatives each
   file's relative path beside its path. */
struct WalkRequest {
    bool recursive;
    bool relatives;
};

/* Reads the folder and puts its items in the tree's order; with recursive, its
   subfolders among them. */
static void ReadListedFolder(ListedFolder *folder, const WalkRequest &request)
{
    folder->read = ReadFolder(folder->path, &folder->entries, &folder->reason);
    if (!folder->read)
        return;
    std::vector<size_t> items;
    std::vector<size_t> subfolder_rank(folder->entries.size(), FILE_ITEM);
    size_t subfolders = 0;
    for (size_t at = 0; at < folder->entries.size(); at++) {
        const FolderEntry &entry = folder->entries[at];
        if (entry.is_folder) {
            subfolder_rank[at] = subfolders++;
            if (request.recursive)
                items.push_back(at);
        } else if (entry.is_file && IsSavName(entry.name)) {
            items.push_back(at);
        }
    }
    const std::vector<FolderEntry> &entries = folder->entries;
    std::sort(items.begin(), items.end(),
              [&entries](size_t a, size_t b) { return SortsBefore(entries[a], entries[b]); });
    for (size_t at : items) {
        const FolderEntry &entry = entries[at];
        folder->order.push_back(subfolder_rank[at]);
        if (!entry.is_folder)
            folder->files.push_back(FolderFile{JoinPath(folder->path, entry.name),
                                               request.relatives ? RelativeTo(folder->relative, entry.name) : ""});
    }
}

/* Reads the folders from first on, with up to jobs at once: in a tree of many folders
   the reading, one folder after another, was what the jobs of -j waited for. */
static void ReadListedFolders(std::vector<ListedFolder> *folders, size_t first, const WalkRequest &request,
                              int jobs)
{
    size_t count = folders->size() - first;
    size_t threads = (size_t)jobs < count ? (size_t)jobs : count;
    std::atomic<size_t> next{first};
    auto read_next = [folders, &request, &next]() {
        for (size_t at = next.fetch_add(1); at < folders->size(); at = next.fetch_add(1))
            ReadListedFolder(&(*folders)[at], request);
    };
    /* With no thread to spare, this one reads the rest. */
    RunPartsAtOnce(threads, [&read_next](size_t, bool) { read_next(); });
}

/* Reads the tree at path a level at a time, each level's folders at once. */
static void ReadTree(const std::string &path, const WalkRequest &request, int jobs, std::vector<ListedFolder> *folders)
{
    folders->push_back(ListedFolder{path, "", false, "", {}, {}, {}, {}});
    size_t level = 0;
    while (level < folders->size()) {
        ReadListedFolders(folders, level, request, jobs);
        size_t next_level = folders->size();
        for (size_t at = level; at < next_level && request.recursive; at++) {
            for (const FolderEntry &entry : (*folders)[at].entries) {
                if (!entry.is_folder)
                    continue;
                const ListedFolder &parent = (*folders)[at];
                ListedFolder child = {JoinPath(parent.path, entry.name), RelativeTo(parent.relative, entry.name),
                                      false, "", {}, {}, {}, {}};
                (*folders)[at].subfolders.push_back(folders->size());
                folders->push_back(std::move(child));
            }
        }
        level = next_level;
    }
}

/* The first folder on the way that couldn't be read, depth first in the order the
   folders were listed in; false when all could. */
static bool FindUnreadFolder(const std::vector<ListedFolder> &folders, size_t at, bool recursive, std::string *error)
{
    const ListedFolder &folder = folders[at];
    if (!folder.read) {
        *error = "Cannot read the folder (" + folder.reason + "): " + folder.path;
        return true;
    }
    for (size_t subfolder = 0; recursive && subfolder < folder.subfolders.size(); subfolder++) {
        if (FindUnreadFolder(folders, folder.subfolders[subfolder], recursive, error))
            return true;
    }
    return false;
}

/* Reads the tree; false with the sentence for the first folder that couldn't be read. */
static bool WalkTree(const std::string &path, const WalkRequest &request, int jobs,
                     std::vector<ListedFolder> *folders, std::string *error)
{
    ReadTree(path, request, jobs > 0 ? jobs : (int)ProcessorCount(), folders);
    return !FindUnreadFolder(*folders, 0, request.recursive, error);
}

static size_t CountFiles(const std::vector<ListedFolder> &folders)
{
    size_t count = 0;
    for (const ListedFolder &folder : folders)
        count += folder.files.size();
    return count;
}

/* Moves the files of the folder at index at and, with recursive, of its subfolders to
   *files in the tree's order, each as take makes it of its FolderFile. */
template <typename Item, typename Take>
static void GatherFiles(std::vector<ListedFolder> *folders, size_t at, Take take, std::vector<Item> *files)
{
    ListedFolder &folder = (*folders)[at];
    size_t file = 0;
    for (size_t item : folder.order) {
        if (item == FILE_ITEM)
            files->push_back(take(&folder.files[file++]));
        else
            GatherFiles(folders, folder.subfolders[item], take, files);
    }
}

bool ListFolderFiles(const std::string &path, bool recursive, std::vector<FolderFile> *files, std::string *error,
                     int jobs)
{
    std::vector<ListedFolder> folders;
    if (!WalkTree(path, WalkRequest{recursive, true}, jobs, &folders, error))
        return false;
    files->reserve(files->size() + CountFiles(folders));
    GatherFiles(&folders, 0, [](FolderFile *file) { return std::move(*file); }, files);
    return true;
}

std::vector<std::string> SubfolderNames(const std::string &path)
{
    std::vector<FolderEntry> entries;
    std::string error;
    std::vector<std::string> names;
    if (!ReadFolder(path, &entries, &error))
        return names;
    for (const FolderEntry &entry : entries)
        if (entry.is_folder)
            names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string SubfoldersLeftOut(const std::vector<std::string> &names, const char *what)
{
    if (names.empty())
        return "";
    std::string line = std::string("subfolders not ") + what + " (give -r): ";
    for (size_t i = 0; i < names.size(); i++)
        line += (i == 0 ? "" : ", ") + names[i];
    return line;
}

bool ListFolderPaths(const std::string &path, bool recursive, std::vector<std::string> *paths, std::string *error,
                     int jobs)
{
    std::vector<ListedFolder> folders;
    if (!WalkTree(path, WalkRequest{recursive, false}, jobs, &folders, error))
        return false;
    paths->reserve(paths->size() + CountFiles(folders));
    GatherFiles(&folders, 0, [](FolderFile *file) { return std::move(file->path); }, paths);
    return true;
}

std::vector<std::string> SplitPathList(const std::string &text)
{
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            stop--;
        if (stop > start)
            paths.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return paths;
}

std::string EmptyFolderMessage(const std::string &path, bool recursive)
{
    std::string lines = std::string(recursive ? "No .sav or .zsav file in the folder or its subfolders: "
                                 : "No .sav or .zsav file in the folder: ") +
                       path + "\n";
    std::string left_out = recursive ? "" : SubfoldersLeftOut(SubfolderNames(path), "read");
    return left_out.empty() ? lines : lines + left_out + "\n";
}
