#ifndef MORVANIK_CLI_INPUT_FILES_H
#define MORVANIK_CLI_INPUT_FILES_H

#include <string>
#include <vector>

/*
 * The files a run analyses, from its FILE and FOLDER arguments and --files-from lists.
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

/* The paths listed in text, one a line (LF or CR LF); blank lines are left out. */
std::vector<std::string> SplitPathList(const std::string &text);

/* Where the paths of a run come from. */
struct InputRequest {
    std::vector<std::string> arguments;    /* FILE and FOLDER arguments, in order */
    std::vector<std::string> lists;        /* --files-from files ("-": standard input) */
    bool recursive = false;
    int jobs = 1;                          /* folders read at once (0: one per core) */
};

/*
 * The paths to analyse, in order: each argument (a folder: its files, as
 * ListFolderFiles gives them), then each list's entries treated the same way. A folder
 * without such files, or one that can't be read, gets a message on standard error and
 * makes the result EXIT_SOME_FAILED; a list that can't be read, or standard input named
 * both as a list and as a file, EXIT_USAGE. Otherwise EXIT_ALL_ANALYSED.
 */
int CollectInputFiles(const InputRequest &request, std::vector<std::string> *files);

#endif
