#ifndef MORVANIK_CLI_COMPARE_COMMAND_H
#define MORVANIK_CLI_COMPARE_COMMAND_H

#include <string>

/* Analyses files a and b and writes one line per region (header, dictionary, data)
   saying whether the two are equal by CRC and length. Returns EXIT_ALL_ANALYSED when
   dictionary and data are both equal, EXIT_DIFFERENT when either differs, and
   EXIT_NOT_ANALYSED when a file failed (its message on standard error). */
int RunCompareCommand(const std::string &a, const std::string &b);

/* The notes that --compare prints when a region differs. */
extern const char kHeaderNote[];
extern const char kDictionaryNote[];

#endif
