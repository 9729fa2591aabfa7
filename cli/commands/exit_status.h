#ifndef MORVANIK_CLI_COMMANDS_EXIT_STATUS_H
#define MORVANIK_CLI_COMMANDS_EXIT_STATUS_H

/* Exit statuses of morvanik-cli: 0 every file analysed and read whole, 1 any failed
   or cut short, 2 a usage error. For --compare, 1 means "dictionary or data differ"
   and 2 also covers a file that could not be analysed. 2 is also the status of a
   failed write to standard output. */
enum {
    EXIT_ALL_ANALYSED = 0,
    EXIT_SOME_FAILED = 1,
    EXIT_DIFFERENT = 1,
    EXIT_USAGE = 2,
    EXIT_NOT_ANALYSED = 2,
    EXIT_OUTPUT_FAILED = 2
};

#endif
