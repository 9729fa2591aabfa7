/*
 * Reads the zlib layout of the data and inflates its blocks. ReadZlibLayout goes from the header
 * to the trailer to the descriptors, each step resting on offsets the step before has checked, and
 * fills the ZlibLayout that ReadZlibBlock then finds single descriptors by. Compressed bytes are
 * copied out of the view before zlib sees them, and a ZlibInflater carries zlib's state and the
 * input buffer from block to block until ReleaseZlibInflater. Failures are told through a
 * DataFault, except in ZlibDataEnd, which only answers where the data end.
 */
#include "data/zlib_blocks.h"

#include <zlib.h>

#include <new>

#include "data/view_copy.h"
#include "sav/byte_reader.h"
#include "sav/offset_format.h"

enum {
    ZLIB_HEADER_SIZE = 24,         /* three int64 */
    ZLIB_TRAILER_FIXED_SIZE = 24,  /* bias, zero, block size, block count */
    ZLIB_DESCRIPTOR_SIZE = 24,
    DESCRIPTORS_PER_COPY = 256,
    /* deflate makes at most 258 bytes of a match of two bits or so: 1032 to 1 */
    LARGEST_DEFLATE_RATIO = 1032,
    // Two bytes of zlib header and the four of the Adler-32 checksum at the stream's end.
    ZLIB_STREAM_OVERHEAD = 6
};

/* A reading of the header, trailer or descriptors that runs past the file's end. */
static bool CutShort(DataFault *fault, int kind, uint64_t offset, const char *what)
{
    SetDataFault(fault, kind, 0, offset, -1, "the %s at offset " OFFSET_FORMAT " runs past the end of the file", what,
                 (unsigned long long)offset);
    return false;
}

// The kind and the name in what serve only a range past the file's end. When the range fits but
// the reading failed, CopyFromView has already set the fault as a read fault, which must not be
// overwritten here.
static bool CopyOrFault(const unsigned char *view, uint64_t size, uint64_t offset, void *dest, uint64_t count,
                        DataFault *fault, int kind, const char *what)
{
    bool fits = false;
    if (CopyFromView(view, size, offset, dest, count, fault, &fits))
        return true;
    return fits ? false : CutShort(fault, kind, offset, what);
}

/* zlib's own bound on what deflate can make of n bytes at worst is far below this;
   a descriptor stating more lies about one of its sizes. */
static uint64_t LargestCompressedSize(uint64_t inflated_size)
{
    // 7000 inflated bytes allow 7000 + 1000 + 11 = 8011 compressed ones, and an empty block still
    // 11. The sum is taken in 64 bits, so the largest 32-bit size doesn't wrap.
    return inflated_size + inflated_size / 7 + 11;
}

static void DecodeDescriptor(const unsigned char *p, bool big, ZlibBlock *block)
{
    block->inflated_offset = LoadU64In(p, big);
    block->compressed_offset = LoadU64In(p + 8, big);
    block->inflated_size = LoadU32In(p + 16, big);
    block->compressed_size = LoadU32In(p + 20, big);
}

/*
 * Each block must start where the one before it ended, in the file and in the inflated
 * stream (whose offsets count from the header's own offset, as the writers do), inflate
 * to the block size unless it is the last, and be no larger compressed than deflate can
 * make it.
 */
static bool CheckDescriptor(const ZlibLayout *layout, const ZlibBlock *block, uint32_t index,
                            uint64_t expected_inflated, uint64_t expected_compressed, uint64_t descriptor_offset,
                            DataFault *fault)
{
    // The first check that fails names the problem, so the order matters: a wrong offset is told
    // before a wrong size. The last check bounds the other direction: 10 compressed bytes can
    // state at most (10 + 6) * 1032 = 16512 inflated ones, multiplied in 64 bits.
    const char *problem = NULL;
    if (block->inflated_offset != expected_inflated)
        problem = "an uncompressed offset other than where the block before it ends";
    else if (block->compressed_offset != expected_compressed)
        problem = "a compressed offset other than where the block before it ends";
    else if (block->inflated_size > layout->block_size)
        problem = "an uncompressed size larger than the trailer's block size";
    else if (index + 1 < layout->block_count && block->inflated_size != layout->block_size)
        problem = "an uncompressed size other than the trailer's block size, though it is not the last block";
    else if (block->compressed_size == 0 || block->compressed_size > LargestCompressedSize(block->inflated_size))
        problem = "a compressed size that no deflate stream of its uncompressed size can have";
    else if ((uint64_t)block->inflated_size >
             ((uint64_t)block->compressed_size + ZLIB_STREAM_OVERHEAD) * LARGEST_DEFLATE_RATIO)
        problem = "an uncompressed size that no deflate stream of its compressed size can reach";
    if (problem == NULL)
        return true;
    SetDataFault(fault, DATA_FAULT_ZLIB_DESCRIPTOR, 0, descriptor_offset, (int32_t)index,
                 "zlib block %lu: its descriptor at offset " OFFSET_FORMAT " gives %s (uncompressed offset " OFFSET_FORMAT
                 ", size %lu; compressed offset " OFFSET_FORMAT ", size %lu)",
                 (unsigned long)index, (unsigned long long)descriptor_offset, problem,
                 (unsigned long long)block->inflated_offset, (unsigned long)block->inflated_size,
                 (unsigned long long)block->compressed_offset, (unsigned long)block->compressed_size);
    return false;
}

// Walks the descriptors in file order, carrying the offsets at which the next block has to start.
// On the way it finds the largest block and the inflated total, which are complete only when it
// returns true.
static bool CheckDescriptors(const unsigned char *view, uint64_t size, ZlibLayout *layout, DataFault *fault)
{
    // 256 descriptors of 24 bytes, 6144 bytes of stack, however many blocks the file has. Each
    // guarded copy then serves many descriptors.
    unsigned char copy[DESCRIPTORS_PER_COPY * ZLIB_DESCRIPTOR_SIZE];
    uint64_t descriptors = layout->trailer_offset + ZLIB_TRAILER_FIXED_SIZE;
    // With the header at offset 1000 the first block must state 1000 as its uncompressed offset
    // and 1024 as its compressed one. If it inflates to 5000 bytes from 300, the second must state
    // 6000 and 1324.
    uint64_t expected_inflated = layout->header_offset;
    uint64_t expected_compressed = layout->header_offset + ZLIB_HEADER_SIZE;
    for (uint32_t first = 0; first < layout->block_count; first += DESCRIPTORS_PER_COPY) {
        // 600 blocks are taken as 256, 256 and 88.
        uint32_t count = layout->block_count - first;
        if (count > DESCRIPTORS_PER_COPY)
            count = DESCRIPTORS_PER_COPY;
        uint64_t offset = descriptors + (uint64_t)first * ZLIB_DESCRIPTOR_SIZE;
        if (!CopyOrFault(view, size, offset, copy, (uint64_t)count * ZLIB_DESCRIPTOR_SIZE, fault,
                         DATA_FAULT_ZLIB_TRAILER, "zlib block descriptors"))
            return false;
        for (uint32_t i = 0; i < count; i++) {
            ZlibBlock block;
            DecodeDescriptor(copy + (uint64_t)i * ZLIB_DESCRIPTOR_SIZE, layout->big_endian, &block);
            if (!CheckDescriptor(layout, &block, first + i, expected_inflated, expected_compressed,
                                 offset + (uint64_t)i * ZLIB_DESCRIPTOR_SIZE, fault))
                return false;
            expected_inflated += block.inflated_size;
            expected_compressed += block.compressed_size;
            if (block.inflated_size > layout->largest_block)
                layout->largest_block = block.inflated_size;
        }
    }
    // Together with the checks block by block this leaves no gap and no overlap between header and
    // trailer. With no blocks at all the trailer must follow the header directly.
    if (expected_compressed != layout->trailer_offset) {
        SetDataFault(fault, DATA_FAULT_ZLIB_TRAILER, 0, layout->trailer_offset, -1,
                     "the zlib blocks end at offset " OFFSET_FORMAT ", but the trailer is at offset " OFFSET_FORMAT,
                     (unsigned long long)expected_compressed, (unsigned long long)layout->trailer_offset);
        return false;
    }
    // The stated offsets count from the header's offset, so it is taken off again to leave the
    // plain sum of the sizes.
    layout->inflated_size = expected_inflated - layout->header_offset;
    return true;
}

/* found and expected are offsets, in the report's form, when offsets is set. */
static bool LayoutFault(DataFault *fault, int kind, uint64_t offset, const char *text, uint64_t found,
                        uint64_t expected, bool offsets = false)
{
    // Both formats take the same three arguments, a text and two 64-bit numbers, so one call
    // serves either.
    SetDataFault(fault, kind, 0, offset, -1,
                 offsets ? "%s: " OFFSET_FORMAT " where " OFFSET_FORMAT " belongs" : "%s: %llu where %llu belongs", text,
                 (unsigned long long)found, (unsigned long long)expected);
    return false;
}

/* Either bias may be anything a hostile file holds: -2^63 in the trailer, a NaN or a
   huge number in the header. They are shown as the words they would be in two's
   complement, without the casts that are undefined outside a word's range; what no
   word can stand for (NaN, beyond 2^64) shows as the x86 conversion's own 2^63. */
static uint64_t BiasShown(double bias)
{
    const double two_to_63 = 9223372036854775808.0;
    if (bias >= 0 && bias < 2 * two_to_63)
        return (uint64_t)bias;
    // -100.0 goes through int64_t and shows as 2^64 - 100. A NaN fails both comparisons and falls
    // to the last return.
    if (bias < 0 && bias >= -two_to_63)
        return (uint64_t)(int64_t)bias;
    return (uint64_t)1 << 63;
}

bool ZlibDataEnd(const unsigned char *view, uint64_t size, uint64_t data_start, bool big_endian, uint64_t *end)
{
    uint64_t blocks_start = data_start + ZLIB_HEADER_SIZE;
    // data_start is compared with size first because the subtraction would wrap if it lay past the
    // end.
    if (data_start > size || size - data_start < (uint64_t)ZLIB_HEADER_SIZE) {
        *end = blocks_start;
        return true;
    }
    unsigned char header[ZLIB_HEADER_SIZE];
    DataFault fault;
    bool fits = false;
    if (!CopyFromView(view, size, data_start, header, sizeof header, &fault, &fits))
        return false;
    // Words in the header's order: its own offset, the trailer's offset, the trailer's length.
    uint64_t trailer_offset = LoadU64In(header + 8, big_endian), trailer_length = LoadU64In(header + 16, big_endian);
    // The last condition keeps the sum below from wrapping. The end is not compared with size, so
    // it may lie past the bytes there are; on false it is left unset.
    if (LoadU64In(header, big_endian) != data_start || trailer_offset < blocks_start || trailer_length > UINT64_MAX - trailer_offset)
        return false;
    *end = trailer_offset + trailer_length;
    return true;
}

// The layout is filled while it is being checked, so after a false return it holds only part of
// its values and is not to be used.
bool ReadZlibLayout(const unsigned char *view, uint64_t size, uint64_t data_start, double bias, bool big_endian,
                    ZlibLayout *layout, DataFault *fault)
{
    unsigned char header[ZLIB_HEADER_SIZE];
    if (!CopyOrFault(view, size, data_start, header, sizeof header, fault, DATA_FAULT_ZLIB_HEADER,
                     "zlib header"))
        return false;
    layout->big_endian = big_endian;
    layout->header_offset = LoadU64In(header, big_endian);
    layout->trailer_offset = LoadU64In(header + 8, big_endian);
    layout->trailer_length = LoadU64In(header + 16, big_endian);
    if (layout->header_offset != data_start)
        return LayoutFault(fault, DATA_FAULT_ZLIB_HEADER, data_start, "the zlib header gives its own offset as",
                           layout->header_offset, data_start, true);
    uint64_t blocks_start = data_start + ZLIB_HEADER_SIZE;
    // A trailer offset equal to size passes here. The length must then be 0, and the copy of the
    // trailer's 24 bytes fails as running past the end.
    if (layout->trailer_offset < blocks_start || layout->trailer_offset > size)
        return LayoutFault(fault, DATA_FAULT_ZLIB_HEADER, data_start,
                           "the zlib header puts the trailer outside the file, at offset", layout->trailer_offset,
                           size, true);
    // The subtraction can't wrap, as the check above holds the trailer's offset to size at most.
    if (layout->trailer_length != size - layout->trailer_offset)
        return LayoutFault(fault, DATA_FAULT_ZLIB_HEADER, data_start,
                           "the zlib header's trailer length doesn't reach the end of the file:",
                           layout->trailer_length, size - layout->trailer_offset);

    unsigned char trailer[ZLIB_TRAILER_FIXED_SIZE];
    if (!CopyOrFault(view, size, layout->trailer_offset, trailer, sizeof trailer, fault, DATA_FAULT_ZLIB_TRAILER,
                     "zlib trailer"))
        return false;
    int64_t trailer_bias = (int64_t)LoadU64In(trailer, big_endian);
    uint64_t zero = LoadU64In(trailer + 8, big_endian);
    layout->block_size = LoadU32In(trailer + 16, big_endian);
    layout->block_count = LoadU32In(trailer + 20, big_endian);
    // CheckDescriptors only ever raises this, so it has to start from zero.
    layout->largest_block = 0;
    // The trailer holds the bias negated: -100 there matches 100.0 in the header. It is converted
    // to double before the negation, because -2^63 has no positive counterpart in int64_t.
    if (-(double)trailer_bias != bias)
        return LayoutFault(fault, DATA_FAULT_ZLIB_TRAILER, layout->trailer_offset,
                           "the zlib trailer's bias, negated, differs from the header's:",
                           0 - (uint64_t)trailer_bias, BiasShown(bias));
    if (zero != 0)
        return LayoutFault(fault, DATA_FAULT_ZLIB_TRAILER, layout->trailer_offset,
                           "the zlib trailer's second word is", zero, 0);
    // Every descriptor is later held to this block size, so the limit also bounds the buffer a
    // single block needs. The fault shows the size that writers use as the one that belongs, not
    // the limit.
    if (layout->block_size == 0 || layout->block_size > ZLIB_LARGEST_BLOCK_SIZE)
        return LayoutFault(fault, DATA_FAULT_ZLIB_TRAILER, layout->trailer_offset,
                           "the zlib trailer's block size is out of range (at most 16 MiB):", layout->block_size,
                           0x3FF000);
    // Three blocks need 24 + 3 * 24 = 96 bytes. The length is already known to reach exactly to
    // the file's end, so this ties the block count to bytes the file has before the descriptors
    // are walked.
    uint64_t expected_length = ZLIB_TRAILER_FIXED_SIZE + (uint64_t)layout->block_count * ZLIB_DESCRIPTOR_SIZE;
    if (layout->trailer_length != expected_length)
        return LayoutFault(fault, DATA_FAULT_ZLIB_TRAILER, layout->trailer_offset,
                           "the zlib trailer's length disagrees with its block count:", layout->trailer_length,
                           expected_length);
    return CheckDescriptors(view, size, layout, fault);
}

// The layout keeps no table of descriptors, so each is read from the view when its block is due.
// Block 2's lies 24 + 2 * 24 = 72 bytes past the trailer's start.
bool ReadZlibBlock(const unsigned char *view, uint64_t size, const ZlibLayout *layout, uint32_t index,
                   ZlibBlock *block, DataFault *fault)
{
    unsigned char copy[ZLIB_DESCRIPTOR_SIZE];
    uint64_t offset = layout->trailer_offset + ZLIB_TRAILER_FIXED_SIZE + (uint64_t)index * ZLIB_DESCRIPTOR_SIZE;
    if (!CopyOrFault(view, size, offset, copy, sizeof copy, fault, DATA_FAULT_ZLIB_TRAILER,
                     "zlib block descriptor"))
        return false;
    DecodeDescriptor(copy, layout->big_endian, block);
    return true;
}

static bool BlockFault(DataFault *fault, const ZlibBlock *block, uint32_t index, const char *problem)
{
    SetDataFault(fault, DATA_FAULT_ZLIB_BLOCK, 0, block->compressed_offset, (int32_t)index,
                 "zlib block %lu at offset " OFFSET_FORMAT " (%lu bytes, %lu inflated) %s", (unsigned long)index,
                 (unsigned long long)block->compressed_offset, (unsigned long)block->compressed_size,
                 (unsigned long)block->inflated_size, problem);
    return false;
}

// The whole block goes through inflate in one call, with the stated sizes as the room on both
// sides. What is left of either afterwards tells which way the block disagrees with its
// descriptor.
bool InflateZlibBlock(ZlibInflater *inflater, const ZlibBlock *block, uint32_t index, const unsigned char *compressed,
                      unsigned char *out, DataFault *fault)
{
    z_stream *z = (z_stream *)inflater->stream;
    if (z == NULL) {
        // The parentheses zero the struct: inflateInit reads the allocator and input fields, and
        // null allocators make zlib use its own.
        z = new (std::nothrow) z_stream();
        if (z == NULL || inflateInit(z) != Z_OK) {
            delete z;
            SetDataFault(fault, DATA_FAULT_MEMORY, 0, block->compressed_offset, (int32_t)index,
                         "zlib could not be set up for block %lu", (unsigned long)index);
            return false;
        }
        // Kept only once inflateInit has succeeded, so inflateEnd is never called on a state that
        // wasn't set up, and after a failure the next block tries again. Later blocks reset this
        // state instead of allocating a new one.
        inflater->stream = z;
    } else if (inflateReset(z) != Z_OK) {
        return BlockFault(fault, block, index, "could not be inflated: zlib's state could not be reset");
    }
    // The cast drops const only because zlib declares next_in without it; inflate doesn't write to
    // its input.
    z->next_in = (Bytef *)compressed;
    z->avail_in = block->compressed_size;
    z->next_out = out;
    // This is what keeps inflate from writing past the stated size.
    z->avail_out = block->inflated_size;
    int result = inflate(z, Z_FINISH);
    if (result == Z_STREAM_END) {
        // A block stated as 1000 bytes whose stream ends after 900 leaves 100 here.
        if (z->avail_out != 0)
            return BlockFault(fault, block, index, "inflates to fewer bytes than its descriptor says");
        if (z->avail_in != 0)
            return BlockFault(fault, block, index, "ends its zlib stream before its compressed bytes end");
        return true;
    }
    if (result == Z_DATA_ERROR)
        return BlockFault(fault, block, index, "is not a valid zlib stream, or fails its checksum");
    if (result == Z_MEM_ERROR)
        return BlockFault(fault, block, index, "could not be inflated: out of memory");
    /* Z_BUF_ERROR: the output is full, or the input ran out first. With the output full,
       one byte of room more tells whether the stream had more to give. */
    if (z->avail_out == 0) {
        // A second call with one byte of room goes on from where the first stopped. If a block
        // stated as 1000 bytes holds 1001, the spare byte is filled and the block is refused; if
        // only the stream's end was left to read, the byte stays unused and the block is good.
        unsigned char spare;
        z->next_out = &spare;
        z->avail_out = sizeof spare;
        result = inflate(z, Z_FINISH);
        if (z->avail_out == 0)
            return BlockFault(fault, block, index, "inflates past the size its descriptor says");
        if (result == Z_STREAM_END && z->avail_in == 0)
            return true;
        if (result == Z_STREAM_END)
            return BlockFault(fault, block, index, "ends its zlib stream before its compressed bytes end");
        if (result == Z_DATA_ERROR)
            return BlockFault(fault, block, index, "is not a valid zlib stream, or fails its checksum");
    }
    // A stream that lost its last bytes comes here, with output room left over or, if only its end
    // is missing, with the output full and the spare byte unused.
    return BlockFault(fault, block, index, "is cut short: its zlib stream doesn't end");
}

bool InflateZlibBlockFromView(ZlibInflater *inflater, const unsigned char *view, uint64_t size,
                              const ZlibBlock *block, uint32_t index, unsigned char *out, DataFault *fault)
{
    try {
        // The buffer grows and never shrinks, so a run of blocks soon stops allocating. It may be
        // longer than the block at hand, which is why the length is taken from compressed_size and
        // not from the vector.
        if (inflater->input.size() < block->compressed_size)
            inflater->input.resize(block->compressed_size);
    } catch (const std::bad_alloc &) {
        // A failed allocation becomes a fault that names the block, so bad_alloc doesn't reach the
        // caller.
        SetDataFault(fault, DATA_FAULT_MEMORY, 0, block->compressed_offset, (int32_t)index,
                     "no memory for zlib block %lu", (unsigned long)index);
        return false;
    }
    if (!CopyOrFault(view, size, block->compressed_offset, inflater->input.data(), block->compressed_size, fault,
                     DATA_FAULT_ZLIB_BLOCK, "zlib block"))
        return false;
    return InflateZlibBlock(inflater, block, index, inflater->input.data(), out, fault);
}

void ReleaseZlibInflater(ZlibInflater *inflater)
{
    z_stream *z = (z_stream *)inflater->stream;
    if (z != NULL) {
        inflateEnd(z);
        delete z;
    }
    // With the pointer cleared a second release does nothing, and the inflater can be used again,
    // setting zlib up anew.
    inflater->stream = NULL;
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<unsigned char>().swap(inflater->input);
}
