#ifndef MORVANIK_ZLIB_BLOCKS_H
#define MORVANIK_ZLIB_BLOCKS_H

#include <stdint.h>

#include <vector>

#include "data/data_fault.h"

/* The zlib layout ($FL3): a header of three int64 at the data start, the blocks, and a
   trailer of 24 bytes plus a 24-byte descriptor per block, checked against each other
   and the file's size before any block is read. */
struct ZlibLayout {
    uint64_t header_offset;
    uint64_t trailer_offset;
    uint64_t trailer_length;
    uint32_t block_size;         /* what every block but the last inflates to */
    uint32_t block_count;
    uint64_t inflated_size;      /* the sum of the descriptors' uncompressed sizes */
    uint32_t largest_block;      /* the largest uncompressed size of a block */
    bool big_endian;             /* the order of the words of the header and trailer */
};

/* One block as its descriptor gives it. */
struct ZlibBlock {
    uint64_t inflated_offset;    /* offset of its first byte in the inflated stream */
    uint64_t compressed_offset;  /* file offset */
    uint32_t inflated_size;
    uint32_t compressed_size;
};

/* Blocks larger than this are refused: real writers use 0x3FF000 bytes, and a block
   is held whole in memory while it is decoded. */
enum { ZLIB_LARGEST_BLOCK_SIZE = 16 << 20 };

/* Where the zlib data at data_start end by their header's words (in the file's byte order): past the trailer it
   names, or past the header itself when the bytes end inside it. False when the header
   is read whole and names no place a writer could have put the trailer, or when a
   mapped byte couldn't be read. */
bool ZlibDataEnd(const unsigned char *view, uint64_t size, uint64_t data_start, bool big_endian, uint64_t *end);

/* Reads and checks the header at data_start, the trailer and every descriptor, with
   guarded copies out of the view; bias is the header's. False with *fault set when
   any of them disagrees with another or with the file's size. */
bool ReadZlibLayout(const unsigned char *view, uint64_t size, uint64_t data_start, double bias, bool big_endian,
                    ZlibLayout *layout, DataFault *fault);

/* The descriptor of block index (< layout->block_count), by a guarded copy. */
bool ReadZlibBlock(const unsigned char *view, uint64_t size, const ZlibLayout *layout, uint32_t index,
                   ZlibBlock *block, DataFault *fault);

/* Inflates one block. Owns zlib's state and the copy of the compressed bytes; never
   used under the fault guard, and only ever given bytes already copied out. */
struct ZlibInflater {
    void *stream;                        /* z_stream, allocated on first use */
    std::vector<unsigned char> input;
};

/*
 * Inflates the compressed bytes of block (compressed_size of them at compressed)
 * into out, which holds at least block->inflated_size bytes. A block that would
 * inflate past its stated size, ends short of it, is cut short, or fails its checksum
 * is a fault that names the block (index). Nothing is written past inflated_size.
 */
bool InflateZlibBlock(ZlibInflater *inflater, const ZlibBlock *block, uint32_t index, const unsigned char *compressed,
                      unsigned char *out, DataFault *fault);

/* The same, copying the block's compressed bytes out of the view first (guarded). */
bool InflateZlibBlockFromView(ZlibInflater *inflater, const unsigned char *view, uint64_t size,
                              const ZlibBlock *block, uint32_t index, unsigned char *out, DataFault *fault);

void ReleaseZlibInflater(ZlibInflater *inflater);

#endif
