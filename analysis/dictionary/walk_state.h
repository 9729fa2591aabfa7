#ifndef MORVANIK_DICTIONARY_WALK_STATE_H
#define MORVANIK_DICTIONARY_WALK_STATE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "dictionary/guarded_bytes.h"
#include "dictionary/record_reader.h"

enum {
    VALUE_SIZE = 8,           /* a case unit, a missing value, a label's value */
    SHORT_NAME_SIZE = 8,
    DOCUMENT_LINE_SIZE = 80,
    FILE_LABEL_OFFSET = 109,
    FILE_LABEL_SIZE = 64
};

/* One variable record that isn't a continuation: a variable, or a segment of one. */
struct VariablePart {
    int32_t first_unit;
    int32_t units;
    int32_t width;            /* 0 numeric */
    uint64_t offset;
    std::string short_name;
    std::string label;
    MissingValues missing;
    unsigned char missing_bytes[3][VALUE_SIZE];   /* the raw values, for a string's missing values */
    int32_t print_format;
    int32_t write_format;
};

/* A value label record with the units its variables record gives. */
struct LabelSet {
    uint64_t offset;
    std::vector<std::string> values;     /* 8 bytes each, as in the file */
    std::vector<std::string> labels;
    std::vector<int32_t> units;          /* 1-based, as in the file */
};

/* The walk so far: the parts of the variables, and the extension records that describe
   them, kept as they stand until every variable record has been seen. */
struct WalkState {
    GuardedBytes source;
    SavDictionary *dictionary;
    std::vector<VariablePart> parts;
    int32_t continuations_due;
    std::vector<LabelSet> label_sets;
    std::string long_names;
    std::string very_long_strings;
    std::string variable_attributes;
    std::string long_string_labels;
    std::string long_string_missing;
    std::vector<int32_t> display;
    int32_t display_per_variable;
    bool stopped;
};

/* Ends the walk at offset with a reason; the text is formatted as by printf. */
void StopWalk(WalkState *walk, int stop, uint64_t offset, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

/* Makes count bytes at offset readable, or stops the walk saying that the record of
   the given type runs past the end (or could not be read). */
bool NeedBytes(WalkState *walk, uint64_t offset, uint64_t count, const char *record);

/* Reads an extension record's data: count elements of size bytes. */
void ReadExtension(WalkState *walk, int32_t subtype, int32_t size, int32_t count, const unsigned char *data);

/* Turns the parts and the kept records into the dictionary's variables. */
void JoinVariables(WalkState *walk);

/* Attribute text, "name('value'\n...)" repeated, from at into attributes, up to the
   end or the '/' that ends one variable's attributes in 7.18. Returns where it stopped. */
size_t ParseAttributes(const std::string &text, size_t at, std::vector<Attribute> *attributes);

/* The text without its trailing blanks (and NULs, which some writers pad with). */
std::string WithoutPadding(const unsigned char *bytes, size_t count);

#endif
