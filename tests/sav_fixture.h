#ifndef MORVANIK_TESTS_SAV_FIXTURE_H
#define MORVANIK_TESTS_SAV_FIXTURE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "sav/sav_format.h"

typedef std::vector<unsigned char> Bytes;

struct SavAnalysis;

/* One 32-byte variable record and what follows it. type -1 is a continuation record. */
struct SavVariableRecord {
    int32_t type = 0;                 /* 0 numeric, 1..255 string width, -1 continuation */
    int32_t label_flag = 0;           /* 1: a label follows */
    std::string label;                /* written padded to a multiple of 4 */
    int32_t label_length = -1;        /* the length word; -1: the label's own length */
    bool raw_label_length = false;    /* write label_length as it stands, even if negative */
    int32_t missing_count = 0;        /* abs() 8-byte values follow; negative for a range */
    std::string name;                 /* up to 8 bytes; empty: V and the record's index */
};

/* A readable description of an SPSS system file, turned into bytes by BuildSav. */
struct SavFixture {
    std::string magic = SAV_MAGIC;
    std::string product = "@(#) SPSS DATA FILE MORVANIK TEST FIXTURE";
    bool case_units_given = false;    /* false: the number of variable records */
    int32_t case_units = 0;
    int32_t compression = 1;
    int32_t weight_index = 0;
    int32_t case_count = -1;
    std::string creation_date = "18 Dec 26";
    std::string creation_time = "12:34:56";
    std::vector<SavVariableRecord> records;
    Bytes other;                      /* dictionary bytes after the variable records */
    bool terminated = true;           /* write the termination record 999, 0 */
    Bytes data;                       /* everything after the dictionary */
};

/* Little-endian word helpers for fixtures. */
void PutWord(Bytes *bytes, int32_t value);
void SetWord(Bytes *bytes, size_t offset, int32_t value);

/* The file's bytes: header of 176 bytes, records, other bytes, termination, data. */
Bytes BuildSav(const SavFixture &fixture);

/* Offset of the first byte after the variable records (where `other` starts). */
size_t RecordsEnd(const SavFixture &fixture);

/* A string variable of the given width: its record and its continuation records. */
std::vector<SavVariableRecord> StringVariable(int32_t width);

/* A file of several 4096-byte pages: the dictionary (two numeric variables) in the
   first, the data running on over three more, so that cutting the file can leave the
   termination record and take the data. Compressed, it ends with the end-of-data code. */
Bytes SeveralPages(int32_t compression);

/* Writes bytes to the file at path, made or emptied; a test failure when it can't be
   opened. */
void WriteFileAt(const std::string &path, const Bytes &bytes);

/* Writes bytes to a file named name in the test's temporary directory, a folder of the
   running test's own (test_folder.h); returns its path. */
std::string WriteTempFile(const std::string &name, const Bytes &bytes);

/* A bytecode file of one numeric variable whose data are data_bytes of code 1, written as
   WriteTempFile writes; *size gets its size. Big enough, it is read in several steps. */
std::string WriteFilledSav(const std::string &name, size_t data_bytes, uint64_t *size);

/* "0x%08X" text of a value, for failure messages. */
std::string Hex(uint32_t value);

/* "%08X" text of a value, as the report and the tool print CRCs and offsets. */
std::string Hex8(uint32_t value);

/* "0x%016llX" text of a 64-bit value, for failure messages. */
std::string Hex64(uint64_t value);

/* A double's bits, as Hex64 writes them, for a failure to show the exact number. */
std::string DoubleBits(double value);

/* Each byte of text as two hexadecimal digits and a blank, for failure messages. */
std::string HexBytes(const std::string &text);

/* The analysis's door as most tests take it: the file at path mapped, as the window
   reads it; and the whole file held in memory. */
int AnalyzePathMapped(const std::string &path, SavAnalysis *analysis);
int AnalyzeHeldBytes(const unsigned char *bytes, uint64_t size, SavAnalysis *analysis);

/* A report append operation that adds each piece to the std::string at context. */
void AppendToString(const char *text, void *context);

#endif
