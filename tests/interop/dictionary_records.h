#ifndef MORVANIK_TESTS_INTEROP_DICTIONARY_RECORDS_H
#define MORVANIK_TESTS_INTEROP_DICTIONARY_RECORDS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "sav/sav_format.h"

/* The dictionary of a real system file, read record by record the way a full reader
   reads it, so that the termination record is the real one and not just the first
   999, 0 pattern. It is the test's own view, kept apart from the analysis; only the
   format's facts (sav/sav_format.h) are shared. */

enum {
    DICTIONARY_START = SAV_HEADER_SIZE,
    TERMINATION_RECORD_SIZE = SAV_TERMINATION_SIZE
};

/* One record; subtype only for extension records, 0 otherwise. */
struct DictionaryRecord {
    int32_t type;
    int32_t subtype;
    uint64_t offset;
    uint64_t length;
};

/* One variable record (type 2), continuation or not. */
struct VariableRecord {
    int32_t width;             /* 0 numeric, 1..255 string, -1 continuation */
    std::string name;          /* the 8-byte short name, trailing blanks removed */
    int32_t unit;              /* 1-based position among the variable records */
};

/* A string wider than 255 bytes, as the very-long-string record lists it. */
struct VeryLongString {
    std::string name;
    int32_t width;
};

struct Dictionary {
    std::vector<DictionaryRecord> records;          /* in file order, termination last */
    std::vector<VariableRecord> variables;
    std::vector<VeryLongString> very_long_strings;
    uint64_t termination_offset;
};

/* Reads the records from offset 176 to the termination record. Returns false with
   *error set if a record is unknown or runs past the end of the file. */
bool ReadDictionary(const std::vector<unsigned char> &file, Dictionary *dictionary, std::string *error);

/* The first record of the given type and subtype, or none. */
const DictionaryRecord *FindRecord(const Dictionary &dictionary, int32_t type, int32_t subtype);

#endif
