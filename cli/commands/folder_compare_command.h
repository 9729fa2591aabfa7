#ifndef MORVANIK_CLI_COMMANDS_FOLDER_COMPARE_COMMAND_H
#define MORVANIK_CLI_COMMANDS_FOLDER_COMPARE_COMMAND_H

#include <string>

#include "folder_compare.h"

enum FolderCompareFormat { FOLDER_COMPARE_TEXT, FOLDER_COMPARE_CSV, FOLDER_COMPARE_JSON };

struct FolderCompareRequest {
    std::string folder_a;
    std::string folder_b;
    bool recursive = false;
    bool content = false;
    int jobs = 0;             /* pairs compared at once; 0: one per core */
    bool quiet = false;       /* no progress line */
    FolderCompareFormat format = FOLDER_COMPARE_TEXT;
};

/*
 * --compare DIR_A DIR_B: the .sav files of both folders matched by relative path, one line
 * per path (equal, the regions that differ, only in A, only in B, or the error), then a
 * summary; --csv and --json give the same as data. The exit status as for two files
 * (FolderCompareStatus); EXIT_NOT_ANALYSED too when a folder can't be read.
 */
int RunFolderCompareCommand(const FolderCompareRequest &request, const char *version, const char *line_end);

/* The exit status as for two files: EXIT_NOT_ANALYSED when a file failed (with content: or a
   dictionary couldn't be read), EXIT_DIFFERENT when a file is in one folder only or the
   dictionary or data of a pair differ (with content: their content), else EXIT_ALL_ANALYSED. */
int FolderCompareStatus(const std::vector<FolderCompareRow> &rows, bool content);

#endif
