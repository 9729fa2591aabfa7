#include "data/values_compare.h"

#include <string.h>

#include <memory>

#include "data/batch_ring.h"
#include "data/case_batch.h"
#include "data/case_compare.h"
#include "data/keyed_compare.h"
#include "dictionary/text_encoding.h"

/* Where each file's current batch stands. The batch is decoded ahead by the ring once
   both files are open; from then on the rows are what is read. */
struct BatchCursor {
    CaseBatch batch;
    bool opened;
    bool ahead;            /* the ring reads the batch */
    BatchRing ring;
    CaseRows rows;
    int64_t position;
    bool ended;
};

static void Advance(BatchCursor *cursor)
{
    if (cursor->ended || cursor->position < cursor->rows.count)
        return;
    cursor->position = 0;
    if (!NextRingRows(&cursor->ring, &cursor->rows))
        cursor->ended = true;
}

struct CompareRun {
    BatchCursor cursor[2];
    CaseCompare cases;

    /* However the compare ends, a throw included, the decoders are stopped before the
       batches they read are closed. */
    ~CompareRun()
    {
        for (BatchCursor &file : cursor) {
            if (file.ahead)
                StopBatchRing(&file.ring);
            if (file.opened)
                CloseCaseBatch(&file.batch);
        }
    }
};

/* count cases from each batch's position, side by side. Case numbers in A and B are
   the same here: both files are read from their first case on. */
static void CompareSpan(CompareRun *run, int64_t count)
{
    int64_t start_a = run->cursor[0].position, start_b = run->cursor[1].position;
    const CaseRows *a = &run->cursor[0].rows, *b = &run->cursor[1].rows;
    uint64_t stride_a = (uint64_t)a->source->layout.case_units * UNIT_SIZE;
    uint64_t stride_b = (uint64_t)b->source->layout.case_units * UNIT_SIZE;
    if (run->cases.same_rows &&
        memcmp(a->units + (uint64_t)start_a * stride_a, b->units + (uint64_t)start_b * stride_b,
               (size_t)((uint64_t)count * stride_a)) == 0)
        return;
    for (int64_t k = 0; k < count; k++)
        CompareCase(&run->cases, a, start_a + k, b, start_b + k);
}

/* The file with cases left counts them, so the verdict can say how many it holds. */
static void CountRest(BatchCursor *cursor)
{
    while (!cursor->ended) {
        cursor->position = cursor->rows.count;
        Advance(cursor);
    }
}

/* Two threads tell how far a file's reading has come, the reader by batch and the one
   that decodes in order within a batch, so the figure keeps the furthest. */
static void StoreFurther(std::atomic<uint64_t> *figure, uint64_t reached)
{
    uint64_t told = figure->load();
    while (reached > told && !figure->compare_exchange_weak(told, reached)) {
    }
}

static void TellReached(uint64_t offset, void *context)
{
    StoreFurther((std::atomic<uint64_t> *)context, offset);
}

/* The cases each file's batch has come to; false when the compare is to stop. */
static bool Tell(const BatchCursor cursor[2], ValuesProgress *progress)
{
    if (progress == NULL)
        return true;
    for (int i = 0; i < 2; i++) {
        progress->cases[i].store(cursor[i].rows.first_case + cursor[i].rows.count);
        StoreFurther(&progress->reached[i], cursor[i].rows.reached);
    }
    return !progress->stop.load();
}

/* False when stopped as progress asked. */
static bool CompareByPosition(CompareRun *run, ValuesProgress *progress, ValuesComparison *comparison)
{
    for (int i = 0; i < 2; i++) {
        BatchCursor &file = run->cursor[i];
        if (progress != NULL)
            file.batch.stream.reading = {TellReached, &progress->reached[i]};
        StartBatchRing(&file.batch, &file.ring);
        file.ahead = true;
    }
    for (;;) {
        Advance(&run->cursor[0]);
        Advance(&run->cursor[1]);
        if (run->cursor[0].ended || run->cursor[1].ended)
            break;
        if (!Tell(run->cursor, progress))
            return false;
        int64_t count = run->cursor[0].rows.count - run->cursor[0].position;
        int64_t left_b = run->cursor[1].rows.count - run->cursor[1].position;
        if (left_b < count)
            count = left_b;
        CompareSpan(run, count);
        run->cursor[0].position += count;
        run->cursor[1].position += count;
    }
    for (int i = 0; i < 2; i++) {
        BatchCursor *file = &run->cursor[i];
        CountRest(file);
        StopBatchRing(&file->ring);
        comparison->cases[i] = file->batch.first_case + file->batch.count;
        comparison->fault[i] = file->batch.fault;
    }
    return true;
}

void CompareValuesWith(const ValuesSource *a, const ValuesSource *b, const ValuesOptions *options,
                       ValuesComparison *comparison)
{
    *comparison = ValuesComparison();
    std::unique_ptr<CompareRun> run(new CompareRun());
    const ValuesSource *sources[2] = {a, b};
    for (int i = 0; i < 2; i++) {
        BatchCursor *file = &run->cursor[i];
        comparison->compression[i] = sources[i]->layout.compression;
        int encoding = sources[i]->encoding;
        comparison->encoding[i] = encoding == ENCODING_UNKNOWN
                                      ? DecodeText(FileEncodingName(&sources[i]->dictionary.facts), encoding)
                                      : EncodingName(encoding);
        if (!sources[i]->readable) {
            comparison->problem[i] = sources[i]->problem;
            continue;
        }
        file->opened = OpenCaseBatch(sources[i], &file->batch);
        if (!file->opened)
            comparison->problem[i] = file->batch.fault.text;
    }
    if (!run->cursor[0].opened || !run->cursor[1].opened)
        return;
    if (!PrepareCaseCompare(a, b, options, comparison, &run->cases))
        return;
    comparison->by_key = !options->key.empty();
    if (comparison->by_key) {
        if (!CompareByKey(&run->cases, &run->cursor[0].batch, &run->cursor[1].batch))
            return;
    } else if (!CompareByPosition(run.get(), options->progress, comparison)) {
        return;
    }
    comparison->compared = true;
    FinishCaseCompare(&run->cases);
    bool whole = comparison->fault[0].kind == DATA_FAULT_NONE && comparison->fault[1].kind == DATA_FAULT_NONE;
    bool same_cases = comparison->by_key
                          ? comparison->keys.only_count[0] == 0 && comparison->keys.only_count[1] == 0
                          : comparison->cases[0] == comparison->cases[1];
    /* with no variable in common there are no values to call equal */
    comparison->equal = comparison->variables_compared > 0 && comparison->difference_count == 0 && same_cases && whole;
}

void CompareValues(const ValuesSource *a, const ValuesSource *b, ValuesComparison *comparison)
{
    ValuesOptions options;
    CompareValuesWith(a, b, &options, comparison);
}
