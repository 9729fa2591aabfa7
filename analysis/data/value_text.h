#ifndef MORVANIK_VALUE_TEXT_H
#define MORVANIK_VALUE_TEXT_H

#include <stddef.h>

#include <string>

/* A value as a person reads it: a number as the shortest decimal that reads back as
   the same double, "system-missing" for -DBL_MAX; a string quoted, in UTF-8 decoded
   from the file's encoding (a TextEncoding). */
std::string CaseNumberText(double value);
std::string CaseStringText(const unsigned char *bytes, size_t length, int encoding);

/* True for the system-missing value. */
bool IsSystemMissing(double value);

/* The string's bytes as UTF-8 (decoded from the encoding), without trailing blanks. */
std::string StringAsUtf8(const unsigned char *bytes, size_t length, int encoding);

#endif
