#ifndef MORVANIK_TESTS_CLI_CSV_ROWS_H
#define MORVANIK_TESTS_CLI_CSV_ROWS_H

#include <stddef.h>

#include <string>
#include <vector>

/* The rows of text as the tool's CSV reader gives them, records up to record_limit
   bytes, the inert marks taken off; the reader's problem and line where it stops on a
   broken row. */
std::vector<std::vector<std::string>> ReadCsvRows(const std::string &text, size_t record_limit,
                                                  std::string *problem, long *line);

#endif
