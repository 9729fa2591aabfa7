#ifndef MORVANIK_CLI_OUTPUT_FAILURE_MESSAGE_H
#define MORVANIK_CLI_OUTPUT_FAILURE_MESSAGE_H

/* Writes "ERROR n  text: path" and a line end to standard error, by WriteErrorLine;
   for a file that can't be opened, ": " and why after the path ("no such file",
   "permission denied", "is a folder", "not a regular file") where the system tells, and
   for a pipe or a device, which has no size, "not a regular file". */
void WriteFailure(int code, const char *path);

struct DataCheck;

/* The warnings of a file's data check on standard error: "warning: PATH: cut short:
   WHAT" for data that end too early, "warning: PATH: WHAT" for bytes after the last
   case. True when the file is cut short, which fails it. */
bool WriteDataWarnings(const char *path, const DataCheck &check);

#endif
