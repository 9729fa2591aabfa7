#ifndef MORVANIK_CLI_EXIT_STATUS_H
#define MORVANIK_CLI_EXIT_STATUS_H

/* Exit statuses of morvanik-cli. For --compare, 1 means "dictionary or data differ"
   and 2 also covers a file that could not be analysed. */
enum {
    EXIT_ALL_ANALYSED = 0,
    EXIT_SOME_FAILED = 1,
    EXIT_DIFFERENT = 1,
    EXIT_USAGE = 2,
    EXIT_NOT_ANALYSED = 2
};

#endif
