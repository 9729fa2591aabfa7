#ifndef MORVANIK_CLI_COMMANDS_COMPARE_COMMAND_H
#define MORVANIK_CLI_COMMANDS_COMPARE_COMMAND_H

#include <string>

/* Compares files a and b and prints the comparison. Returns EXIT_ALL_ANALYSED when
   dictionary and data are both equal byte for byte (with content: the same variables,
   definitions and data, whatever the writer and the creation time), EXIT_DIFFERENT
   when they differ, and EXIT_NOT_ANALYSED when a file failed (its message on standard
   error) or, with content, a dictionary could not be read to its end. */
int RunCompareCommand(const std::string &a, const std::string &b, bool content);

#endif
