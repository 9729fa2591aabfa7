#ifndef MORVANIK_COMPARE_VALUES_VERDICT_H
#define MORVANIK_COMPARE_VALUES_VERDICT_H

#include <string>

#include "data/values_compare.h"

/*
 * The values verdict of a comparison, every line ended by line_end:
 *   cases       1000 / 1002
 *   values equal; stored uncompressed / bytecode-compressed
 * or, where they differ, how many cases, the variables with the count of each, the
 * variables in one file only, the first differing values with both values, and any
 * damage that stopped the reading, with case number and offset. Values of A come
 * first; a single value stands for both.
 */
void AppendValuesVerdict(const ValuesComparison *comparison, const char *line_end, std::string *text);

#endif
