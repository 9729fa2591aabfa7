#ifndef MORVANIK_MANY_FILES_WALK_FOLDER_WALK_H
#define MORVANIK_MANY_FILES_WALK_FOLDER_WALK_H

#include <string>
#include <vector>

/*
 * The walk of a folder for the files to analyse, and their order: the same files in the
 * same order on every system, however many folders are read at once.
 */

/* A file found in a folder: its path (the folder's path, a separator, relative) and its
   path relative to the folder, with '/' between names on every system. */
struct FolderFile {
    std::string path;
    std::string relative;
};

/* True for a name the tool analyses in a folder: .sav or .zsav, in any case. */
bool IsSavName(const std::string &name);

/*
 * The .sav and .zsav files of the folder at path (with recursive, those of its
 * subfolders too; links to folders are not followed), sorted by their relative paths'
 * UTF-8 bytes, so the order is the same on every system. Appends them to *files; false
 * with a sentence in *error when a folder can't be read. Up to jobs folders are read at
 * once (0: one per core).
 */
bool ListFolderFiles(const std::string &path, bool recursive, std::vector<FolderFile> *files, std::string *error,
                     int jobs = 1);

/* The names of the folder's subfolders (not links to folders), sorted by their bytes;
   none when it can't be read. For what a walk without -r leaves out. */
std::vector<std::string> SubfolderNames(const std::string &path);

/* "subfolders not WHAT (give -r): a, b", or "" when names is empty. */
std::string SubfoldersLeftOut(const std::vector<std::string> &names, const char *what);

/* The lines for a folder that holds no file to analyse (with recursive, nor do its
   subfolders), naming it as given, each ending in "\n": without recursive, a second
   line names the subfolders left out. */
std::string EmptyFolderMessage(const std::string &path, bool recursive);

/* The paths listed in text, one a line (LF or CR LF); blank lines are left out. */
std::vector<std::string> SplitPathList(const std::string &text);

/* ListFolderFiles for the paths alone, appended to *paths. */
bool ListFolderPaths(const std::string &path, bool recursive, std::vector<std::string> *paths, std::string *error,
                     int jobs = 1);

#endif
