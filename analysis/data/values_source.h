#ifndef MORVANIK_VALUES_SOURCE_H
#define MORVANIK_VALUES_SOURCE_H

#include <stdint.h>

#include <string>

#include "data/data_fault.h"
#include "data/data_layout.h"
#include "dictionary/record_reader.h"
#include "platform/file_access.h"

/* A file opened for its values: mapped, its dictionary read, the layout of its data
   known. Any of the three layouts, .zsav included. */
struct ValuesSource {
    SavFile file;
    bool owns_file;          /* opened by path: the mapping and handle are released */
    bool in_memory;          /* the caller's bytes, no mapping: nothing read from them can fault */
    SavDictionary dictionary;
    DataLayout layout;
    int encoding;            /* a code page (dictionary/text_encoding.h), for the strings' bytes */
    bool readable;           /* the dictionary is whole, so the cases can be read */
    std::string problem;     /* why not, in words, when not */
};

/* What a source that only fingerprints its file reads: a dictionary without the name
   index that comparisons match variables by. The three openings below read for the
   values and comparisons when given no reading. */
extern const DictionaryReading kFingerprintsReading;

/* Opens and maps the file at path and reads its dictionary. Returns SAV_OK, or the
   result code of the step that failed to open or map it; a dictionary that can't be
   read is no failure here: readable is false and problem says why. in_steps, for a
   reader that tells how far it has come: the pages are read as the reading reaches them
   (MapSavFileInSteps), not all at once at mapping, which for a large file not yet in
   memory took seconds before anything could be told. */
int OpenValuesSource(const char *path, ValuesSource *source, bool in_steps = false,
                     const DictionaryReading *reading = NULL);

/* The same over bytes already in memory (the whole file), never a mapping: their cases
   may be read where they lie, without the fault guard. Nothing to release. */
void OpenValuesBytes(const unsigned char *bytes, uint64_t size, ValuesSource *source,
                     const DictionaryReading *reading = NULL);

/* The same over a mapping of the file that the caller holds and releases. */
void OpenValuesMapping(const SavFile *file, ValuesSource *source, const DictionaryReading *reading = NULL);

void CloseValuesSource(ValuesSource *source);

/* The layout of the data that the dictionary describes: compression and bias from the
   header, the data start from the dictionary's end, the case count from the header or,
   where the header has none, from 7.16. */
DataLayout DataLayoutOf(const SavDictionary *dictionary, uint64_t file_size);

#endif
