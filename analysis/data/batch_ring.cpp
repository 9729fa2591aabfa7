#include "data/batch_ring.h"

#include <new>
#include <system_error>

/* Decodes the batch after the last, into the units of slot's ring place; the batch keeps
   the slot's old units to decode the next into. */
static void DecodeInto(CaseBatch *batch, RingSlot *slot)
{
    NextCaseBatch(batch);
    batch->units.swap(slot->units);
    slot->count = batch->count;
    slot->first_case = batch->first_case;
}

static void Decode(BatchRing *ring)
{
    std::unique_lock<std::mutex> hold(ring->lock);
    for (;;) {
        int64_t next = ring->decoded;
        ring->released_more.wait(hold, [&] { return ring->stopping || next - ring->released < BATCH_RING_SLOTS; });
        if (ring->stopping)
            break;
        RingSlot *slot = &ring->slots[next % BATCH_RING_SLOTS];
        hold.unlock();
        bool over = true;
        try {
            DecodeInto(ring->batch, slot);
            over = slot->count == 0;
        } catch (...) {
            hold.lock();
            ring->failure = std::current_exception();
            ring->decoded_more.notify_all();
            break;
        }
        hold.lock();
        ring->decoded = next + 1;
        ring->decoded_more.notify_all();
        if (over)
            break;
    }
}

void StartBatchRing(CaseBatch *batch, BatchRing *ring)
{
    ring->batch = batch;
    ring->ahead = false;
    ring->decoded = 0;
    ring->taken = 0;
    ring->released = 0;
    ring->stopping = false;
    ring->ended = false;
    ring->failure = std::exception_ptr();
    try {
        for (RingSlot &slot : ring->slots)
            slot.units.resize(batch->units.size());
        ring->decoder = std::thread(Decode, ring);
        ring->ahead = true;
    } catch (const std::bad_alloc &) {
        /* no room for the slots: each batch decoded when it is asked for */
    } catch (const std::system_error &) {
        /* no thread to spare: the same */
    }
    if (!ring->ahead)
        for (RingSlot &slot : ring->slots)
            std::vector<unsigned char>().swap(slot.units);
}

bool NextRingRows(BatchRing *ring, CaseRows *rows)
{
    if (ring->ended)
        return false;
    if (!ring->ahead) {
        ring->ended = NextCaseBatch(ring->batch) == 0;
        *rows = BatchRows(ring->batch);
        return !ring->ended;
    }
    std::unique_lock<std::mutex> hold(ring->lock);
    ring->released = ring->taken;
    ring->released_more.notify_all();
    ring->decoded_more.wait(hold, [&] { return ring->failure || ring->decoded > ring->taken; });
    if (ring->decoded <= ring->taken) {
        ring->ended = true;
        std::rethrow_exception(ring->failure);
    }
    const RingSlot *slot = &ring->slots[ring->taken % BATCH_RING_SLOTS];
    ring->taken++;
    ring->ended = slot->count == 0;
    rows->source = ring->batch->source;
    rows->units = slot->units.data();
    rows->count = slot->count;
    rows->first_case = slot->first_case;
    return !ring->ended;
}

void StopBatchRing(BatchRing *ring)
{
    if (!ring->ahead)
        return;
    {
        std::lock_guard<std::mutex> hold(ring->lock);
        ring->stopping = true;
    }
    ring->released_more.notify_all();
    ring->decoder.join();
    ring->ahead = false;
    ring->ended = true;
    for (RingSlot &slot : ring->slots)
        std::vector<unsigned char>().swap(slot.units);
}
