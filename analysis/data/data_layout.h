#ifndef MORVANIK_DATA_LAYOUT_H
#define MORVANIK_DATA_LAYOUT_H

#include <stdint.h>

#include "sav/sav_format.h"

/* How the cases are stored: the values of the header's compression field. */
enum DataCompression {
    DATA_UNCOMPRESSED = SAV_COMPRESSION_NONE,
    DATA_BYTECODE = SAV_COMPRESSION_BYTECODE,
    DATA_ZLIB = SAV_COMPRESSION_ZLIB
};

/* The facts that reading the case data needs, from the header and the dictionary. */
struct DataLayout {
    int32_t compression;     /* a DataCompression */
    double bias;             /* bytecode commands 1..251 stand for command - bias */
    uint64_t data_start;     /* file offset just past the termination record */
    uint64_t file_size;
    int64_t case_units;      /* 8-byte units per case, counted from the variable records */
    int64_t case_count;      /* cases the file says it holds (header or 7.16), -1 unknown */
    bool big_endian;         /* numbers, and the zlib header and trailer, are big-endian */
};

/* "uncompressed", "bytecode-compressed", "zlib-compressed", or "compression N" for
   another value; text holds at least DATA_STORAGE_NAME_SIZE bytes. */
enum { DATA_STORAGE_NAME_SIZE = 32 };
void DataStorageName(int32_t compression, char *text, uint64_t size);

#endif
