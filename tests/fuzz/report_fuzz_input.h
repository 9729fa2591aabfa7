#ifndef MORVANIK_TESTS_FUZZ_REPORT_FUZZ_INPUT_H
#define MORVANIK_TESTS_FUZZ_REPORT_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "report/report.h"
#include "sav/sav_analysis.h"

/*
 * The report target's input: every field of SavAnalysis in declaration order, words
 * little-endian and texts at their full width, then the path (at most the PathBuffer's
 * 259 characters, up to a first zero byte). Missing bytes read as zero.
 */
void ReadReportInput(const uint8_t *data, size_t size, SavAnalysis *analysis, char *path, size_t path_size);

/* The input that ReadReportInput turns back into analysis and path: for the seeds. */
std::string WriteReportInput(const SavAnalysis &analysis, const std::string &path);

#endif
