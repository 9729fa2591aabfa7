#include "data/batch_ring.h"

#include <string.h>

#include <new>

#include "data/batch_starts.h"
#include "platform/threads_at_once.h"

/* With a digest, fewer workers than this digest what the leader decodes in order: the walk
   that hands out bytecode's decoding is work of its own, which a few cores can't spare.
   Uncompressed batches are found by their offset, with no walk: there each worker copies
   its own, which it digests while they are in its cache, rather than the leader copying
   them all for the workers to read again from another core's. */
static const int kWalkedDigestWorkers = 3;

static RingEnd EndOf(const CaseBatch *batch)
{
    RingEnd end;
    end.cases = batch->first_case + batch->count;
    end.fault = batch->fault;
    end.finished = batch->finished;
    return end;
}

/* The digest of a decoded slot's rows, the slot's units or the batch's that it came from,
   if the ring has one and the slot holds cases. */
static void RunDigest(BatchRing *ring, const RingSlot *slot, const unsigned char *units, int thread)
{
    if (ring->digest.run == NULL || slot->count <= 0)
        return;
    CaseRows rows = {ring->batch->source, units, slot->count, slot->first_case, slot->reached};
    ring->digest.run(&rows, (int)(slot->index % ring->slot_count), thread, ring->digest.context);
}

/* A slot's units digested; without unit slots MoveInto digested them already. */
static void DigestSlot(BatchRing *ring, const RingSlot *slot, int thread)
{
    if (ring->unit_slots)
        RunDigest(ring, slot, slot->units.data(), thread);
}

/* The batch decoded last, into slot: with unit slots its units go into the slot, the batch
   keeping the slot's old ones to decode the next into; without, the thread digests them
   where they are before anything more is decoded there. A batch short of its capacity ends
   the cases: its next read, which decodes nothing, says how. */
static void MoveInto(BatchRing *ring, CaseBatch *batch, RingSlot *slot, int thread)
{
    slot->count = batch->count;
    slot->first_case = batch->first_case;
    slot->reached = UnitStreamReached(&batch->stream);
    slot->last = batch->count < batch->capacity;
    if (ring->unit_slots)
        batch->units.swap(slot->units);
    else
        RunDigest(ring, slot, batch->units.data(), thread);
    if (slot->last) {
        NextCaseBatch(batch);
        slot->end = EndOf(batch);
    }
}

/* Puts a decoded slot out for the reader. */
static void Publish(BatchRing *ring, RingSlot *slot)
{
    std::lock_guard<std::mutex> hold(ring->lock);
    slot->ready = true;
    if (slot->last && (ring->last_index < 0 || slot->index < ring->last_index))
        ring->last_index = slot->index;
    ring->decoded_more.notify_all();
}

static void Fail(BatchRing *ring)
{
    std::lock_guard<std::mutex> hold(ring->lock);
    if (!ring->failure)
        ring->failure = std::current_exception();
    ring->decoded_more.notify_all();
}

/* The batch of a walked start, read afresh from there by a worker's own batch. */
static void DecodeFrom(CaseBatch *batch, const GroupStart *start)
{
    SeekCaseBatch(batch, start);
    NextCaseBatch(batch);
}

/* A batch for the workers: to decode from start, or with no start only to digest. */
static void PostJob(BatchRing *ring, int64_t index, const GroupStart *start)
{
    std::lock_guard<std::mutex> hold(ring->lock);
    RingJob *job = &ring->jobs[ring->job_count++];
    job->index = index;
    job->decode = start != NULL;
    if (start != NULL)
        job->start = *start;
    ring->jobs_more.notify_one();
}

static void Work(BatchRing *ring, RingWorker *worker, int thread)
{
    std::unique_lock<std::mutex> hold(ring->lock);
    for (;;) {
        ring->jobs_more.wait(hold, [&] { return ring->stopping || ring->job_count > 0; });
        if (ring->stopping)
            break;
        RingJob job = ring->jobs[0];
        ring->job_count--;
        memmove(ring->jobs, ring->jobs + 1, (size_t)ring->job_count * sizeof ring->jobs[0]);
        hold.unlock();
        RingSlot *slot = &ring->slots[job.index % ring->slot_count];
        try {
            if (job.decode) {
                DecodeFrom(&worker->batch, &job.start);
                MoveInto(ring, &worker->batch, slot, thread);
            }
            DigestSlot(ring, slot, thread);
        } catch (...) {
            Fail(ring);
            hold.lock();
            break;
        }
        Publish(ring, slot);
        hold.lock();
    }
}

/* Waits until batch index has a free slot and marks it as that batch's; false when the
   ring stops or the cases end before it. */
static bool ClaimSlot(BatchRing *ring, int64_t index)
{
    std::unique_lock<std::mutex> hold(ring->lock);
    ring->released_more.wait(hold, [&] {
        return ring->stopping || (ring->last_index >= 0 && index > ring->last_index) ||
               index - ring->released < ring->slot_count;
    });
    if (ring->stopping || (ring->last_index >= 0 && index > ring->last_index))
        return false;
    RingSlot *slot = &ring->slots[index % ring->slot_count];
    slot->index = index;
    slot->ready = false;
    return true;
}

/* Batches from index on, read in order by the ring's own batch, which starts afresh at
   start when one is given. */
static void DecodeInOrder(BatchRing *ring, int64_t index, const GroupStart *start)
{
    CaseBatch *batch = ring->batch;
    for (bool first = true;; first = false, index++) {
        if (!ClaimSlot(ring, index))
            return;
        RingSlot *slot = &ring->slots[index % ring->slot_count];
        if ((int64_t)ring->walked.size() == index)
            ring->walked.push_back(StreamPlace(&batch->stream));
        if (first && start != NULL)
            DecodeFrom(batch, start);
        else
            NextCaseBatch(batch);
        MoveInto(ring, batch, slot, 0);
        bool last = slot->last;
        if (ring->digest.run != NULL && ring->worker_count > 0 && ring->unit_slots) {
            PostJob(ring, index, NULL);
        } else {
            DigestSlot(ring, slot, 0);
            Publish(ring, slot);
        }
        if (last)
            return;
    }
}

/* Hands the batches to the workers as long as the walk finds where each starts. */
static void Lead(BatchRing *ring)
{
    try {
        const ValuesSource *source = ring->batch->source;
        bool few = ring->digest.run != NULL && ring->worker_count < kWalkedDigestWorkers &&
                   source->layout.compression == DATA_BYTECODE;
        if (ring->worker_count == 0 || source->layout.compression == DATA_ZLIB || few) {
            DecodeInOrder(ring, 0, NULL);
            return;
        }
        uint64_t batch_units = (uint64_t)ring->batch->capacity * (uint64_t)source->layout.case_units;
        /* A digest's workers take the batches faster than one walk hands them out. */
        BatchStartsPlan plan;
        plan.walkers = ring->digest.run != NULL ? (unsigned)ring->worker_count : 1;
        BatchStarts starts;
        OpenBatchStarts(source->file.view, source->file.size, &source->layout, batch_units, &plan, &starts);
        GroupStart start;
        NextBatchStart(&starts, &start);
        for (int64_t index = 0;; index++) {
            ring->walked.push_back(start);
            GroupStart next;
            if (!NextBatchStart(&starts, &next)) {
                DecodeInOrder(ring, index, &start);
                return;
            }
            if (!ClaimSlot(ring, index))
                return;
            PostJob(ring, index, &start);
            start = next;
        }
    } catch (...) {
        Fail(ring);
    }
}

/* Whether the ring's workers decode, each with a batch of its own: bytecode read straight
   from the mapping; with a digest, uncompressed data too. zlib's, which only the leader can
   inflate, they only digest. */
static bool WorkersDecode(const BatchRing *ring)
{
    int compression = ring->batch->source->layout.compression;
    return compression == DATA_BYTECODE || (compression != DATA_ZLIB && ring->digest.run != NULL);
}

static bool WorkersRun(const BatchRing *ring)
{
    return ring->batch->source->layout.compression == DATA_BYTECODE || ring->digest.run != NULL;
}

/* Workers, as many as can be had, each with its batch opened already where it decodes. */
static void StartWorkers(BatchRing *ring)
{
    if (!WorkersRun(ring))
        return;
    bool decode = WorkersDecode(ring);
    for (int w = 0; w < ring->workers_wanted; w++) {
        RingWorker *worker = &ring->workers[w];
        if (decode && !worker->opened)
            return;
        int thread = w + 1;
        if (!StartThread(&worker->thread, [ring, worker, thread] { Work(ring, worker, thread); }))
            return;   /* fewer workers, or none: the leader decodes what they can't */
        ring->worker_count++;
    }
}

/* Room for the slots and the workers' batches of this many bytes and more is made on
   several threads. */
static const uint64_t kRoomMadeApart = 4u << 20;

/* The slots' room and the workers' batches, up to a mebibyte or so each, made on as many
   threads as there are to be workers when the slots are large: each page is faulted in and
   cleared by the thread that makes it, rather than all of them one after the other before
   the first batch. False when there is no room for the slots. */
static bool MakeRoom(BatchRing *ring)
{
    for (int k = 0; k < ring->slot_count; k++) {
        ring->slots[k].ready = false;
        ring->slots[k].index = -1;
    }
    size_t units = ring->batch->units.size();
    bool decode = WorkersDecode(ring);
    uint64_t made = (ring->unit_slots ? (uint64_t)ring->slot_count : 0) + (decode ? (uint64_t)ring->workers_wanted : 0);
    size_t parts = WorkersRun(ring) && made * units >= kRoomMadeApart ? (size_t)ring->workers_wanted : 1;
    bool short_of_room[BATCH_RING_MOST_WORKERS] = {false};
    RunPartsAtOnce(parts, [&](size_t part, bool) {
        try {
            for (size_t k = part; k < (size_t)ring->slot_count && ring->unit_slots; k += parts)
                ring->slots[k].units.resize(units);
        } catch (const std::bad_alloc &) {
            short_of_room[part] = true;
        }
        for (size_t w = part; decode && w < (size_t)ring->workers_wanted; w += parts)
            ring->workers[w].opened = OpenCaseBatch(ring->batch->source, &ring->workers[w].batch);
    });
    for (size_t part = 0; part < parts; part++)
        if (short_of_room[part])
            return false;
    return true;
}

static void ReleaseSlots(BatchRing *ring)
{
    for (RingSlot &slot : ring->slots)
        std::vector<unsigned char>().swap(slot.units);
}

void StartBatchRing(CaseBatch *batch, BatchRing *ring)
{
    RingOptions options = {BATCH_RING_WORKERS, NULL};
    StartBatchRingWith(batch, &options, ring);
}

void StartBatchRingWith(CaseBatch *batch, const RingOptions *options, BatchRing *ring)
{
    int workers = options->workers > 0 ? options->workers : BATCH_RING_WORKERS;
    ring->digest = options->digest != NULL ? *options->digest : RingDigest{NULL, NULL};
    /* A digest's few workers digest the bytecode that the leader decodes in order (Lead),
       work as long as theirs: the leader is one of the threads asked for, and one worker
       more only took turns with it. */
    if (ring->digest.run != NULL && batch->source->layout.compression == DATA_BYTECODE &&
        workers < kWalkedDigestWorkers && workers > 1)
        workers--;
    ring->workers_wanted = workers < BATCH_RING_MOST_WORKERS ? workers : BATCH_RING_MOST_WORKERS;
    /* Batches its workers decode and digest themselves leave the slots nothing to hold but
       what the digest leaves, when the reader reads nothing else. */
    ring->unit_slots = !(options->rows_unread && ring->digest.run != NULL &&
                         batch->source->layout.compression != DATA_ZLIB &&
                         (ring->workers_wanted >= kWalkedDigestWorkers ||
                          batch->source->layout.compression == DATA_UNCOMPRESSED));
    /* A digest's batches take long enough that one worker kept from its core held up the
       rest: they go on with as many batches again waiting, or many more where the slots
       are small. */
    if (!ring->unit_slots)
        ring->slot_count = BATCH_RING_UNREAD_SLOTS_A_WORKER * ring->workers_wanted;
    else
        ring->slot_count = ring->digest.run != NULL ? 2 * ring->workers_wanted + 2
                                                    : ring->workers_wanted + (BATCH_RING_SLOTS - BATCH_RING_WORKERS);
    ring->batch = batch;
    ring->worker_count = 0;
    ring->ahead = false;
    ring->job_count = 0;
    ring->last_index = -1;
    ring->taken = 0;
    ring->released = 0;
    ring->stopping = false;
    ring->ended = false;
    ring->has_end = false;
    ring->failure = std::exception_ptr();
    ring->walked.clear();
    for (RingWorker &worker : ring->workers)
        worker.opened = false;
    try {
        /* No room for the slots, or no thread to spare for the leader: each batch decoded
           when it is asked for. */
        if (MakeRoom(ring)) {
            StartWorkers(ring);
            ring->ahead = StartThread(&ring->leader, [ring] { Lead(ring); });
        }
    } catch (const std::bad_alloc &) {
        /* the threads' own room: the same */
    }
    if (!ring->ahead) {
        StopBatchRing(ring);
        ring->ended = false;
    }
}

bool NextRingRows(BatchRing *ring, CaseRows *rows)
{
    if (ring->ended)
        return false;
    if (!ring->ahead) {
        ring->ended = NextCaseBatch(ring->batch) == 0;
        *rows = BatchRows(ring->batch);
        if (!ring->ended && ring->digest.run != NULL)
            ring->digest.run(rows, 0, 0, ring->digest.context);
        return !ring->ended;
    }
    std::unique_lock<std::mutex> hold(ring->lock);
    ring->released = ring->taken;
    ring->released_more.notify_all();
    const RingSlot *slot = &ring->slots[ring->taken % ring->slot_count];
    ring->decoded_more.wait(hold, [&] { return ring->failure || (slot->ready && slot->index == ring->taken); });
    if (!slot->ready || slot->index != ring->taken) {
        ring->ended = true;
        std::rethrow_exception(ring->failure);
    }
    ring->taken++;
    if (slot->last) {
        ring->ended = true;
        ring->has_end = true;
        ring->end = slot->end;
    }
    rows->source = ring->batch->source;
    rows->units = slot->units.data();
    rows->count = slot->count;
    rows->first_case = slot->first_case;
    rows->reached = slot->reached;
    return rows->count > 0;
}

int RingSlotOf(const BatchRing *ring)
{
    return ring->ahead && ring->taken > 0 ? (int)((ring->taken - 1) % ring->slot_count) : 0;
}

BatchRing::~BatchRing()
{
    StopBatchRing(this);
}

void StopBatchRing(BatchRing *ring)
{
    {
        std::lock_guard<std::mutex> hold(ring->lock);
        ring->stopping = true;
    }
    ring->released_more.notify_all();
    ring->jobs_more.notify_all();
    if (ring->leader.joinable())
        ring->leader.join();
    for (RingWorker &worker : ring->workers) {
        if (worker.thread.joinable())
            worker.thread.join();
        if (worker.opened)
            CloseCaseBatch(&worker.batch);
        worker.opened = false;
    }
    ring->worker_count = 0;
    if (ring->has_end) {
        ring->batch->first_case = ring->end.cases;
        ring->batch->count = 0;
        ring->batch->fault = ring->end.fault;
        ring->batch->finished = ring->end.finished;
    }
    ring->has_end = false;
    ring->ahead = false;
    ring->ended = true;
    ReleaseSlots(ring);
}
