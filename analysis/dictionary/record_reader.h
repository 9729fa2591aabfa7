#ifndef MORVANIK_DICTIONARY_RECORD_READER_H
#define MORVANIK_DICTIONARY_RECORD_READER_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "dictionary/segment_list.h"
#include "sav/sav_format.h"

/*
 * The dictionary of a system file read record by record from offset 176, and the
 * variables it describes. Texts are kept as the file's bytes, in its encoding
 * (encoding below); names and labels lose only their padding.
 */

/* One record as it stands in the file; subtype only for extension records, else 0. */
struct SavRecord {
    int32_t type;
    int32_t subtype;
    uint64_t offset;
    uint64_t length;      /* every byte of the record, its type word included */
    uint32_t crc;         /* CRC-32 of those bytes; 0 where the reading left them out */
};

/* The variables by matching name: one open-addressed table of positions, each name's
   first holder, rather than a node and a copy of the name per variable. Where the
   names crowd into one run of slots, every position sorted by name instead. */
struct NameIndex {
    std::vector<int32_t> slots;   /* a position, or -1 for none; a power of two of them, or, sorted, every position */
    size_t distinct = 0;          /* the names it holds */
    size_t most_probes = 0;
    bool sorted = false;          /* slots: every position by name, of a name the first holder first */
};

enum DictionaryVariableType { VARIABLE_NUMERIC = 0, VARIABLE_STRING = 1 };

/* A print or write format: the int32 of the variable record, split. */
struct VariableFormat {
    int32_t type;
    int32_t width;
    int32_t decimals;
};

/* Missing values. For a number, values holds the discrete ones and range the range;
   for a string, texts holds them (8 bytes each, or longer from record 7.22). */
struct MissingValues {
    int32_t code = 0;             /* the record's count: 0..3, -2 a range, -3 a range and one */
    bool has_range = false;
    double range_low = 0;
    double range_high = 0;
    std::vector<double> values;
    std::vector<std::string> texts;
};

/* One value label: number for a numeric variable, text for a string (its trailing blanks
   kept off; in a set, as the record holds it, which VariableValueLabels cuts to the
   variable's width). */
struct ValueLabel {
    double number;
    std::string text;
    std::string label;
};

/* Display parameters (7.11); present false when the file has none for the variable. */
struct DisplayParameters {
    bool present;
    int32_t measure;      /* 1 nominal, 2 ordinal, 3 scale, 0 unknown */
    int32_t width;        /* -1 when the record gives only two values per variable */
    int32_t alignment;    /* 0 left, 1 right, 2 centre */
};

/* An attribute (7.17 or 7.18): its name and its values in order. */
struct Attribute {
    std::string name;
    std::vector<std::string> values;
};

/* Where a text lies in the text the dictionary keeps: its first byte and its length. */
struct TextSpan {
    size_t offset;
    size_t length;
};

/* Where a variable's entries lie in a table the dictionary keeps: the first, how many. */
struct TableRange {
    size_t first;
    size_t count;
};

/* Each of its members starts at zero or empty, one by one: a wide file makes thousands,
   and clearing the whole of each first, as a value-initialised aggregate is, cost more
   than filling it. */
struct DictionaryVariable {
    DictionaryVariable() {}

    int32_t position = 0;         /* 0-based among the variables */
    int32_t first_unit = 0;       /* 0-based index of its first 8-byte unit in a case */
    int32_t units = 0;            /* 8-byte units it takes, over all its segments */
    int32_t type = 0;             /* VARIABLE_NUMERIC or VARIABLE_STRING */
    int32_t width = 0;            /* bytes of a string (the 7.14 width for a very long one); 0 numeric */
    SegmentList segments;
    uint64_t record_offset = 0;   /* of its (first) variable record */
    std::string short_name;   /* the 8-byte name of the variable record */
    std::string name;         /* the long name (7.13), or the short name */
    std::string matching_name;    /* the name decoded and folded, as names match (MatchingName) */
    TextSpan label = {0, 0};      /* in the dictionary's variable_text (VariableLabel reads it) */
    MissingValues missing;
    VariableFormat print_format = {0, 0, 0};
    VariableFormat write_format = {0, 0, 0};
    TableRange label_sets = {0, 0};   /* in the dictionary's variable_label_sets (VariableLabelSets) */
    DisplayParameters display = {false, 0, 0, 0};
    /* Its attributes as 7.18 states them, "name('value'\n...)" repeated, in the
       dictionary's variable_text: thousands of variables each with a role need no
       list of their own (VariableAttributes reads them). */
    TextSpan attributes = {0, 0};
};

/* What the header and the machine records (7.3, 7.4, 7.16) say of the file. */
struct DictionaryFacts {
    int32_t layout_code;
    bool big_endian;              /* the layout code read as 0x02000000 or 0x03000000 */
    std::string product_name;     /* header, padding kept off */
    std::string file_label;       /* header offset 109 */
    std::string creation_date;
    std::string creation_time;
    int32_t case_units;           /* header: the nominal case size */
    int32_t compression;          /* header: 0, 1 bytecode, 2 zlib */
    int32_t weight_index;         /* header: 1-based unit index, 0 for none */
    int32_t case_count;           /* header: -1 when unknown */
    double bias;
    bool has_machine_integer;     /* 7.3 */
    int32_t release[3];           /* major, minor, revision */
    int32_t machine_code;
    int32_t float_format;
    int32_t compression_code;
    int32_t endianness;
    int32_t character_code;       /* a code page number, such as 1252 or 65001 */
    bool has_machine_float;       /* 7.4 */
    double system_missing;
    double highest;
    double lowest;
    bool has_case_count64;        /* 7.16 */
    int64_t case_count64;
    std::string encoding;         /* 7.20, empty when absent */
    std::string product_info;     /* 7.10 */
    std::vector<std::string> documents;   /* 80-byte lines, trailing blanks kept off */
    std::vector<Attribute> attributes;    /* 7.17 */
    std::string multiple_response;        /* 7.7 and 7.19 as they stand, joined */
    std::string variable_sets;            /* 7.5 */
};

/* Why a walk stopped before the termination record; DICTIONARY_COMPLETE when it didn't. */
enum DictionaryStop {
    DICTIONARY_COMPLETE = 0,
    DICTIONARY_PAST_END,          /* a record runs past the end of the file */
    DICTIONARY_UNKNOWN_RECORD,    /* a record type that isn't one of the dictionary's */
    DICTIONARY_BAD_COUNT,         /* a negative count or length, or one that would overflow */
    DICTIONARY_BAD_RECORD,        /* a record that contradicts another (a continuation first, ...) */
    DICTIONARY_NOT_SAV,           /* too short for a header, or no system file's magic */
    DICTIONARY_READ_FAULT         /* the file's bytes could not be read (it shrank, ...) */
};

struct SavDictionary {
    DictionaryFacts facts;
    std::vector<SavRecord> records;       /* in file order, up to the stop */
    std::vector<DictionaryVariable> variables;
    /* The value labels, a set for each record pair (3 and 4) and each long string's labels
       (7.21): shared by the variables that name them, since one pair may label thousands. */
    std::vector<std::vector<ValueLabel> > value_label_sets;
    /* Each variable's sets, indexes into value_label_sets in file order, one variable's
       after the other's: one table rather than a list per labelled variable. */
    std::vector<int32_t> variable_label_sets;
    int32_t case_units;           /* 8-byte units per case, counted from the variable records */
    int stop;                     /* DictionaryStop */
    uint64_t stop_offset;         /* where the walk stopped, when it stopped early */
    std::string stop_reason;      /* in words, empty when complete */
    uint64_t structural_end;      /* just past the termination record: where the data start */
    bool scan_found;              /* the termination scan of the report found a 999, 0 */
    uint64_t scan_end;            /* just past the scan's 999, 0 */
    /* The variables' labels and attributes (7.18), one after the other: a text each
       would be an allocation per variable of a wide file. */
    std::string variable_text;
    /* Each matching name and the position of its first holder, for FindVariable; empty
       when the reading left it out. */
    NameIndex name_index;
};

/* What a reading makes beyond the variables and where each record lies; NULL for a
   reading that makes everything. */
struct DictionaryReading {
    /* Each record's CRC-32, which only a listing of the records shows: a wide file's
       thousands of variable records each took about as long as the rest of its walk. */
    bool record_checksums;
    /* The index FindVariable and NamesAreDistinct use, which only a reading that matches
       variables between files asks of: fingerprints need the matching names alone. A file
       whose records name variables (7.18, 7.21, 7.22) gets it all the same, since the walk
       finds them through it. */
    bool name_index;
};

/* Reads the dictionary of the whole file in memory, size bytes. */
void ReadDictionaryBytes(const unsigned char *bytes, uint64_t size, SavDictionary *dictionary,
                         const DictionaryReading *reading = NULL);

/* The same over a view that maps a file: its bytes are read by guarded copies only, and
   a fault while reading them stops the walk with DICTIONARY_READ_FAULT. */
void ReadDictionaryView(const unsigned char *view, uint64_t size, SavDictionary *dictionary,
                        const DictionaryReading *reading = NULL);

/*
 * Reads the dictionary of the file at path. Returns SAV_OK, or the analysis result code
 * of the step that failed to open or map it (SAV_ERROR_CRC, the read error, when its
 * bytes could not be read while mapped); the walk's own findings are in *dictionary.
 */
int ReadDictionaryFile(const char *path, SavDictionary *dictionary);

/* The indexes of the variable's value label sets, in file order; *count receives how
   many. They may lie outside the dictionary's sets in one put together by hand. */
const int32_t *VariableLabelSets(const SavDictionary *dictionary, const DictionaryVariable *variable, size_t *count);

/* The value labels of a variable, its sets joined in order: the numbers of a numeric
   variable, the texts of a string at its width. */
std::vector<ValueLabel> VariableValueLabels(const SavDictionary *dictionary, const DictionaryVariable *variable);

/* A variable's label, its bytes as the file holds them. */
std::string_view VariableLabel(const SavDictionary *dictionary, const DictionaryVariable *variable);

/* The attributes of a variable, in the order the file gives them. */
std::vector<Attribute> VariableAttributes(const SavDictionary *dictionary, const DictionaryVariable *variable);

/* Its attributes' text as the file holds it: equal texts state equal attributes. */
std::string_view VariableAttributeText(const SavDictionary *dictionary, const DictionaryVariable *variable);

/* Whether each variable's matching name is its own alone, as the walk found; false for
   a dictionary put together by hand or read without its index, which has none. */
bool NamesAreDistinct(const SavDictionary *dictionary);

/* The variable whose name matches the matching name (MatchingName in
   dictionary/text_encoding.h), the first of two that share it; NULL when none does. */
const DictionaryVariable *FindVariable(const SavDictionary *dictionary, const std::string &matching);

#endif
