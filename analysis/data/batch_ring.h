#ifndef MORVANIK_BATCH_RING_H
#define MORVANIK_BATCH_RING_H

#include <stdint.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "data/case_batch.h"

/* Batches decoded and waiting, being decoded, or held by the reader, at most; and the
   threads that decode bytecode batches side by side. */
enum { BATCH_RING_SLOTS = 4, BATCH_RING_WORKERS = 2 };

/* How the cases ended, kept with the batch after which they did. */
struct RingEnd {
    int64_t cases;
    DataFault fault;
    bool finished;
};

struct RingSlot {
    std::vector<unsigned char> units;
    int64_t index;         /* the batch it holds or is to hold */
    bool ready;
    int64_t count;
    int64_t first_case;
    bool last;             /* the cases end after it */
    RingEnd end;
};

/* A thread that decodes, with a batch of its own, the bytecode batches whose start the
   walk over the commands found. */
struct RingWorker {
    CaseBatch batch;
    bool opened = false;
    std::thread thread;
};

struct RingJob {
    int64_t index;
    GroupStart start;
};

/*
 * The batches of an opened case batch decoded ahead, in order, while the reader works
 * through the one it holds. One thread leads: for bytecode it walks the commands alone to
 * find where each batch starts and hands the batches to the workers, which decode them side
 * by side, each with a batch of its own; where the walk can't go on, and for the other
 * layouts, it decodes the batches itself, in order. Each decoded batch goes into its slot
 * of the ring (its units swapped in, not copied). A fault in the mapping is met under the
 * guard of the thread that reads it and lands in the batch's fault as it would on the
 * reader's thread; an exception thrown there is thrown again to the reader. Where no thread
 * or memory for the slots can be had, the reader decodes each batch itself. However the
 * reader ends, a throw included, the ring's threads are stopped before it goes.
 */
struct BatchRing {
    CaseBatch *batch = NULL;
    RingSlot slots[BATCH_RING_SLOTS];
    RingWorker workers[BATCH_RING_WORKERS];
    int worker_count = 0;
    std::thread leader;
    bool ahead;                  /* the leading thread runs */
    std::mutex lock;
    std::condition_variable decoded_more;
    std::condition_variable released_more;
    std::condition_variable jobs_more;
    RingJob jobs[BATCH_RING_SLOTS];
    int job_count;
    int64_t last_index;          /* the first batch known to be the last; -1 none yet */
    int64_t taken;               /* batches handed to the reader */
    int64_t released;            /* batches the reader is done with */
    bool stopping;
    bool ended;                  /* the reader has been handed the end */
    bool has_end = false;
    RingEnd end;
    std::exception_ptr failure;
    /* Where each batch starts: bytecode's as far as the walk went, when workers read it;
       zlib's as the leading thread reads them. Filled by the leading thread; the caller's
       once the ring is stopped. */
    std::vector<GroupStart> walked;

    ~BatchRing();
};

/* Starts decoding batch's cases ahead; the ring reads batch from now on, and the caller
   leaves it alone until StopBatchRing. */
void StartBatchRing(CaseBatch *batch, BatchRing *ring);

/* The next batch's rows, valid until the next call; false at the end of the cases or at
   damage, as NextCaseBatch's 0. */
bool NextRingRows(BatchRing *ring, CaseRows *rows);

/* Stops the decoding, wherever it stands, and waits for its threads; the batch is then the
   caller's again, its count, first_case and fault where the cases ended once the reader
   was handed the end. Safe to call more than once. */
void StopBatchRing(BatchRing *ring);

#endif
