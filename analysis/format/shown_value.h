#ifndef MORVANIK_FORMAT_SHOWN_VALUE_H
#define MORVANIK_FORMAT_SHOWN_VALUE_H

#include <stddef.h>

#include <string>
#include <vector>

#include "dictionary/record_reader.h"

/* What one variable's values are shown with: its print format, its missing values and
   its value labels (sorted by number for a numeric variable), texts in the file's encoding. */
struct ValueShowing {
    const DictionaryVariable *variable = NULL;
    int encoding = 0;
    std::vector<ValueLabel> labels;
};

void PrepareShowing(const SavDictionary *dictionary, const DictionaryVariable *variable, int encoding,
                    ValueShowing *showing);

/*
 * A value as SPSS shows it, in UTF-8: a number in its print format (DecimalText where the
 * format is none of a number's), "system-missing" named, a string quoted; then its label
 * quoted where it has one, and "(missing)" where it is user-missing: 3 "South",
 * 99 "Refused" (missing). exact adds the number as DecimalText in brackets after its
 * formatted text, for two numbers whose texts would read the same.
 */
std::string ShownNumber(const ValueShowing *showing, double value, bool exact);
/* The same with the number's FormattedNumber already made. */
std::string ShownNumber(const ValueShowing *showing, double value, const std::string &formatted, bool exact);
std::string ShownString(const ValueShowing *showing, const unsigned char *bytes, size_t length);

/* The number alone in its print format, without label or mark. */
std::string FormattedNumber(const VariableFormat *format, double value);

bool IsUserMissingNumber(const MissingValues *missing, double value);

#endif
