#ifndef MORVANIK_CLI_OUTPUT_COMPARE_HTML_H
#define MORVANIK_CLI_OUTPUT_COMPARE_HTML_H

#include <string>

#include "compare/compare_files.h"

/*
 * --html FILE: the whole comparison as one page to send by mail, self-contained (no
 * scripts, no files from elsewhere), readable on a phone and printable: the files, the
 * regions, the definitions and the values, each line of the text verdict in its
 * section, and the values' summary per variable as a table. text is the verdict as the
 * compare wrote it, in UTF-8, lines ended by LF or CR LF.
 */
std::string CompareHtml(const std::string &text, const FileComparison *comparison);

#endif
