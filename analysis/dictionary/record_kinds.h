#ifndef MORVANIK_DICTIONARY_RECORD_KINDS_H
#define MORVANIK_DICTIONARY_RECORD_KINDS_H

#include <stdint.h>

/* A record's kind in words: "variable", "extension 7.13 long variable names", ... */
const char *RecordKindName(int32_t type, int32_t subtype);

#endif
