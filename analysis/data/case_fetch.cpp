/*
 * Reaches a case by its number through one CaseBatch, moving it as few batches as the known starts
 * allow. FetchCase keeps the batch in hand if it holds the case, and otherwise lets FirstToDecode
 * choose between reading on and seeking. FetchCost makes the same choice without decoding, so the
 * two must change together.
 */
#include "data/case_fetch.h"

bool OpenCaseFetch(const ValuesSource *source, const std::vector<GroupStart> &starts, CaseFetch *fetch)
{
    fetch->starts = starts;
    fetch->decoded = 0;
    fetch->opened = OpenCaseBatch(source, &fetch->batch);
    return fetch->opened;
}

int64_t FetchBatchOf(const CaseFetch *fetch, int64_t c)
{
    return c / fetch->batch.capacity;
}

/* The latest batch at or before k whose start is known; batch 0 starts with the data. */
static int64_t StartAtOrBefore(const CaseFetch *fetch, int64_t k)
{
    if (fetch->batch.source->layout.compression == DATA_UNCOMPRESSED)
        return k;
    // An empty list makes known -1 and the answer 0, a batch that SeekBatch reaches without a
    // start.
    int64_t known = (int64_t)fetch->starts.size() - 1;
    return k < known ? k : known > 0 ? known : 0;
}

/* Where the decoding for batch k begins with batch held in hand: the batch after it, when
   k lies ahead and no known start comes closer, else the latest known start. */
static int64_t FirstToDecode(const CaseFetch *fetch, int64_t held, int64_t k)
{
    int64_t start = StartAtOrBefore(fetch, k);
    if (held >= 0 && k > held && held + 1 >= start)
        return held + 1;
    return start;
}

int64_t FetchCost(const CaseFetch *fetch, int64_t *held, int64_t c)
{
    int64_t k = FetchBatchOf(fetch, c);
    if (k == *held)
        return 0;
    int64_t first = FirstToDecode(fetch, *held, k);
    *held = k;
    // With starts known for batches 0 to 2, nothing held and k = 5, first is 2 and the cost 4;
    // with batch 3 held, first is 4 and the cost 2.
    return k - first + 1;
}

static void SeekBatch(CaseFetch *fetch, int64_t k)
{
    const ValuesSource *source = fetch->batch.source;
    if (k == 0) {
        SeekCaseBatch(&fetch->batch, NULL);
        return;
    }
    if (source->layout.compression != DATA_UNCOMPRESSED) {
        SeekCaseBatch(&fetch->batch, &fetch->starts[(size_t)k]);
        return;
    }
    uint64_t first = (uint64_t)(k * fetch->batch.capacity);
    uint64_t stride = (uint64_t)source->layout.case_units * UNIT_SIZE;
    GroupStart start = {source->layout.data_start + first * stride, 0, (int64_t)first};
    SeekCaseBatch(&fetch->batch, &start);
}

bool FetchCase(CaseFetch *fetch, int64_t c, CaseRows *rows, int64_t *index)
{
    CaseBatch *batch = &fetch->batch;
    int64_t held = batch->count > 0 ? FetchBatchOf(fetch, batch->first_case) : -1;
    int64_t k = FetchBatchOf(fetch, c);
    if (k != held) {
        int64_t first = FirstToDecode(fetch, held, k);
        // Reading straight on needs no seek. With nothing held, -1 + 1 would pass for batch 0
        // following on, hence the second test.
        if (first != held + 1 || held < 0)
            SeekBatch(fetch, first);
        for (int64_t next = first; next <= k; next++) {
            fetch->decoded++;
            if (NextCaseBatch(batch) == 0)
                return false;
        }
    }
    // The last batch may hold fewer cases than the capacity, so a case past the end can share its
    // batch number.
    if (c < batch->first_case || c >= batch->first_case + batch->count)
        return false;
    *rows = BatchRows(batch);
    *index = c - batch->first_case;
    return true;
}

void CloseCaseFetch(CaseFetch *fetch)
{
    if (fetch->opened)
        CloseCaseBatch(&fetch->batch);
    fetch->opened = false;
}
