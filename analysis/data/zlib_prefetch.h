#ifndef MORVANIK_ZLIB_PREFETCH_H
#define MORVANIK_ZLIB_PREFETCH_H

#include <stdint.h>

#include "data/data_fault.h"
#include "data/zlib_blocks.h"

/*
 * The blocks of zlib data inflated ahead of the reader, in order, by worker threads:
 * each worker copies its block's bytes out of the view (under its own fault guard)
 * and inflates the copy outside it. A ring of slots bounds the memory: the blocks
 * being inflated or waiting to be read, whatever the file's size.
 */
struct ZlibPrefetch;

/* Threads that inflate blocks: 0 (the default) for one per core; the ring's memory
   bound may allow fewer. Set before the streams are opened. */
void SetZlibInflateThreads(int threads);

/* The number of workers a stream over layout would get, for the figures. */
int ZlibInflateThreads(const ZlibLayout *layout);

/* Starts inflating the blocks of layout; NULL when no thread can be started (the
   caller then inflates each block itself). */
ZlibPrefetch *StartZlibPrefetch(const unsigned char *view, uint64_t size, const ZlibLayout *layout);

/* Copies block index, inflated, to out (room for layout->largest_block bytes), once
   its worker has it; the blocks must be taken in order. *length gets its size. False
   with *fault set when the block could not be read or inflated. */
bool TakeZlibBlock(ZlibPrefetch *prefetch, uint32_t index, unsigned char *out, uint64_t *length, DataFault *fault);

/* Stops the workers, waits for them, and frees everything. */
void StopZlibPrefetch(ZlibPrefetch *prefetch);

#endif
