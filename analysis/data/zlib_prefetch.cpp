#include "data/zlib_prefetch.h"

#include <string.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/threads_at_once.h"

/* Inflated blocks held at once, at most, in bytes; at least two slots whatever the
   block size, so that one is read while the next is inflated. */
static const uint64_t kRingBytes = 24u << 20;
enum { FEWEST_SLOTS = 2, MOST_SLOTS = 64 };
/* The bytes a writer's block inflates to (0x3FF000), rounded up. */
static const uint64_t kWorkPerThread = 4u << 20;

static std::atomic<int> g_inflate_threads{0};

void SetZlibInflateThreads(int threads)
{
    g_inflate_threads.store(threads < 0 ? 0 : threads);
}

enum SlotState { SLOT_FREE, SLOT_BUSY, SLOT_READY };

struct PrefetchSlot {
    std::vector<unsigned char> inflated;
    uint32_t block;
    uint32_t length;
    int state;
    bool ok;
    DataFault fault;
};

struct ZlibPrefetch {
    const unsigned char *view;
    uint64_t size;
    ZlibLayout layout;
    std::vector<PrefetchSlot> slots;
    std::vector<std::thread> workers;
    std::mutex lock;
    std::condition_variable changed;
    uint32_t next_block;      /* the next block a worker takes */
    uint32_t taken;           /* blocks the reader has taken */
    bool stopping;
};

static size_t SlotCount(const ZlibLayout *layout)
{
    uint64_t block = layout->largest_block > 0 ? layout->largest_block : 1;
    uint64_t slots = kRingBytes / block;
    if (slots < FEWEST_SLOTS)
        slots = FEWEST_SLOTS;
    if (slots > MOST_SLOTS)
        slots = MOST_SLOTS;
    if (slots > layout->block_count)
        slots = layout->block_count > 0 ? layout->block_count : 1;
    return (size_t)slots;
}

int ZlibInflateThreads(const ZlibLayout *layout)
{
    int wanted = g_inflate_threads.load();
    if (wanted <= 0) {
        wanted = (int)ProcessorCount();
    }
    /* A worker needs a slot to fill while the reader holds one. */
    size_t slots = SlotCount(layout);
    int most = slots > 1 ? (int)(slots - 1) : 1;
    /* and a writer's block of inflating to do: a thread started costs as much as
       inflating some hundred kilobytes, so small blocks share one */
    uint64_t work = (layout->inflated_size + kWorkPerThread - 1) / kWorkPerThread;
    if (work < (uint64_t)most)
        most = work > 0 ? (int)work : 1;
    return wanted < most ? wanted : most;
}

static void InflateInto(ZlibPrefetch *prefetch, ZlibInflater *inflater, PrefetchSlot *slot)
{
    ZlibBlock block;
    slot->ok = ReadZlibBlock(prefetch->view, prefetch->size, &prefetch->layout, slot->block, &block, &slot->fault) &&
               InflateZlibBlockFromView(inflater, prefetch->view, prefetch->size, &block, slot->block,
                                        slot->inflated.data(), &slot->fault);
    slot->length = slot->ok ? block.inflated_size : 0;
}

static void Work(ZlibPrefetch *prefetch)
{
    ZlibInflater inflater = {};
    std::unique_lock<std::mutex> hold(prefetch->lock);
    for (;;) {
        uint32_t block = prefetch->next_block;
        size_t count = prefetch->slots.size();
        /* Wait for the block's slot to be free: the reader is at most a ring behind. */
        prefetch->changed.wait(hold, [&] {
            return prefetch->stopping || prefetch->next_block != block ||
                   (block < prefetch->layout.block_count && block < prefetch->taken + count &&
                    prefetch->slots[block % count].state == SLOT_FREE);
        });
        if (prefetch->stopping || block >= prefetch->layout.block_count)
            break;
        if (prefetch->next_block != block)
            continue;
        prefetch->next_block++;
        PrefetchSlot *slot = &prefetch->slots[block % count];
        slot->state = SLOT_BUSY;
        slot->block = block;
        hold.unlock();
        InflateInto(prefetch, &inflater, slot);
        hold.lock();
        slot->state = SLOT_READY;
        prefetch->changed.notify_all();
    }
    hold.unlock();
    ReleaseZlibInflater(&inflater);
}

ZlibPrefetch *StartZlibPrefetch(const unsigned char *view, uint64_t size, const ZlibLayout *layout)
{
    ZlibPrefetch *prefetch = new (std::nothrow) ZlibPrefetch();
    if (prefetch == NULL)
        return NULL;
    prefetch->view = view;
    prefetch->size = size;
    prefetch->layout = *layout;
    prefetch->next_block = 0;
    prefetch->taken = 0;
    prefetch->stopping = false;
    try {
        prefetch->slots.resize(SlotCount(layout));
        for (PrefetchSlot &slot : prefetch->slots) {
            slot.inflated.resize(layout->largest_block > 0 ? layout->largest_block : 1);
            slot.state = SLOT_FREE;
        }
        int threads = ZlibInflateThreads(layout);
        bool started = true;
        for (int i = 0; i < threads && started; i++) {
            prefetch->workers.emplace_back();
            started = StartThread(&prefetch->workers.back(), [prefetch] { Work(prefetch); });
        }
        if (started)
            return prefetch;
    } catch (const std::exception &) {
    }
    /* Short of threads or room, the reader inflates each block itself. */
    StopZlibPrefetch(prefetch);
    return NULL;
}

bool TakeZlibBlock(ZlibPrefetch *prefetch, uint32_t index, unsigned char *out, uint64_t *length, DataFault *fault)
{
    size_t count = prefetch->slots.size();
    PrefetchSlot *slot = &prefetch->slots[index % count];
    std::unique_lock<std::mutex> hold(prefetch->lock);
    prefetch->changed.wait(hold, [&] { return slot->state == SLOT_READY && slot->block == index; });
    hold.unlock();
    bool ok = slot->ok;
    if (ok) {
        memcpy(out, slot->inflated.data(), slot->length);
        *length = slot->length;
    } else {
        *fault = slot->fault;
    }
    hold.lock();
    slot->state = SLOT_FREE;
    prefetch->taken = index + 1;
    prefetch->changed.notify_all();
    return ok;
}

void StopZlibPrefetch(ZlibPrefetch *prefetch)
{
    if (prefetch == NULL)
        return;
    {
        std::lock_guard<std::mutex> hold(prefetch->lock);
        prefetch->stopping = true;
    }
    prefetch->changed.notify_all();
    for (std::thread &worker : prefetch->workers)
        if (worker.joinable())
            worker.join();
    delete prefetch;
}
