#ifndef MORVANIK_MANY_FILES_MANIFEST_RELATIVE_PATHS_H
#define MORVANIK_MANY_FILES_MANIFEST_RELATIVE_PATHS_H

#include <string>

/*
 * A manifest names its files relative to its own folder, with '/' between folders on
 * every system, so that the archive can move and a manifest written on Linux can be
 * checked on Windows. Nothing a manifest names may lead out of that folder.
 */

/* Why path can't stand in a manifest, or NULL when it can: it must be relative, with no
   empty, "." or ".." folder, no backslash, no drive and no zero byte. */
const char *ManifestPathProblem(const std::string &path);

/* The platform's full form of path (joined with the current folder, "." and ".." taken out,
   links as they are); empty when it can't be made. */
std::string FullPathOf(const std::string &path);

/* The folder a full path lies in, with its separator at the end. */
std::string FolderOf(const std::string &full_path);

/* full_path relative to folder (a FolderOf result), in the manifest's form; NULL, or why it
   can't stand in the manifest (outside the folder, or one of ManifestPathProblem's). */
const char *RelativeManifestPath(const std::string &full_path, const std::string &folder, std::string *relative);

extern const char kOutsideFolder[];

/* Whether the first count bytes of a and b (both at least that long) name the same
   folders: byte for byte, but on Windows without regard to ASCII capitals, and with either
   separator. */
bool SameFolderPrefix(const std::string &a, const std::string &b, size_t count);

/* The file a manifest path names, for a manifest in folder. */
std::string PathInFolder(const std::string &folder, const std::string &manifest_path);

#endif
