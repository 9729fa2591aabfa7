#ifndef MORVANIK_DATA_CHECK_H
#define MORVANIK_DATA_CHECK_H

#include <stdint.h>

#include <atomic>
#include <string>

#include "data/data_layout.h"
#include "sav/sav_analysis.h"

/*
 * Whether a file's data end where the file says they do: a count of its cases without
 * decoding them, cheap enough to run beside the report's CRC. An uncompressed file
 * needs its size alone; bytecode a walk of the command bytes, which owns nothing and
 * so runs on the mapping under the fault guard.
 */
struct DataCheck {
    bool checked;          /* the dictionary could be read and the data walked */
    bool cut_short;        /* the data end inside a case, or before the case count; a
                              .zsav before the end its zlib header gives */
    std::string missing;   /* what is missing, in words, when cut short */
    std::string extra;     /* bytes after the last case the file says it holds, in
                              words: worth a warning, not a failure */
};

/*
 * How far a check run beside other work has come, for that work to tell, and its way to
 * stop the check. The check adds to passed the bytes it is through (the dictionary
 * once it is read, then the data as they are walked, a step at a time, so it may come to
 * somewhat more than the file's size), and once stop is set it gives up at its next step,
 * leaving the file unchecked. Atomics alone: the walk that adds to them runs under the
 * fault guard, which allows no lock.
 */
struct DataCheckProgress {
    std::atomic<uint64_t> passed{0};
    std::atomic<bool> stop{false};
};

/*
 * What a decoding of every case found, to spare the check its own walk of the same
 * bytes: the layout the cases were decoded by, the cases, and whether the decoding
 * came to the data's end where that layout says it may with nothing amiss. Data so
 * decoded hold whole cases up to the end code or the last byte, as many as the file
 * says, so the check's walk would find them whole.
 */
struct DataSeen {
    DataLayout layout = DataLayout();
    int64_t cases = 0;
    bool whole = false;
};

/* How the check reads its bytes, and what may spare or tell its walk. */
struct DataCheckOptions {
    /* The bytes are a mapping, read under the fault guard; false: bytes in memory the
       caller holds (a buffer, never a mapping), whose guard's cost is left out. */
    bool mapped = false;
    /* What a decoding of these very bytes found: their walk is left out where it came to
       their end whole by the check's own layout. NULL: they are walked. */
    const DataSeen *seen = NULL;
    DataCheckProgress *progress = NULL;   /* NULL: nothing told, nothing stops the walk */
};

/* Checks the data of the size bytes at view. */
void CheckDataEnd(const unsigned char *view, uint64_t size, const DataCheckOptions *options, DataCheck *check);

/* How the walk of bytecode is split: into parts of part_bytes (rounded down to whole
   units), walked by at most threads threads at once, the caller's among them. Bytes of a
   mapping are read under the fault guard. */
struct BytecodeWalkPlan {
    uint64_t part_bytes;
    unsigned threads;
    bool mapped;
};

/* What the walk counts: the units before the end code or the end of the bytes, and
   whether the data end inside a group or a raw unit. */
struct BytecodeUnits {
    uint64_t units;
    bool cut;
};

/* The walk of the bytecode data at start in the size bytes at view, as the check makes
   it; the plan changes the time it takes, never the count. False when a mapped byte
   couldn't be read. */
bool CountBytecodeUnits(const unsigned char *view, uint64_t size, uint64_t start, const BytecodeWalkPlan *plan,
                        BytecodeUnits *counted);

#endif
