#ifndef MORVANIK_DATA_BATCH_STARTS_H
#define MORVANIK_DATA_BATCH_STARTS_H

#include <stdint.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "data/data_layout.h"
#include "data/unit_stream.h"

/* A group of bytecode commands a walk stood at, and the units before it. */
struct WalkMark {
    uint64_t at;
    uint64_t units;
};

/* One part of the data walked on a thread of its own from a place that may not be a group
   at all: its marks count units from its own start, and hold for the data only from where
   the walk of the parts before meets one of them. */
struct StartsPart {
    uint64_t begin;
    uint64_t limit;
    std::vector<WalkMark> marks;   /* room sized before the walk */
    uint64_t marked;
    WalkMark end;                  /* where it stopped: at or past limit, or where it ended */
    bool ended;                    /* at a group holding the end code, or too few bytes left */
    bool whole;                    /* walked to its stop, neither faulted nor stopped */
    std::atomic<bool> done{false}; /* the walker has left the part: the fields above are set */
    std::thread thread;
};

/*
 * Where each batch of bytecode data starts, found in order as SkipUnits finds them one
 * after the other from the first group, batch_units apart: the same starts, and the same
 * last one, after which a walk meets the end code or the end of whole groups. A long file
 * is split into parts walked side by side, each by one thread, the caller's walking the
 * first a slice at a time so that the first starts come at once; the caller then carries
 * its walk into each next part until it meets a mark of that part's walker, from where
 * the part's marks hold once moved by the units counted before. A walker not done when the
 * caller's walk comes to its part is not waited for: the caller walks on through the part
 * a slice at a time, and meets the walker's marks once it is done. A batch's start is then
 * found by a short walk from the last mark before it. Where the parts can't be had (a
 * short file, no threads, no memory), each start is walked to from the one before.
 */
struct BatchStarts {
    const unsigned char *view;
    uint64_t size;                 /* the bytes a walk may read */
    DataLayout layout;
    uint64_t batch_units;
    int64_t batch_cases;
    int64_t next;                  /* the index of the start to be found next */
    GroupStart last;               /* the start found last */
    bool split;
    bool failed;                   /* a page couldn't be read: no more starts */
    unsigned mark_shift;           /* a mark at the first group of each 2^shift bytes */
    std::vector<WalkMark> joined;  /* marks of the data, in order */
    uint64_t joined_count;
    uint64_t cursor;               /* the mark the last start was found from */
    WalkMark reach;                /* every unit before reach.units can be found */
    bool ended;                    /* the walk can't go past reach */
    size_t part;                   /* the part the caller's walk is in */
    uint64_t meet_next;            /* the first mark of that part not yet passed */
    std::unique_ptr<StartsPart[]> parts;
    size_t part_count = 0;
    std::atomic<bool> stop{false};

    ~BatchStarts();
};

/* How the walk is split; the starts are the same whatever is chosen here. */
struct BatchStartsPlan {
    unsigned walkers = 1;          /* parts walked side by side; fewer than 2: none */
    uint64_t least_split = 0;      /* data shorter than this are walked from start to start;
                                      0: some mebibytes */
    unsigned least_mark_shift = 0; /* marks at least 2^shift bytes apart; 0: some kilobytes */
    bool on_threads = true;        /* the parts after the first walked on threads of their own;
                                      else on the caller's, all before the first start */
};

/* Prepares to find the starts of batches of batch_units units (whole cases of the layout)
   in the size bytes at view, walked as plan says. */
void OpenBatchStarts(const unsigned char *view, uint64_t size, const DataLayout *layout, uint64_t batch_units,
                     const BatchStartsPlan *plan, BatchStarts *starts);

/* The next batch's start, the first group of the data first; false once the walk to it
   would meet the end code, the end of whole groups, or a page that can't be read. */
bool NextBatchStart(BatchStarts *starts, GroupStart *start);

/* Stops the walkers wherever they stand and waits for them. Safe to call more than once. */
void CloseBatchStarts(BatchStarts *starts);

#endif
