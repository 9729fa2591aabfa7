#ifndef MORVANIK_CLI_OUTPUT_FOLDER_COMPARE_OUTPUT_H
#define MORVANIK_CLI_OUTPUT_FOLDER_COMPARE_OUTPUT_H

#include <string>
#include <vector>

#include "folder_compare.h"

/* The rows of a folder comparison as CSV (byte-order mark, header row, one row per path)
   and as one JSON document; display_a and display_b are the folders as the text names them.
   The document's result is status, the exit status; left_out the subfolders a compare
   without -r left out. */
std::string FolderCompareCsv(const std::vector<FolderCompareRow> &rows, bool content, const char *line_end);
std::string FolderCompareJson(const std::vector<FolderCompareRow> &rows, const std::string &display_a,
                              const std::string &display_b, bool content, const char *version, int status,
                              const std::vector<std::string> &left_out);

#endif
