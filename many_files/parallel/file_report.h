#ifndef MORVANIK_MANY_FILES_PARALLEL_FILE_REPORT_H
#define MORVANIK_MANY_FILES_PARALLEL_FILE_REPORT_H

#include <string>

#include "parallel/parallel_analysis.h"

/*
 * The report of one file of a run as the tool prints it, in CR LF line ends: the part
 * that names the file, then the rest. It names the path as given where the window's path
 * buffer holds the file's full path; past that, and for standard input, the file in full.
 */
void MakeFileReport(const FileOutcome &outcome, std::string *path_part, std::string *rest);

struct DataCheck;

/* "ERROR n  text: path", without a line end; for a file that can't be opened, ": " and
   why after the path ("no such file", "permission denied", "is a folder", "not a regular
   file") where the system tells, and for a pipe or a device, which has no size, "not a
   regular file". */
std::string FailureLine(int code, const std::string &path);

/* The warnings of a file's data check, each ending in "\n": "warning: PATH: cut short:
   WHAT" for data that end too early, "warning: PATH: WHAT" for bytes after the last
   case; empty when the data are whole. */
std::string DataWarningLines(const std::string &path, const DataCheck &check);

/* The lines of a file that couldn't be analysed, or whose data are cut short, as the
   tool writes them to standard error, each ending in "\n"; empty when there are none. */
std::string FileReportNotes(const FileOutcome &outcome);

#endif
