#ifndef MORVANIK_TESTS_FUZZ_REPORT_FUZZ_INPUT_H
#define MORVANIK_TESTS_FUZZ_REPORT_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "report/report.h"
#include "sav/sav_analysis.h"

/*
 * The report target's input: every field of SavAnalysis in declaration order, words
 * little-endian, texts at their full width and the two flags of the header (zlib, big-
 * endian) as the bits of one byte, then the path (at most the PathBuffer's 259
 * characters, up to a first zero byte). Missing bytes read as zero.
 */
enum { FLAG_ZLIB = 1, FLAG_BIG_ENDIAN = 2 };
void ReadReportInput(const uint8_t *data, size_t size, SavAnalysis *analysis, char *path, size_t path_size);

/* The input that ReadReportInput turns back into analysis and path: for the seeds. */
std::string WriteReportInput(const SavAnalysis &analysis, const std::string &path);

#endif
