#ifndef MORVANIK_COMPARE_PROPERTY_TEXT_H
#define MORVANIK_COMPARE_PROPERTY_TEXT_H

#include <string>

#include "dictionary/record_reader.h"

/* A property of a variable or the file, as the verdict shows and compares it. Texts
   are decoded to UTF-8 first, so that equal texts in two encodings give equal values. */

/* A number as DecimalText writes it; "SYSMIS" for the system-missing value. The ends of
   a range of missing values are "LOWEST" and "HIGHEST" where a writer puts them. */
std::string NumberText(double value);

/* The text in double quotes. */
std::string QuotedText(const std::string &text);

/* "numeric" or "string 20". */
std::string TypeAndWidthText(const DictionaryVariable &variable);

/* "F8.2", "A20", "DATE11". */
std::string FormatText(const VariableFormat &format);

/* "none", "9, 99", "1 thru 5, 9", "\"none\"" (texts already decoded). */
std::string MissingText(const MissingValues &missing, int encoding);

/* A display parameter's value: "nominal", "ordinal", "scale"; "left", "right", "centre";
   "unknown" for a code no writer uses. */
std::string MeasureText(int32_t measure);
std::string AlignmentText(int32_t alignment);

#endif
