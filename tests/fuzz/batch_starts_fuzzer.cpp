/* Where each batch of bytecode starts, over arbitrary command bytes: the walk split into
   parts of any size, each walked from a place that may lie inside a raw unit and marked
   as often as every group, finds the starts that the walk from one start to the next
   finds, and the same last one, and stays inside the bytes. The first bytes choose the
   case's units, the batch's cases and the parts; the rest are the data. */
#include <string.h>

#include <vector>

#include "data/batch_starts.h"
#include "data/unit_stream.h"
#include "fuzz_check.h"

static const char kTarget[] = "batch_starts";

/* The bytes that choose: units a case, cases a batch, walkers, the least mark shift. */
enum { CHOICE_BYTES = 4, MOST_WALKERS = 9, MARK_SHIFTS = 8 };

static void Expect(bool promise, const char *what)
{
    if (!promise)
        FuzzFail(kTarget, what);
}

static bool SameStart(const GroupStart &a, const GroupStart &b)
{
    return a.group_offset == b.group_offset && a.index == b.index && a.cases_read == b.cases_read;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < CHOICE_BYTES)
        return 0;
    DataLayout layout = {};
    layout.compression = DATA_BYTECODE;
    layout.data_start = CHOICE_BYTES;
    layout.file_size = size;
    layout.case_units = 1 + data[0] % 16;
    layout.case_count = -1;
    uint64_t batch_units = (uint64_t)layout.case_units * (1 + data[1] % 32);

    std::vector<GroupStart> in_turn;
    GroupStart start = FirstGroupStart(&layout), next;
    in_turn.push_back(start);
    while (SkipUnits(data, size, &layout, &start, batch_units, &next)) {
        Expect(next.group_offset < size, "a start in turn past the bytes");
        in_turn.push_back(next);
        start = next;
    }

    BatchStartsPlan plan;
    plan.walkers = 2 + data[2] % (MOST_WALKERS - 1);
    plan.least_split = 1;
    plan.least_mark_shift = 3 + data[3] % MARK_SHIFTS;
    /* walked on this thread: which thread walks a part changes nothing of the starts (the
       walkers at once are the unit tests' matter, under ThreadSanitizer) */
    plan.on_threads = false;
    BatchStarts finder;
    OpenBatchStarts(data, size, &layout, batch_units, &plan, &finder);
    size_t found = 0;
    while (NextBatchStart(&finder, &start)) {
        Expect(found < in_turn.size(), "more starts found by parts than in turn");
        Expect(SameStart(start, in_turn[found]), "a start found by parts other than in turn");
        found++;
    }
    Expect(found == in_turn.size(), "fewer starts found by parts than in turn");
    CloseBatchStarts(&finder);
    return 0;
}
