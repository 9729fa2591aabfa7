#include "data/batch_starts.h"

#include <new>

#include "data/byte_lanes.h"
#include "platform/fault_guard.h"
#include "platform/threads_at_once.h"
#include "sav/byte_reader.h"

enum {
    GROUP_BYTES = SAV_COMMAND_GROUP_SIZE,
    UNIT_BYTES = SAV_VALUE_SIZE,
    /* A group is read only where the bytes hold its commands and as many raw units, as
       SkipUnits reads them. */
    MOST_GROUP_BYTES = GROUP_BYTES + GROUP_BYTES * UNIT_BYTES
};

/* Data shorter than this are walked from start to start: a walk of a few mebibytes takes
   about as long as starting the threads that would share it. */
static const uint64_t kSmallestDataSplit = 8u << 20;

/* The caller's walk goes a slice at a time, so that starts are handed out as it goes;
   the walkers check between slices whether to stop. */
static const uint64_t kSliceBytes = 1u << 20;

/* Marks lie a block apart, at least this many bytes, so that a start is a walk of at most
   a block from its mark; a block is longer for data that would have more marks than this,
   so that their room stays a few mebibytes however long the file. */
enum { LEAST_MARK_SHIFT = 13, MOST_MARKS = 1 << 17 };

static uint64_t GroupUnits(uint64_t word)
{
    return GROUP_BYTES - MarkedBytes(BytesEqual(word, SAV_COMMAND_PADDING));
}

static uint64_t GroupBytes(uint64_t word)
{
    return GROUP_BYTES + MarkedBytes(BytesEqual(word, SAV_COMMAND_RAW)) * UNIT_BYTES;
}

/*
 * A walk over whole groups from a place up to limit, marking the first group of each
 * block; with marks to meet, it stops at the first of them it stands at. Under the fault
 * guard: it owns nothing, and what it leaves is read only when no fault came.
 */
struct MarkingWalk {
    const unsigned char *view;
    uint64_t size;
    uint64_t data_start;
    unsigned mark_shift;
    WalkMark *marks;
    uint64_t most_marks;
    uint64_t marked;
    uint64_t last_block;          /* of the last mark; UINT64_MAX none */
    WalkMark place;
    uint64_t limit;
    const WalkMark *meet;         /* NULL: none */
    uint64_t meet_count;
    uint64_t meet_next;
    bool met;
    bool ended;
};

static bool MeetsMark(MarkingWalk *walk, uint64_t at)
{
    while (walk->meet_next < walk->meet_count && walk->meet[walk->meet_next].at < at)
        walk->meet_next++;
    return walk->meet_next < walk->meet_count && walk->meet[walk->meet_next].at == at;
}

static void WalkMarking(void *context)
{
    MarkingWalk *walk = (MarkingWalk *)context;
    const unsigned char *view = walk->view;
    uint64_t at = walk->place.at, units = walk->place.units;
    while (at < walk->limit) {
        if (at > walk->size || walk->size - at < (uint64_t)MOST_GROUP_BYTES) {
            walk->ended = true;
            break;
        }
        if (walk->meet != NULL && MeetsMark(walk, at)) {
            walk->met = true;
            break;
        }
        __builtin_prefetch(view + at + kWalkPrefetchAhead);
        uint64_t word = LoadU64(view + at);
        if (HoldsEnd(word)) {
            walk->ended = true;
            break;
        }
        uint64_t block = (at - walk->data_start) >> walk->mark_shift;
        if (block != walk->last_block && walk->marked < walk->most_marks) {
            walk->marks[walk->marked++] = WalkMark{at, units};
            walk->last_block = block;
        }
        units += GroupUnits(word);
        at += GroupBytes(word);
    }
    walk->place = WalkMark{at, units};
}

static MarkingWalk WalkFrom(const BatchStarts *starts, WalkMark place, uint64_t limit)
{
    MarkingWalk walk = {};
    walk.view = starts->view;
    walk.size = starts->size;
    walk.data_start = starts->layout.data_start;
    walk.mark_shift = starts->mark_shift;
    walk.last_block = UINT64_MAX;
    walk.place = place;
    walk.limit = limit;
    return walk;
}

static bool RunGuarded(const BatchStarts *starts, FaultGuardedProc proc, void *context)
{
    uint64_t fault_offset = 0;
    return RunWithFaultGuard(starts->view, starts->size, proc, context, &fault_offset);
}

/* A walker's part, from its begin as if a group stood there, a slice at a time. */
static void WalkPart(BatchStarts *starts, StartsPart *part)
{
    MarkingWalk walk = WalkFrom(starts, WalkMark{part->begin, 0}, part->begin);
    walk.marks = part->marks.data();
    walk.most_marks = part->marks.size();
    bool whole = true;
    while (whole && !walk.ended && walk.place.at < part->limit) {
        walk.limit = part->limit - walk.place.at > kSliceBytes ? walk.place.at + kSliceBytes : part->limit;
        whole = !starts->stop.load() && RunGuarded(starts, WalkMarking, &walk);
    }
    part->marked = walk.marked;
    part->end = walk.place;
    part->ended = walk.ended;
    part->whole = whole;
    part->done.store(true, std::memory_order_release);
}

/* The mark spacing for data of bytes: a block of 2^shift bytes. */
static unsigned MarkShift(uint64_t bytes, unsigned least)
{
    unsigned shift = least > 0 ? least : (unsigned)LEAST_MARK_SHIFT;
    while ((bytes >> shift) > (uint64_t)MOST_MARKS)
        shift++;
    return shift;
}

/* The parts after the first, each walked by a thread of its own; false when they can't
   be had, and the starts are then walked to one after the other. */
static bool SplitParts(BatchStarts *starts, const BatchStartsPlan *plan)
{
    uint64_t bytes = starts->size - starts->layout.data_start;
    unsigned walkers = plan->walkers;
    if (walkers < 2 || bytes < (plan->least_split > 0 ? plan->least_split : kSmallestDataSplit) ||
        bytes / walkers < (uint64_t)UNIT_BYTES)
        return false;
    uint64_t part_bytes = (bytes / walkers + UNIT_BYTES) / UNIT_BYTES * UNIT_BYTES;
    uint64_t blocks = (bytes >> starts->mark_shift) + 1;
    try {
        starts->parts.reset(new StartsPart[walkers]);
        starts->part_count = walkers;
        starts->joined.resize((size_t)(blocks + 4 * (uint64_t)walkers + 4));
        for (unsigned p = 0; p < walkers; p++) {
            StartsPart *part = &starts->parts[p];
            /* a short file's last parts may start past its end: they hold nothing */
            uint64_t begin = starts->layout.data_start + p * part_bytes;
            part->begin = begin < starts->size ? begin : starts->size;
            part->limit = p + 1 < walkers && part->begin + part_bytes < starts->size ? part->begin + part_bytes
                                                                                     : starts->size;
            part->marked = 0;
            part->ended = false;
            part->whole = false;
            if (p > 0)
                part->marks.resize((size_t)((part_bytes >> starts->mark_shift) + 2));
        }
    } catch (const std::bad_alloc &) {
        starts->parts.reset();
        starts->part_count = 0;
        return false;
    }
    /* A part whose thread can't be started has no marks: the caller's walk goes
       through it on its own. */
    for (unsigned p = 1; p < walkers; p++) {
        StartsPart *part = &starts->parts[p];
        if (!plan->on_threads)
            WalkPart(starts, part);
        else
            StartThread(&part->thread, [starts, part] { WalkPart(starts, part); });
    }
    return true;
}

void OpenBatchStarts(const unsigned char *view, uint64_t size, const DataLayout *layout, uint64_t batch_units,
                     const BatchStartsPlan *plan, BatchStarts *starts)
{
    CloseBatchStarts(starts);
    starts->view = view;
    starts->size = size < layout->file_size ? size : layout->file_size;
    starts->layout = *layout;
    starts->batch_units = batch_units;
    starts->batch_cases = layout->case_units > 0 ? (int64_t)(batch_units / (uint64_t)layout->case_units) : 0;
    starts->next = 0;
    starts->last = FirstGroupStart(layout);
    starts->failed = false;
    starts->joined_count = 0;
    starts->cursor = 0;
    starts->reach = WalkMark{layout->data_start, 0};
    starts->ended = false;
    starts->part = 0;
    starts->meet_next = 0;
    starts->part_count = 0;
    starts->stop.store(false);
    bool usable = layout->compression == DATA_BYTECODE && layout->case_units > 0 && batch_units > 0 &&
                  layout->data_start <= starts->size;
    starts->mark_shift = MarkShift(usable ? starts->size - layout->data_start : 0, plan->least_mark_shift);
    starts->split = usable && SplitParts(starts, plan);
}

/* A part's marks from the one the caller's walk met, moved by the units before it. */
static void TakePart(BatchStarts *starts, const StartsPart *part, uint64_t met)
{
    uint64_t delta = starts->reach.units - part->marks[met].units;
    for (uint64_t m = met; m < part->marked && starts->joined_count < starts->joined.size(); m++)
        starts->joined[starts->joined_count++] = WalkMark{part->marks[m].at, part->marks[m].units + delta};
    starts->reach = WalkMark{part->end.at, part->end.units + delta};
    starts->ended = part->ended;
}

/* The caller's walk a slice further, or through the rest of a part whose marks it meets. */
static void Advance(BatchStarts *starts)
{
    if (starts->part >= starts->part_count) {
        starts->ended = true;
        return;
    }
    StartsPart *part = &starts->parts[starts->part];
    uint64_t left = part->limit > starts->reach.at ? part->limit - starts->reach.at : 0;
    MarkingWalk walk = WalkFrom(starts, starts->reach, starts->reach.at + (left > kSliceBytes ? kSliceBytes : left));
    walk.marks = starts->joined.data() + starts->joined_count;
    walk.most_marks = starts->joined.size() - starts->joined_count;
    if (starts->joined_count > 0)
        walk.last_block = (starts->joined[starts->joined_count - 1].at - starts->layout.data_start) >> starts->mark_shift;
    if (starts->part > 0 && part->done.load(std::memory_order_acquire) && part->whole) {
        walk.meet = part->marks.data();
        walk.meet_count = part->marked;
        walk.meet_next = starts->meet_next;
    }
    if (!RunGuarded(starts, WalkMarking, &walk)) {
        starts->failed = true;
        return;
    }
    starts->joined_count += walk.marked;
    starts->reach = walk.place;
    starts->meet_next = walk.meet_next;
    if (walk.met)
        TakePart(starts, part, walk.meet_next);
    else
        starts->ended = walk.ended;
    if (walk.met || starts->reach.at >= part->limit) {
        starts->part++;
        starts->meet_next = 0;
    }
}

static bool SplitStart(BatchStarts *starts, GroupStart *start)
{
    uint64_t target = (uint64_t)starts->next * starts->batch_units;
    while (target >= starts->reach.units && !starts->ended && !starts->failed)
        Advance(starts);
    if (starts->failed || target >= starts->reach.units || starts->joined_count == 0)
        return false;
    while (starts->cursor + 1 < starts->joined_count && starts->joined[starts->cursor + 1].units <= target)
        starts->cursor++;
    /* a start is a short walk from the last mark before it */
    const WalkMark &mark = starts->joined[starts->cursor];
    GroupStart from = GroupStart();
    from.group_offset = mark.at;
    if (!SkipUnits(starts->view, starts->size, &starts->layout, &from, target - mark.units, start)) {
        starts->failed = true;
        return false;
    }
    start->cases_read = starts->next * starts->batch_cases;
    return true;
}

bool NextBatchStart(BatchStarts *starts, GroupStart *start)
{
    if (starts->failed)
        return false;
    if (starts->next == 0) {
        *start = starts->last;
        starts->next = 1;
        return true;
    }
    GroupStart found;
    bool more = starts->split ? SplitStart(starts, &found)
                              : SkipUnits(starts->view, starts->size, &starts->layout, &starts->last,
                                          starts->batch_units, &found);
    if (!more) {
        starts->failed = true;
        return false;
    }
    starts->last = found;
    starts->next++;
    *start = found;
    return true;
}

void CloseBatchStarts(BatchStarts *starts)
{
    starts->stop.store(true);
    for (size_t p = 0; p < starts->part_count; p++)
        if (starts->parts[p].thread.joinable())
            starts->parts[p].thread.join();
}

BatchStarts::~BatchStarts()
{
    CloseBatchStarts(this);
}
