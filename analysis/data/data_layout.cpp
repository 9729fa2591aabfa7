/*
 * Puts a compression code into words; snprintf cuts them to size, and a code outside the three
 * known ones shows its number, as in "compression 7".
 */
#include "data/data_layout.h"

#include <stdio.h>

void DataStorageName(int32_t compression, char *text, uint64_t size)
{
    switch (compression) {
    case DATA_UNCOMPRESSED:
        snprintf(text, (size_t)size, "uncompressed");
        break;
    case DATA_BYTECODE:
        snprintf(text, (size_t)size, "bytecode-compressed");
        break;
    case DATA_ZLIB:
        snprintf(text, (size_t)size, "zlib-compressed");
        break;
    default:
        snprintf(text, (size_t)size, "compression %ld", (long)compression);
        break;
    }
}
