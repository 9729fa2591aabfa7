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
   threads that decode bytecode batches side by side. A ring asked for more workers has two
   slots more than it has workers, with a digest twice as many and two: the leader's walk
   over a file of long answers hands out some eight batches a millisecond, about what eight
   workers digest, and each worker's room is a few mebibytes more. A digest whose reader
   reads nothing of the rows keeps no units in its slots, only what the digest leaves, and
   has eight slots a worker: a worker held from its core for a while then holds up no other
   until the rest are that many batches ahead. */
enum { BATCH_RING_SLOTS = 4, BATCH_RING_WORKERS = 2 };
enum { BATCH_RING_MOST_WORKERS = 8, BATCH_RING_UNREAD_SLOTS_A_WORKER = 8 };
enum { BATCH_RING_MOST_SLOTS = BATCH_RING_UNREAD_SLOTS_A_WORKER * BATCH_RING_MOST_WORKERS };

/* The threads of a ring that may run a digest: the leading thread (or the reader, where
   there is none) is 0, the workers 1 on. */
enum { BATCH_RING_MOST_THREADS = BATCH_RING_MOST_WORKERS + 1 };

/*
 * Work on each batch of at least one case, done by the ring's threads once it is decoded
 * and before the reader is handed it, so that work of the reader's own that doesn't depend
 * on the batch before is spread over the threads. run is called with the batch's rows, the
 * slot they lie in and the thread's number; what it leaves for the slot is the reader's
 * from the NextRingRows that hands it the batch (RingSlotOf) until the next.
 */
struct RingDigest {
    void (*run)(const CaseRows *rows, int slot, int thread, void *context);
    void *context;
};

struct RingOptions {
    int workers;                /* threads that decode side by side; 0: BATCH_RING_WORKERS */
    const RingDigest *digest;   /* NULL: none. With one, uncompressed data are decoded by the
                                   workers too, and zlib's, which only the leader can inflate,
                                   are digested by them */
    bool rows_unread = false;   /* with a digest, the reader takes only what it left for each
                                   slot, never the rows' units */
};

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
    uint64_t reached;      /* CaseRows' */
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
    bool decode;           /* from start; else only the digest of a batch decoded already */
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
    RingSlot slots[BATCH_RING_MOST_SLOTS];
    int slot_count = BATCH_RING_SLOTS;
    RingWorker workers[BATCH_RING_MOST_WORKERS];
    int workers_wanted = BATCH_RING_WORKERS;
    int worker_count = 0;
    RingDigest digest = {NULL, NULL};
    bool unit_slots = true;      /* the slots hold the batches' units; else each stays with the
                                    thread that decoded and digested it */
    std::thread leader;
    bool ahead;                  /* the leading thread runs */
    std::mutex lock;
    std::condition_variable decoded_more;
    std::condition_variable released_more;
    std::condition_variable jobs_more;
    RingJob jobs[BATCH_RING_MOST_SLOTS];
    int job_count;
    int64_t last_index;          /* the first batch known to be the last; -1 none yet */
    int64_t taken;               /* batches handed to the reader */
    int64_t released;            /* batches the reader is done with */
    bool stopping;
    bool ended;                  /* the reader has been handed the end */
    bool has_end = false;
    RingEnd end;
    std::exception_ptr failure;
    /* Where each batch starts, as the walk or the decoding in order found it. Filled by
       the leading thread; the caller's once the ring is stopped. */
    std::vector<GroupStart> walked;

    ~BatchRing();
};

/* Starts decoding batch's cases ahead; the ring reads batch from now on, and the caller
   leaves it alone until StopBatchRing. */
void StartBatchRing(CaseBatch *batch, BatchRing *ring);

/* The same with as many workers as options ask (up to BATCH_RING_MOST_WORKERS) and the
   digest they run. */
void StartBatchRingWith(CaseBatch *batch, const RingOptions *options, BatchRing *ring);

/* The next batch's rows, valid until the next call; false at the end of the cases or at
   damage, as NextCaseBatch's 0. */
bool NextRingRows(BatchRing *ring, CaseRows *rows);

/* The slot of the batch NextRingRows handed out last. */
int RingSlotOf(const BatchRing *ring);

/* Stops the decoding, wherever it stands, and waits for its threads; the batch is then the
   caller's again, its count, first_case and fault where the cases ended once the reader
   was handed the end. Safe to call more than once. */
void StopBatchRing(BatchRing *ring);

#endif
