#ifndef MORVANIK_CLI_COMMANDS_COMPARE_COMMAND_H
#define MORVANIK_CLI_COMMANDS_COMPARE_COMMAND_H

#include <string>

#include "data/values_compare.h"

/* What --compare of two files is asked for beside the files. */
struct CompareRequest {
    bool content = false;
    ValuesOptions values;       /* --key, --tolerance, --max-differences */
    std::string differences;    /* --differences FILE.csv; empty for none */
    std::string html;           /* --html FILE; empty for none */
    bool json = false;          /* the comparison as one JSON document */
    const char *version = "";   /* the program's, for the JSON document */
};

/* Compares files a and b and prints the comparison. Returns EXIT_ALL_ANALYSED when
   dictionary and data are both equal byte for byte (with content: the same variables,
   definitions and data, whatever the writer and the creation time), EXIT_DIFFERENT
   when they differ, and EXIT_NOT_ANALYSED when a file failed (its message on standard
   error), with content when a dictionary could not be read to its end, and when the
   values could not be compared as asked or the differences' file not written. */
int RunCompareCommand(const std::string &a, const std::string &b, const CompareRequest &request);

#endif
