#ifndef MORVANIK_BATCH_RING_H
#define MORVANIK_BATCH_RING_H

#include <stdint.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "data/case_batch.h"

/* Batches decoded and waiting, or held by the reader, at most: the reader holds one while
   the decoder fills the others, and the decoder's own batch is one more. */
enum { BATCH_RING_SLOTS = 3 };

struct RingSlot {
    std::vector<unsigned char> units;
    int64_t count;
    int64_t first_case;
};

/*
 * The batches of an opened case batch decoded ahead, in order, on a thread of its own,
 * while the reader works through the one it holds: each batch the decoder reads goes into
 * a free slot of the ring (its units swapped in, not copied). A fault in the mapping is
 * met by the decoder under its own fault guard and lands in the batch's fault as it
 * would on the reader's thread; an exception thrown there is thrown again to the reader.
 * Where no thread or memory for the slots can be had, the reader decodes each batch itself.
 */
struct BatchRing {
    CaseBatch *batch;
    RingSlot slots[BATCH_RING_SLOTS];
    std::thread decoder;
    bool ahead;                  /* the decoder thread runs */
    std::mutex lock;
    std::condition_variable decoded_more;
    std::condition_variable released_more;
    int64_t decoded;             /* batches in the slots so far, the last empty at the end */
    int64_t taken;               /* batches handed to the reader */
    int64_t released;            /* batches the reader is done with */
    bool stopping;
    bool ended;                  /* the reader has been handed the end */
    std::exception_ptr failure;
};

/* Starts decoding batch's cases ahead; the ring reads batch from now on, and the caller
   leaves it alone until StopBatchRing. */
void StartBatchRing(CaseBatch *batch, BatchRing *ring);

/* The next batch's rows, valid until the next call; false at the end of the cases or at
   damage, as NextCaseBatch's 0. */
bool NextRingRows(BatchRing *ring, CaseRows *rows);

/* Stops the decoder, wherever it stands, and waits for it; the batch is then the
   caller's again, its count, first_case and fault where the decoder left them. Safe to
   call more than once. */
void StopBatchRing(BatchRing *ring);

#endif
