#ifndef MORVANIK_TESTS_DATA_FIXTURE_H
#define MORVANIK_TESTS_DATA_FIXTURE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "sav_fixture.h"

/* One unit of case data as a test writes it: a number, a string's 8 bytes, or
   system-missing, with the bytecode command that stands for it where one does. */
struct FixtureUnit {
    enum Kind { NUMBER, TEXT, SYSMIS } kind;
    double number;
    std::string text;     /* exactly 8 bytes for TEXT */
};

FixtureUnit Number(double value);
FixtureUnit Text(const std::string &eight_bytes);
FixtureUnit Sysmis();

/* The 8 bytes that an uncompressed file holds for the unit. */
uint64_t FixtureUnitBits(const FixtureUnit &unit);

/* Bytecode as a writer makes it, with where each unit's bytes end (just past its
   command's group, or past its raw unit) so that a test can tell which cases a cut
   leaves whole. */
struct Bytecode {
    Bytes bytes;
    std::vector<uint64_t> unit_end;
    std::vector<uint64_t> group_start;
};

/* Padding commands put in as a writer may. */
struct BytecodePadding {
    int64_t case_units = 0;   /* when given, the rest of the group padded after each case */
    size_t every = 0;         /* when given, a padding command before every every-th unit */
};

/* Commands for bias: integers in 1 - bias .. 251 - bias become a command, eight
   blanks 254, system-missing 255, everything else a raw unit; end_code appends 252. */
Bytecode EncodeBytecode(const std::vector<FixtureUnit> &units, double bias, bool end_code,
                        const BytecodePadding &padding = BytecodePadding());

/* The uncompressed data of the units. */
Bytes EncodeUncompressed(const std::vector<FixtureUnit> &units);

/* The zlib layout of an inflated stream, for data starting at data_start: header,
   blocks of block_size inflated bytes (the last may be shorter), trailer. */
struct ZlibFixture {
    Bytes bytes;                          /* header, blocks, trailer */
    std::vector<uint64_t> block_offsets;  /* file offset of each block */
    uint64_t trailer_offset;
};
ZlibFixture EncodeZlib(const Bytes &inflated, uint64_t data_start, uint32_t block_size, double bias);

/* V0 a number (the case's index from 0) and V1 a string of width bytes, a case for each
   text (padded with blanks); wider than 255, a very long string of 255-byte segments that
   7.14 joins. */
Bytes FileOfStrings(int32_t width, int32_t compression, const std::vector<std::string> &texts);

/* Sets the little-endian word of 4 or 8 bytes at offset. */
void SetWord64(Bytes *bytes, size_t offset, uint64_t value);
void SetWord32(Bytes *bytes, size_t offset, uint32_t value);

#endif
