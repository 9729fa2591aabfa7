#ifndef MORVANIK_CLI_COMMANDS_REPORT_COMMAND_H
#define MORVANIK_CLI_COMMANDS_REPORT_COMMAND_H

#include <string>
#include <vector>

#include "parallel/parallel_analysis.h"

/* The window's report of each file, in order, on standard output; failures on standard
   error. Returns EXIT_ALL_ANALYSED or EXIT_SOME_FAILED. */
int RunReportCommand(const std::vector<std::string> &files, const AnalysisSettings &settings);

#endif
