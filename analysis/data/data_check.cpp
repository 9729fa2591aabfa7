#include "data/data_check.h"

#include <stdio.h>

#include <vector>

#include "data/byte_lanes.h"
#include "data/data_layout.h"
#include "data/zlib_blocks.h"
#include "platform/fault_guard.h"
#include "platform/threads_at_once.h"
#include "sav/byte_reader.h"
#include "sav/layout_walk.h"
#include "sav/offset_format.h"
#include "sav/sav_analysis.h"

enum {
    UNIT_BYTES = SAV_VALUE_SIZE,
    GROUP_BYTES = SAV_COMMAND_GROUP_SIZE,
    COMMAND_PADDING = SAV_COMMAND_PADDING,
    COMMAND_END = SAV_COMMAND_END,
    COMMAND_RAW = SAV_COMMAND_RAW,
    CHECK_TEXT_SIZE = 160
};

/* The groups before the end code from *position on while it lies before limit, eight
   commands a step, as long as the bytes hold the most a group can take: every command
   but padding is a unit, and each raw one is followed by its eight bytes. Nothing there
   can be cut short. True when the walk got to limit; false when the rest must be read a
   command at a time (the end code, or too few bytes left). A step depends on nothing but
   the place it starts at, so two walks that reach one place go on alike from there. */
static bool CountWholeGroups(const unsigned char *view, uint64_t size, uint64_t limit, uint64_t *position,
                             uint64_t *units)
{
    enum { MOST_GROUP_BYTES = GROUP_BYTES + GROUP_BYTES * UNIT_BYTES };
    uint64_t counted = *units, at = *position;
    uint64_t bound = size >= (uint64_t)MOST_GROUP_BYTES ? size - (uint64_t)MOST_GROUP_BYTES + 1 : 0;
    if (limit < bound)
        bound = limit;
    bool ended = false;
    while (at < bound) {
        __builtin_prefetch(view + at + kWalkPrefetchAhead);
        uint64_t word = LoadU64(view + at);
        if (BytesEqual(word, COMMAND_END) != 0) {
            ended = true;
            break;
        }
        counted += (uint64_t)GROUP_BYTES - MarkedBytes(BytesEqual(word, COMMAND_PADDING));
        /* The next group's place waits on this count, so it takes the short test for a
           zero byte: its borrow marks a byte 0x01 above a match, which for the raw code
           is the end code, ruled out above. */
        uint64_t raw_marks = ZeroBytesAndBorrows(word ^ (kLaneOnes * COMMAND_RAW));
        /* Eight for each mark, summed into the top byte in one step: no more than 64. */
        at += GROUP_BYTES + (((raw_marks >> 4) * kLaneOnes) >> 56);
    }
    *position = at;
    *units = counted;
    return !ended && at >= limit;
}

/* The units of the last groups, a command at a time from position: up to the end code,
   or to the end of the bytes, where *cut tells whether a group or raw unit is cut. */
static uint64_t CountLastGroups(const unsigned char *view, uint64_t size, uint64_t position, bool *cut)
{
    uint64_t units = 0;
    while (position < size) {
        uint64_t left = size - position;
        const unsigned char *commands = view + position;
        uint64_t in_group = left < (uint64_t)GROUP_BYTES ? left : (uint64_t)GROUP_BYTES;
        position += in_group;
        bool ended = false;
        for (uint64_t i = 0; i < in_group && !ended; i++) {
            unsigned char command = commands[i];
            if (command == COMMAND_PADDING)
                continue;
            if (command == COMMAND_END) {
                ended = true;
            } else if (command == COMMAND_RAW) {
                if (in_group < GROUP_BYTES || size - position < UNIT_BYTES) {
                    *cut = true;
                    ended = true;
                } else {
                    position += UNIT_BYTES;
                    units++;
                }
            } else if (in_group < GROUP_BYTES) {
                /* a last group without its padding must hold the end code */
                bool end_follows = false;
                for (uint64_t k = i; k < in_group; k++)
                    end_follows = end_follows || commands[k] == COMMAND_END;
                *cut = *cut || !end_follows;
                units++;
            } else {
                units++;
            }
        }
        if (ended)
            break;
    }
    return units;
}

/* Where a walk stands: the place of its next group and the units before it, or, once
   the data ended, the units they hold and whether they end cut short. */
struct WalkPlace {
    uint64_t at;
    uint64_t units;
    bool ended;
    bool cut;
};

/* Carries the walk at place on to limit, or to the data's end if that comes first. */
static void WalkTo(const unsigned char *view, uint64_t size, uint64_t limit, WalkPlace *place)
{
    if (CountWholeGroups(view, size, limit, &place->at, &place->units))
        return;
    place->units += CountLastGroups(view, size, place->at, &place->cut);
    place->ended = true;
}

/* A place a part's walker stepped from, and the units it had counted before it. */
struct WalkStep {
    uint64_t at;
    uint64_t units;
};

/*
 * One part of the data, from begin to limit, walked at once with the others. Its start
 * may be a raw unit rather than a group, so the walk is a guess until the walk of the
 * part before meets one of its first steps: from a place they share, the two go on
 * alike. Nothing here owns memory: the steps are the caller's.
 */
struct DataPart {
    const unsigned char *view;
    uint64_t size;
    uint64_t begin;
    uint64_t limit;
    WalkStep *steps;
    uint64_t most_steps;
    uint64_t stepped;   /* the steps kept, in the order taken: their places increase */
    WalkPlace place;    /* at or past limit, or ended */
    DataCheckProgress *progress;   /* NULL: none told, none stopping */
    bool stopped;       /* left before limit, as progress asked */
};

/* A walk tells how far it has come, and learns whether to stop, once per so many bytes:
   the figures move a few times a second on a slow disk, and the count costs nothing. */
static const uint64_t kReportedBytes = SAV_PROGRESS_STEP;

static void WalkPart(void *context)
{
    DataPart *part = (DataPart *)context;
    WalkPlace place = {part->begin, 0, false, false};
    uint64_t stepped = 0;
    while (stepped < part->most_steps && !place.ended && place.at < part->limit) {
        WalkStep step = {place.at, place.units};
        part->steps[stepped++] = step;
        WalkTo(part->view, part->size, place.at + 1, &place);
    }
    DataCheckProgress *progress = part->progress;
    /* Walked in steps that go on from where the last one ended, so the count is the
       walk in one's. */
    while (!place.ended && place.at < part->limit) {
        if (progress != NULL && progress->stop.load()) {
            part->stopped = true;
            break;
        }
        uint64_t from = place.at;
        uint64_t to = progress == NULL || part->limit - from <= kReportedBytes ? part->limit : from + kReportedBytes;
        WalkTo(part->view, part->size, to, &place);
        if (progress != NULL)
            progress->passed.fetch_add((place.ended ? part->limit : place.at) - from);
    }
    part->stepped = stepped;
    part->place = place;
}

/* The walk of the parts before, at place, carried through part: up to a step of the
   part's walker, from where that walker's count holds, or else on its own to the limit. */
static void FollowInto(const DataPart *part, WalkPlace *place)
{
    uint64_t step = 0;
    while (!place->ended) {
        while (step < part->stepped && part->steps[step].at < place->at)
            step++;
        if (step == part->stepped) {
            WalkTo(part->view, part->size, part->limit, place);
            return;
        }
        if (part->steps[step].at == place->at) {
            uint64_t units = place->units + (part->place.units - part->steps[step].units);
            *place = part->place;
            place->units = units;
            return;
        }
        WalkTo(part->view, part->size, part->steps[step].at, place);
    }
}

/* The parts' walks joined in order, from the first, whose start is the data's. */
struct PartJoin {
    const DataPart *parts;
    uint64_t count;
    WalkPlace place;
};

static void JoinParts(void *context)
{
    PartJoin *join = (PartJoin *)context;
    WalkPlace place = join->parts[0].place;
    for (uint64_t i = 1; i < join->count && !place.ended; i++)
        FollowInto(&join->parts[i], &place);
    join->place = place;
}

/* False when a mapped byte couldn't be read. */
static bool RunGuarded(bool mapped, const unsigned char *view, uint64_t size, FaultGuardedProc proc, void *context)
{
    uint64_t fault_offset = 0;
    if (!mapped) {
        proc(context);
        return true;
    }
    return RunWithFaultGuard(view, size, proc, context, &fault_offset);
}

struct PartWalkers {
    DataPart *parts;
    uint64_t count;
    uint64_t stride;   /* walker n takes parts n, n + stride, ... */
    bool mapped;
};

/* One walker's parts, under one guard: a fault in any of them is the walker's. */
struct PartWalker {
    const PartWalkers *walkers;
    uint64_t first;
    bool faulted;
};

static void WalkEveryStride(void *context)
{
    const PartWalker *walker = (const PartWalker *)context;
    const PartWalkers *walkers = walker->walkers;
    for (uint64_t i = walker->first; i < walkers->count; i += walkers->stride)
        WalkPart(&walkers->parts[i]);
}

static void RunWalker(PartWalker *walker)
{
    const DataPart *first = &walker->walkers->parts[0];
    walker->faulted = !RunGuarded(walker->walkers->mapped, first->view, first->size, WalkEveryStride, walker);
}

/* Each part walked, the caller's thread taking the first ones and those of any walker
   that couldn't be started. True unless one of them faulted. */
static bool WalkParts(const PartWalkers *walkers)
{
    std::vector<PartWalker> each((size_t)walkers->stride);
    for (uint64_t n = 0; n < walkers->stride; n++) {
        PartWalker walker = {walkers, n, false};
        each[(size_t)n] = walker;
    }
    RunPartsAtOnce(each.size(), [&each](size_t n, bool) { RunWalker(&each[n]); });
    bool faulted = false;
    for (const PartWalker &walker : each)
        faulted = faulted || walker.faulted;
    return !faulted;
}

/* The steps a part's walker keeps: enough for a guess started on a raw unit to fall in
   with the groups, which it does at the first group after the raw units unless one of
   them holds the raw code; few enough to be compared in microseconds. */
static const uint64_t kMostStepsKept = 4096;

/* The walk of CountBytecodeUnits, telling progress (NULL: nothing) how far it has come;
   false too when progress stopped it. */
static bool CountUnitsTelling(const unsigned char *view, uint64_t size, uint64_t start, const BytecodeWalkPlan *plan,
                              DataCheckProgress *progress, BytecodeUnits *counted)
{
    *counted = BytecodeUnits();
    if (start > size)
        return true;
    uint64_t bytes = size - start;
    uint64_t part_bytes = plan->part_bytes < (uint64_t)UNIT_BYTES ? (uint64_t)UNIT_BYTES
                                                                  : plan->part_bytes / UNIT_BYTES * UNIT_BYTES;
    uint64_t count = bytes <= part_bytes ? 1 : (bytes - 1) / part_bytes + 1;
    uint64_t most_steps = part_bytes / UNIT_BYTES < kMostStepsKept ? part_bytes / UNIT_BYTES : kMostStepsKept;
    std::vector<DataPart> parts((size_t)count);
    std::vector<WalkStep> steps(count > 1 ? (size_t)(count * most_steps) : 0);
    for (uint64_t i = 0; i < count; i++) {
        DataPart *part = &parts[(size_t)i];
        part->view = view;
        part->size = size;
        part->begin = start + i * part_bytes;
        part->limit = i + 1 < count ? part->begin + part_bytes : size;
        part->steps = count > 1 ? &steps[(size_t)(i * most_steps)] : NULL;
        part->most_steps = i > 0 ? most_steps : 0;
        part->stepped = 0;
        part->progress = progress;
        part->stopped = false;
    }
    uint64_t threads = plan->threads < 1 ? 1 : plan->threads;
    PartWalkers walkers = {parts.data(), count, threads < count ? threads : count, plan->mapped};
    PartJoin join = {parts.data(), count, WalkPlace()};
    bool walked = WalkParts(&walkers);
    if (progress != NULL && progress->stop.load())
        return false;
    if (!walked) {
        /* A guess may read past the end code, where the file may since have shrunk: the
           walk in one, which stops there, tells whether the data could be read. */
        PartWalkers whole = {parts.data(), 1, 1, plan->mapped};
        parts[0].limit = size;
        if (!WalkParts(&whole) || parts[0].stopped)
            return false;
        join.count = 1;
    }
    join.place = parts[0].place;
    if (join.count > 1 && !RunGuarded(plan->mapped, view, size, JoinParts, &join))
        return false;
    counted->units = join.place.units;
    counted->cut = join.place.cut;
    return true;
}

bool CountBytecodeUnits(const unsigned char *view, uint64_t size, uint64_t start, const BytecodeWalkPlan *plan,
                        BytecodeUnits *counted)
{
    return CountUnitsTelling(view, size, start, plan, NULL, counted);
}

/* Data shorter than this are walked in one: the walk of a couple of mebibytes takes about
   as long as starting the threads that would share it. */
static const uint64_t kSmallestDataSplit = 4u << 20;

/* The walkers of a long file's data: a core stays for the report's CRCs; four bring the
   walk well under their time, and more only take cores from whatever else runs. */
enum { MOST_WALKERS = 4, CORES_KEPT = 1 };

static BytecodeWalkPlan PlanFor(uint64_t bytes, bool mapped)
{
    BytecodeWalkPlan plan = {bytes, 1, mapped};
    unsigned cores = ProcessorCount();
    if (bytes < kSmallestDataSplit || cores <= CORES_KEPT + 1)
        return plan;
    unsigned walkers = cores - CORES_KEPT < (unsigned)MOST_WALKERS ? cores - CORES_KEPT : (unsigned)MOST_WALKERS;
    plan.threads = walkers;
    plan.part_bytes = (bytes / walkers + UNIT_BYTES) / UNIT_BYTES * UNIT_BYTES;
    return plan;
}

static std::string Words(const char *format, long long a, long long b)
{
    char text[CHECK_TEXT_SIZE];
    snprintf(text, sizeof text, format, a, b);
    return text;
}

static void SetMissing(DataCheck *check, const char *format, long long a, long long b)
{
    check->cut_short = true;
    check->missing = Words(format, a, b);
}

/* A .zsav's trailer comes last: a download that stopped lacks it, or more. Its cases
   aren't counted, which would take inflating every block. */
static void CheckZlibEnd(const unsigned char *view, uint64_t size, const DataLayout *layout, DataCheck *check)
{
    uint64_t end = 0;
    if (!ZlibDataEnd(view, size, layout->data_start, layout->big_endian, &end))
        return;
    check->checked = true;
    if (end <= size)
        return;
    char text[CHECK_TEXT_SIZE];
    snprintf(text, sizeof text, "the file ends at offset " OFFSET_FORMAT ", before the end of its zlib data at offset "
             OFFSET_FORMAT, (unsigned long long)size, (unsigned long long)end);
    check->cut_short = true;
    check->missing = text;
}

/* 7.16 holds a word that is always 1, then the case count. */
enum { CASE_COUNT64_OFFSET = 8 };

/* The case layout as the data need it, from the header and a walk of the records'
   types and widths alone: no names, no texts, nothing allocated, so on a mapping it
   runs under the fault guard. */
struct CaseLayoutRun {
    const unsigned char *bytes;
    uint64_t size;
    bool readable;       /* the dictionary's reader would have read it whole */
    DataLayout layout;
};

static void ReadCaseLayout(void *context)
{
    CaseLayoutRun *run = (CaseLayoutRun *)context;
    const unsigned char *bytes = run->bytes;
    uint64_t size = run->size;
    SavHeaderFacts header;
    if (!ReadSavHeaderFacts(bytes, size, &header))
        return;
    bool big = header.big_endian;
    SavLayout walked;
    WalkSavLayout(bytes, size, big, &walked);
    if (!walked.complete || !walked.continuations_in_order)
        return;
    DataLayout *layout = &run->layout;
    layout->compression = header.compression;
    layout->data_start = walked.structural_end;
    layout->file_size = size;
    layout->case_units = walked.variable_records;
    layout->case_count = header.case_count;
    layout->big_endian = big;
    int64_t case_count64 = -1;
    ByteReader reader = MakeByteReaderIn(bytes, size, walked.case_count_offset + CASE_COUNT64_OFFSET, big);
    if (layout->case_count < 0 && walked.case_count_offset != 0 && ReadI64(&reader, &case_count64) &&
        case_count64 >= 0)
        layout->case_count = case_count64;
    if (layout->case_count < 0)
        layout->case_count = -1;
    run->readable = true;
}

/* Whether seen's decoding read the data of layout whole: by the same facts, over the
   same bytes. Its bias and byte order change the values decoded, not where they end. */
static bool SeenWhole(const DataSeen *seen, const DataLayout *layout)
{
    if (seen == NULL || !seen->whole || seen->cases < 0)
        return false;
    const DataLayout &decoded = seen->layout;
    return decoded.compression == layout->compression && decoded.data_start == layout->data_start &&
           decoded.file_size == layout->file_size && decoded.case_units == layout->case_units &&
           decoded.case_count == layout->case_count;
}

/* Bytes of a mapping (mapped true) are read under the guard; bytes in the caller's own
   memory can't lose a page, and the guard's cost is left out. */
static void CheckData(const unsigned char *view, uint64_t size, bool mapped, const DataSeen *seen,
                      DataCheckProgress *progress, DataCheck *check)
{
    *check = DataCheck();
    CaseLayoutRun run = {view, size, false, DataLayout()};
    if (!RunGuarded(mapped, view, size, ReadCaseLayout, &run) || !run.readable || run.layout.case_units <= 0)
        return;
    const DataLayout &layout = run.layout;
    if (progress != NULL)
        progress->passed.fetch_add(layout.data_start);
    uint64_t units = 0;
    bool cut = false;
    if (layout.compression == DATA_UNCOMPRESSED) {
        uint64_t bytes = size - layout.data_start;
        units = bytes / UNIT_BYTES;
        cut = bytes % UNIT_BYTES != 0;
    } else if (layout.compression == DATA_BYTECODE && SeenWhole(seen, &layout)) {
        units = (uint64_t)seen->cases * (uint64_t)layout.case_units;
    } else if (layout.compression == DATA_BYTECODE) {
        BytecodeWalkPlan plan = PlanFor(size - layout.data_start, mapped);
        BytecodeUnits counted;
        if (!CountUnitsTelling(view, size, layout.data_start, &plan, progress, &counted))
            return;
        units = counted.units;
        cut = counted.cut;
    } else if (layout.compression == DATA_ZLIB) {
        CheckZlibEnd(view, size, &layout, check);
        return;
    } else {
        return;
    }
    check->checked = true;
    uint64_t case_units = (uint64_t)layout.case_units;
    long long whole = (long long)(units / case_units);
    if ((cut || units % case_units != 0) && layout.case_count > whole) {
        SetMissing(check, "the data end inside case %lld of the %lld the file says it holds", whole + 1,
                   (long long)layout.case_count);
    } else if ((cut || units % case_units != 0) && layout.case_count >= 0) {
        /* every case the file says it holds is whole: what follows is left over */
        check->extra = Words("the data end inside case %lld, beyond the %lld the file says it holds", whole + 1,
                             (long long)layout.case_count);
    } else if (cut || units % case_units != 0)
        SetMissing(check, whole == 1 ? "the data end inside case %lld, after %lld whole case"
                                     : "the data end inside case %lld, after %lld whole cases",
                   whole + 1, whole);
    else if (layout.case_count >= 0 && whole < layout.case_count)
        SetMissing(check, whole == 1 ? "the data end after %lld case, though the file says it holds %lld"
                                     : "the data end after %lld cases, though the file says it holds %lld",
                   whole, (long long)layout.case_count);
}

void CheckDataEnd(const unsigned char *view, uint64_t size, const DataCheckOptions *options, DataCheck *check)
{
    CheckData(view, size, options->mapped, options->seen, options->progress, check);
}
