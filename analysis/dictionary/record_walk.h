#ifndef MORVANIK_DICTIONARY_RECORD_WALK_H
#define MORVANIK_DICTIONARY_RECORD_WALK_H

#include <stdint.h>

#include "dictionary/record_reader.h"
#include "dictionary/walk_state.h"

/* Walks the dictionary of the size bytes at view into *dictionary (all but the
   termination scan's fields, which it leaves as they are). mapped: view is a mapping,
   copied out under the fault guard as the walk goes, expected_end bytes at first;
   otherwise the bytes are read where they are. reading: what it makes beyond the
   variables (each record's CRC-32, else left 0; the name index, else left empty). */
void WalkDictionary(const unsigned char *view, uint64_t size, bool mapped, uint64_t expected_end,
                    const DictionaryReading &reading, SavDictionary *dictionary);

#endif
