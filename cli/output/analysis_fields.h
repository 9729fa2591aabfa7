#ifndef MORVANIK_CLI_OUTPUT_ANALYSIS_FIELDS_H
#define MORVANIK_CLI_OUTPUT_ANALYSIS_FIELDS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "data/data_check.h"
#include "sav/sav_analysis.h"

/* The name of a compression code of the header: "none", "bytecode", "zlib", or
   "unknown" for any other. */
const char *CompressionName(int32_t code);

/* The column names of a row of fields, in order. */
const std::vector<std::string> &AnalysisFieldNames();

/*
 * The fields of one file, as text, in the order of AnalysisFieldNames: the argument and
 * the full path (each as readable UTF-8 and, where not well-formed UTF-8, also as hex
 * bytes), result code and message, then, on success, every fact of the report (CRCs as
 * eight hexadecimal digits, header texts as readable text and hex bytes) and what a
 * file cut short lacks, in words (empty when its data are whole); empty cells for a
 * file that failed.
 */
std::vector<std::string> AnalysisFields(const std::string &path, int code, const SavAnalysis *analysis,
                                       const DataCheck &data);

#endif
