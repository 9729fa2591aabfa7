#include "manifest/relative_paths.h"

#include <string.h>

#include <vector>

#include "platform/file_system.h"
#include "platform/full_path.h"

/* Longer than any path the systems open: 32767 UTF-16 units, up to three bytes each. */
enum { LONGEST_FULL_PATH = 3 * 32768 };

const char *ManifestPathProblem(const std::string &path)
{
    if (path.empty())
        return "the path is empty";
    if (memchr(path.data(), '\0', path.size()) != NULL)
        return "the path holds a zero byte";
    if (path.find('\\') != std::string::npos)
        return "the path holds a backslash (the manifest separates folders with /)";
    if (path[0] == '/')
        return "the path is absolute (a manifest's paths are relative to its folder)";
    /* "C:x" is relative to the current folder of drive C on Windows: outside the folder too. */
    if (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z'))
        return "the path names a drive (a manifest's paths are relative to its folder)";
    size_t start = 0;
    for (;;) {
        size_t end = path.find('/', start);
        size_t length = (end == std::string::npos ? path.size() : end) - start;
        if (length == 0)
            return "the path has an empty folder name (// or a / at the end)";
        if (length == 1 && path[start] == '.')
            return "the path has a folder named .";
        if (length == 2 && path[start] == '.' && path[start + 1] == '.')
            return "the path goes up with .. (out of the manifest's folder)";
        if (end == std::string::npos)
            return NULL;
        start = end + 1;
    }
}

/* Room for the paths met nearly always, so that a manifest of many files makes each
   full path without clearing the longest room on the heap for each. */
enum { USUAL_FULL_PATH_SIZE = 4096 };

std::string FullPathOf(const std::string &path)
{
    char usual[USUAL_FULL_PATH_SIZE];
    if (GetFullPath(path.c_str(), usual, sizeof usual) > 0)
        return usual;
    std::vector<char> full(LONGEST_FULL_PATH);
    if (GetFullPath(path.c_str(), full.data(), full.size()) == 0)
        return std::string();
    return full.data();
}

std::string FolderOf(const std::string &full_path)
{
    size_t end = full_path.size();
    while (end > 0 && !IsPathSeparator(full_path[end - 1]))
        end--;
    return full_path.substr(0, end);
}

/* Windows names files without regard to case, as far as ASCII goes for a folder prefix. */
bool SameFolderPrefix(const std::string &a, const std::string &b, size_t count)
{
    if (!kNamesIgnoreCase)
        return a.compare(0, count, b, 0, count) == 0;
    for (size_t i = 0; i < count; i++) {
        char x = a[i], y = b[i];
        if (IsPathSeparator(x) && IsPathSeparator(y))
            continue;
        if (x >= 'A' && x <= 'Z')
            x = (char)(x | 0x20);
        if (y >= 'A' && y <= 'Z')
            y = (char)(y | 0x20);
        if (x != y)
            return false;
    }
    return true;
}

const char kOutsideFolder[] = "the file lies outside the manifest's folder";

const char *RelativeManifestPath(const std::string &full_path, const std::string &folder, std::string *relative)
{
    if (folder.empty() || full_path.size() <= folder.size() || !SameFolderPrefix(full_path, folder, folder.size()))
        return kOutsideFolder;
    *relative = full_path.substr(folder.size());
    if (kPathSeparator != '/')
        for (char &c : *relative)
            if (c == kPathSeparator)
                c = '/';
    return ManifestPathProblem(*relative);
}

std::string PathInFolder(const std::string &folder, const std::string &manifest_path)
{
    std::string path = folder + manifest_path;
    for (size_t i = folder.size(); i < path.size(); i++)
        if (path[i] == '/')
            path[i] = kPathSeparator;
    return path;
}
