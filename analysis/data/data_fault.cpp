/*
 * Fills in a fault record and formats its text from printf-style arguments; vsnprintf cuts a
 * longer text to fit the buffer, terminator included.
 */
#include "data/data_fault.h"

#include <stdarg.h>
#include <stdio.h>

void SetDataFault(DataFault *fault, int kind, int64_t case_number, uint64_t offset, int32_t block,
                  const char *format, ...)
{
    fault->kind = kind;
    fault->case_number = case_number;
    fault->offset = offset;
    fault->block = block;
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(fault->text, sizeof fault->text, format, arguments);
    va_end(arguments);
}
