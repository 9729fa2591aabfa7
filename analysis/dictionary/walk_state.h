#ifndef MORVANIK_DICTIONARY_WALK_STATE_H
#define MORVANIK_DICTIONARY_WALK_STATE_H

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "dictionary/guarded_bytes.h"
#include "dictionary/record_reader.h"

/* A value label record with the units its variables record gives. */
struct LabelSet {
    uint64_t offset;
    std::vector<std::string> values;     /* 8 bytes each, as in the file */
    std::vector<std::string> labels;
    std::vector<int32_t> units;          /* 1-based, as in the file */
};

/* A variable that a set labels: both by their positions. */
struct LabelSetUse {
    int32_t variable;
    int32_t set;
};

/* The walk so far. Until every variable record has been seen, the dictionary's
   variables hold one entry per variable record that isn't a continuation (a variable, or
   a segment of a very long string, with one segment each), and the extension records
   that describe them are kept as they stand. */
struct WalkState {
    GuardedBytes source;
    SavDictionary *dictionary;
    int32_t continuations_due;
    std::vector<LabelSet> label_sets;
    std::vector<LabelSetUse> label_set_uses;   /* in the order the records give them */
    std::string long_names;
    std::string very_long_strings;
    std::string variable_attributes;
    std::string long_string_labels;
    std::string long_string_missing;
    std::vector<int32_t> display;
    bool big_endian;   /* every word of the file in that order */
    bool record_checksums;   /* each record's CRC-32 taken */
    bool name_index;         /* the dictionary's name index made, whether or not the walk needs it */
    bool stopped;
    int text_encoding; /* the file's code page, once the records are read */
};

/* The index of the variables by matching name; first_holder receives, per variable,
   the position of the first variable that holds its matching name. */
void MakeNameIndex(NameIndex *index, const std::vector<DictionaryVariable> &variables,
                   std::vector<int32_t> *first_holder);

/* A name's hash, whose low bits give its slot; declared here so that tests can make
   names that crowd one slot. */
uint64_t NameHash(std::string_view name);

/* The position of the first holder of the matching name, or -1. */
int32_t FindInNameIndex(const NameIndex *index, const std::vector<DictionaryVariable> &variables,
                        std::string_view matching);

/* Ends the walk at offset with a reason; the text is formatted as by printf. */
void StopWalk(WalkState *walk, int stop, uint64_t offset, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

/* NeedBytes where the bytes are not yet readable: copies them, or stops the walk. */
bool NeedBytesBeyond(WalkState *walk, uint64_t offset, uint64_t count, const char *record);

/* Makes count bytes at offset readable, or stops the walk saying that the record of
   the given type runs past the end (or could not be read). Bytes already readable are
   told at once: a wide file asks a few times for each of its thousands of records. */
static inline bool NeedBytes(WalkState *walk, uint64_t offset, uint64_t count, const char *record)
{
    const GuardedBytes &source = walk->source;
    if (!source.faulted && offset <= source.available && count <= source.available - offset)
        return true;
    return NeedBytesBeyond(walk, offset, count, record);
}

/* Reads an extension record's data: count elements of size bytes. */
void ReadExtension(WalkState *walk, int32_t subtype, int32_t size, int32_t count, const unsigned char *data);

/* Joins the segments of very long strings and applies the kept records to the variables. */
void JoinVariables(WalkState *walk);

/* Attribute text, "name('value'\n...)" repeated, from at into attributes (only passed
   over when attributes is NULL), up to the end or the '/' that ends one variable's
   attributes in 7.18. Returns where it stopped, which may lie past the end. */
size_t ParseAttributes(std::string_view text, size_t at, std::vector<Attribute> *attributes);

/* A string value as a variable of the given width holds it: writers fill the bytes past
   the width with anything (PSPP with NULs), and trailing blanks don't count. */
std::string StringValueAtWidth(const std::string &bytes, int32_t width);

/* The text without its trailing blanks (and NULs, which some writers pad with). */
std::string WithoutPadding(const unsigned char *bytes, size_t count);

#endif
