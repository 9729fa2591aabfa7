#ifndef MORVANIK_CLI_COMMANDS_INPUT_PATHS_H
#define MORVANIK_CLI_COMMANDS_INPUT_PATHS_H

#include <string>
#include <vector>

/* The files a run analyses, from its FILE and FOLDER arguments and --files-from lists. */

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
 * both as a list and as a file, EXIT_USAGE. Otherwise EXIT_ALL_ANALYSED. With roots,
 * beside each file the argument or list entry it came from.
 */
int CollectInputFiles(const InputRequest &request, std::vector<std::string> *files,
                      std::vector<std::string> *roots = NULL);

#endif
