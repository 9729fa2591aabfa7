#ifndef MORVANIK_UNIT_STREAM_H
#define MORVANIK_UNIT_STREAM_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "data/data_fault.h"
#include "data/data_layout.h"
#include "data/zlib_blocks.h"
#include "data/zlib_prefetch.h"

/* What made a unit: a raw 8-byte unit from the file, or a bytecode command that
   stands for one. The kind matters to the variable the unit belongs to: a numeric
   command in a string unit, or blanks in a numeric one, is damage. */
enum UnitKind {
    UNIT_RAW = 0,
    UNIT_NUMBER = 1,      /* commands 1..251: command - bias */
    UNIT_BLANKS = 2,      /* command 254: eight spaces */
    UNIT_SYSMIS = 3       /* command 255 */
};

enum { UNIT_SIZE = SAV_VALUE_SIZE };

/*
 * The case data of any of the three layouts as one stream of 8-byte units, decoded in
 * order and handed out whole cases at a time. Each unit comes as its 8 bytes as the file
 * would hold them uncompressed (a number's little-endian IEEE bytes, or a string's
 * bytes), and its kind.
 *
 * The mapped bytes are only ever read under the fault guard, so a file that shrinks
 * while it is read gives a fault, never a crash: whole bytecode groups by a decoder
 * that owns nothing, straight from the mapping; everything else by guarded copies into
 * the stream's own buffers, on which inflating and the rest of decoding run. Memory
 * stays a chunk or a few blocks, whatever the size of the file.
 */
/* Where a stream tells how far it has read while it reads (UnitStreamReached's figure),
   every UNIT_STREAM_TOLD_BYTES or so, so that a reader on another thread can show it even
   while a single batch takes long: one case after a gigabyte of padding. */
struct StreamReading {
    void (*reached)(uint64_t offset, void *context);
    void *context;
};

enum { UNIT_STREAM_TOLD_BYTES = 16 << 20 };

struct UnitStream {
    /* Set by the stream's owner; NULL reached: told nowhere. Kept when the stream is
       opened again at another place, as a case batch does. */
    StreamReading reading = {NULL, NULL};
    uint64_t tell_at = 0;                /* what reached has come to when reading is next told */
    const unsigned char *view;
    uint64_t view_size;
    DataLayout layout;
    ZlibLayout zlib;

    std::vector<unsigned char> buffer;   /* the bytes being decoded, after a carried tail */
    uint64_t begin;                      /* position of the next undecoded byte in buffer */
    uint64_t end;                        /* end of the valid bytes in buffer */
    uint64_t buffer_stream_offset;       /* stream offset of buffer[0] */
    uint64_t next_source_offset;         /* file offset (or zlib block) to fetch next */
    bool source_done;

    ZlibInflater inflater;
    ZlibPrefetch *prefetch;              /* blocks inflated ahead by threads; NULL: inflated here */

    /* The bytecode group being worked through; index 8 means none. */
    unsigned char commands[8];
    int command_index;
    uint64_t command_offset;             /* stream offset of commands[0] */

    int64_t cases_read;
    uint64_t end_offset;                 /* where the data ended: the end code, or past the last byte */
    bool finished;
    DataFault fault;
};

/* Prepares to read the data that layout describes in the size bytes at view; the
   view must stay mapped while the stream is used. False with stream->fault set when
   the layout can't be read (the zlib header, trailer and descriptors are checked here). */
bool OpenUnitStream(const unsigned char *view, uint64_t size, const DataLayout *layout, UnitStream *stream);

/*
 * Decodes up to max_cases whole cases into units (8 bytes per unit, case_units units per
 * case) and kinds (one per unit) and returns how many it decoded. 0 means the stream is over: finished set when
 * it ended where the layout says it may, fault set otherwise. A case cut short is never
 * handed out: the fault names it.
 */
int64_t ReadCases(UnitStream *stream, unsigned char *units, unsigned char *kinds, int64_t max_cases);

/* As ReadCases, for uncompressed data in memory that no reading can fault (no mapping):
   the cases are left where they lie, *units set to the first of them. */
int64_t ReadCasesInPlace(UnitStream *stream, int64_t max_cases, const unsigned char **units);

/* A place where the decoding of bytecode can start afresh: a group that the data hold
   whole, the index among its commands of the next unit's, and the cases before it. */
struct GroupStart {
    uint64_t group_offset;   /* file offset of the group's commands; for zlib data, in the inflated stream */
    int index;
    int64_t cases_read;
};

/* The start of the data as such a place, when the data are bytecode. */
GroupStart FirstGroupStart(const DataLayout *layout);

/*
 * The place units units past start, by a walk over the commands alone (under the fault
 * guard), decoding nothing: far cheaper than decoding, so that the units between can be
 * decoded elsewhere meanwhile. The cases before it are start's and units' whole cases.
 * False where the walk meets anything but whole groups: the end code, the end of the
 * bytes, a page that can't be read; the decoding in order then finds what it is.
 * Uncompressed data are found by their offset alone (a start of index 0), as long as the
 * bytes hold the units; zlib's can't be walked.
 */
bool SkipUnits(const unsigned char *view, uint64_t size, const DataLayout *layout, const GroupStart *start,
               uint64_t units, GroupStart *next);

/* As OpenUnitStream, for the stream to go on from start as a stream that had read up to
   there would: the same units, faults and end. For zlib data the blocks are inflated as
   the stream reads them, none ahead. */
bool OpenUnitStreamAt(const unsigned char *view, uint64_t size, const DataLayout *layout, const GroupStart *start,
                      UnitStream *stream);

/* Where a stream stands, between two reads of whole cases, as a place to open another
   stream at. */
GroupStart StreamPlace(const UnitStream *stream);

/* How far into the file the stream has read, for progress: the file offset it fetches
   next, for zlib data the share of the compressed bytes that the blocks inflated are of
   all the blocks. */
uint64_t UnitStreamReached(const UnitStream *stream);

/* Releases the stream's buffers and zlib's state; safe on any opened stream. */
void CloseUnitStream(UnitStream *stream);

/* The stream offset (for zlib data, the offset into the inflated stream) of unit
   unit_index counted from the first unit of the data; found by decoding again from
   the start, so it is for reporting damage only. False when the unit can't be reached. */
bool LocateUnit(const unsigned char *view, uint64_t size, const DataLayout *layout, uint64_t unit_index,
                uint64_t *offset);

#endif
