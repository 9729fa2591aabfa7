#ifndef MORVANIK_CLI_COMMANDS_RECORDS_COMMAND_H
#define MORVANIK_CLI_COMMANDS_RECORDS_COMMAND_H

#include <string>

#include "dictionary/record_reader.h"

/* The record table, the variables and where the dictionary ends, as --records prints them. */
std::string RecordsText(const char *path, const SavDictionary &dictionary, const char *line_end);

/* Reads the dictionary of the file at path and prints it, as text or as one JSON
   document. Returns EXIT_ALL_ANALYSED when every record up to the termination record
   could be read, EXIT_SOME_FAILED when the walk stopped or the file failed. */
int RunRecordsCommand(const std::string &path, bool json, const char *version);

#endif
