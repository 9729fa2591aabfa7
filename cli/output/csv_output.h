#ifndef MORVANIK_CLI_OUTPUT_CSV_OUTPUT_H
#define MORVANIK_CLI_OUTPUT_CSV_OUTPUT_H

#include <string>
#include <vector>

#include "parallel/parallel_analysis.h"

/* --csv: the byte-order mark, a header row of AnalysisFieldNames and one row of
   AnalysisFields per file, in order, on standard output; failures and the warnings of
   the data check also on standard error. A file cut short fails. Returns
   EXIT_ALL_ANALYSED or EXIT_SOME_FAILED. */
int RunCsvCommand(const std::vector<std::string> &files, const AnalysisSettings &settings);

#endif
