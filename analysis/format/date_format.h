#ifndef MORVANIK_FORMAT_DATE_FORMAT_H
#define MORVANIK_FORMAT_DATE_FORMAT_H

#include <string>

#include "dictionary/record_reader.h"

/* A number of seconds in a date, time or date-time format (seconds since 14 October 1582
   for a date), or a number in WKDAY or MONTH, as PSPP writes it, without the padding.
   False for a format of another kind. */
bool FormatCalendar(double value, const VariableFormat *format, std::string *text);

#endif
