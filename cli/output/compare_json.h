#ifndef MORVANIK_CLI_OUTPUT_COMPARE_JSON_H
#define MORVANIK_CLI_OUTPUT_COMPARE_JSON_H

#include <string>

#include "compare/compare_files.h"

/*
 * --compare A B --json: the comparison of two files as one document (the schema is in the
 * README): the two files, the three regions, whether the definitions and the content are
 * equal, and the values verdict with its summary per variable and the differences listed;
 * its result is status, the exit status.
 */
std::string CompareJson(const std::string &a, const std::string &b, const FileComparison *comparison,
                        const char *version, int status);

#endif
