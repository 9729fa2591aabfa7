#ifndef MORVANIK_CLI_OUTPUT_JSON_OUTPUT_H
#define MORVANIK_CLI_OUTPUT_JSON_OUTPUT_H

#include <string>
#include <vector>

#include "parallel/parallel_analysis.h"

/* One JSON document on standard output with one object per file, in order; failures
   are also written to standard error. Returns EXIT_ALL_ANALYSED or EXIT_SOME_FAILED. */
int RunJsonCommand(const std::vector<std::string> &files, const AnalysisSettings &settings, const char *version);

#endif
