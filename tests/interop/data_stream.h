#ifndef MORVANIK_TESTS_INTEROP_DATA_STREAM_H
#define MORVANIK_TESTS_INTEROP_DATA_STREAM_H

#include <stdint.h>

#include <string>
#include <vector>

/* The data of a real system file, decoded the way a full reader decodes them, so the
   test knows where they really end without looking for a byte 252 near the end. */

/* Bytecode-compressed data (compression 1): blocks of eight command bytes, each
   followed by the raw 8-byte values that its commands 253 call for. */
struct CompressedData {
    uint64_t value_count;       /* values decoded: numbers, raw values, blanks, system-missing */
    bool has_end_code;          /* a command 252 ended the stream */
    uint64_t end_code_offset;   /* its file offset */
    uint64_t stream_end;        /* offset just past the last byte the stream used */
};

/* Decodes from data_start. Returns false with *error set if a block or raw value is cut
   short by the end of the file. */
bool DecodeCompressedData(const std::vector<unsigned char> &file, uint64_t data_start, CompressedData *data,
                          std::string *error);

/* The offset of the last data byte, by the stream's own structure: the end code when
   nothing follows it but the padding of its block, otherwise the last byte of the file. */
uint64_t CompressedDataEnd(const std::vector<unsigned char> &file, const CompressedData &data);

#endif
