#ifndef MORVANIK_TESTS_INTEROP_INTEROP_FILES_H
#define MORVANIK_TESTS_INTEROP_INTEROP_FILES_H

#include <stddef.h>
#include <stdint.h>

#include <iosfwd>
#include <string>
#include <vector>

/* One file that write_files.sh makes with a real writer, and what its syntax or schema
   says the file holds. */
struct InteropFile {
    const char *name;
    const char *writer;             /* "pspp" or "readstat" */
    int32_t variables;              /* as declared, a very long string counting once */
    int32_t cases;
    int32_t compression;            /* 0 none, 1 bytecode, 2 zlib */
    const char *weight;             /* the weight variable, "" when unweighted */
    int32_t weight_index;           /* its first 8-byte unit, counted by hand from the syntax */
    /* A 999, 0 pattern inside an extension record, before the real termination record:
       the record's subtype and the pattern's offset within it; subtype 0 for none. */
    int32_t early_pattern_subtype;
    int32_t early_pattern_offset;
    /* A byte 252 inside the last raw value: the tail distance that it makes the analysis
       report; -1 for none. */
    int32_t stray_end_code_tail;
};

extern const InteropFile kInteropFiles[];
extern const size_t kInteropFileCount;

/* Test names show the file, not the row's bytes. */
void PrintTo(const InteropFile &file, std::ostream *out);

/* Where the generated files are. */
std::string InteropPath(const std::string &name);

/* The whole file; false if it can't be read. */
bool ReadWholeFile(const std::string &path, std::vector<unsigned char> *bytes);

#endif
