#ifndef MORVANIK_CLI_COMPARE_COMMAND_H
#define MORVANIK_CLI_COMPARE_COMMAND_H

#include <string>

/* Compares files a and b and prints the comparison. Returns EXIT_ALL_ANALYSED when
   dictionary and data are both equal, EXIT_DIFFERENT when either differs, and
   EXIT_NOT_ANALYSED when a file failed (its message on standard error). */
int RunCompareCommand(const std::string &a, const std::string &b);

#endif
