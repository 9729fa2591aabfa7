#ifndef MORVANIK_VALUE_TEXT_H
#define MORVANIK_VALUE_TEXT_H

#include <stddef.h>

#include <string>

/* A number as a person writes it: the shortest decimal that reads back as the same
   double, in plain notation (10, 0.25, 0.00001) for exponents from -5 to 16, else as
   1e+17, 2.5e-06. The one number text of the values and the definitions. */
std::string DecimalText(double value);

/* A value as a person reads it: a number as DecimalText, "system-missing" for -DBL_MAX;
   a string quoted, in UTF-8 decoded from the file's encoding (a code page, dictionary/text_encoding.h). */
std::string CaseNumberText(double value);
std::string CaseStringText(const unsigned char *bytes, size_t length, int encoding);

/* True for the system-missing value. */
bool IsSystemMissing(double value);

/* The string's bytes as UTF-8 (decoded from the encoding), without trailing blanks. */
std::string StringAsUtf8(const unsigned char *bytes, size_t length, int encoding);

/* The same into *text, whatever it held: for a reader that decodes value after value into
   one room, made once. */
void StringAsUtf8Into(const unsigned char *bytes, size_t length, int encoding, std::string *text);

#endif
