#ifndef MORVANIK_COMMAND_ARGUMENT_H
#define MORVANIK_COMMAND_ARGUMENT_H

#include <stddef.h>

enum CommandArgumentResult {
    ARGUMENT_FOUND = 1,        /* found and not empty */
    ARGUMENT_MISSING = 2,      /* fewer arguments than asked for; result empty */
    ARGUMENT_ODD_QUOTES = 3,   /* odd number of double quotes; result not written */
    ARGUMENT_EMPTY = 4,        /* exists but empty */
    ARGUMENT_TOO_LONG = 5      /* does not fit in the result; result empty */
};

/* Argument index (0 = the program) of command_line, with its double quotes removed,
   into result (result_size bytes). Blanks and TABs separate arguments, except
   between double quotes. */
int GetCommandArgument(const char *command_line, unsigned index, char *result, size_t result_size);

#endif
