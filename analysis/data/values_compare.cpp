#include "data/values_compare.h"

#include <string.h>

#include <memory>

#include "data/batch_ring.h"
#include "data/case_batch.h"
#include "data/value_text.h"
#include "dictionary/text_encoding.h"
#include "sav/byte_reader.h"

/* How a pair's values are compared, decided once: numbers and short strings straight
   from the units, anything else through the general path. */
enum PairWay { PAIR_NUMBERS, PAIR_SHORT_STRINGS, PAIR_GENERAL };

/* A variable of A and its match in B. */
struct MatchedPair {
    const DictionaryVariable *variable[2];
    int64_t differing;
    int way;
    uint64_t offset[2];   /* byte offset of the value in a case's units */
    uint64_t width[2];    /* bytes of a short string */
};

static void MatchVariables(const ValuesSource *const sources[2], std::vector<MatchedPair> *pairs,
                           ValuesComparison *comparison)
{
    for (const DictionaryVariable &variable : sources[0]->dictionary.variables) {
        const DictionaryVariable *match =
            FindVariable(&sources[1]->dictionary, MatchingName(variable.name, sources[0]->encoding));
        if (match == NULL) {
            comparison->only_in[0].push_back(DecodeText(variable.name, sources[0]->encoding));
            continue;
        }
        MatchedPair pair = {};
        pair.variable[0] = &variable;
        pair.variable[1] = match;
        pairs->push_back(pair);
    }
    for (const DictionaryVariable &variable : sources[1]->dictionary.variables)
        if (FindVariable(&sources[0]->dictionary, MatchingName(variable.name, sources[1]->encoding)) == NULL)
            comparison->only_in[1].push_back(DecodeText(variable.name, sources[1]->encoding));
}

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
    const ValuesSource *sources[2];
    BatchCursor cursor[2];
    std::vector<MatchedPair> pairs;
    bool same_encoding;
    bool same_rows;        /* equal units mean equal values: the same layout, every unit compared */
    std::string scratch[2];
    ValuesComparison *comparison;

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

static std::string ValueText(const CompareRun *run, int file, int64_t i, const DictionaryVariable *variable)
{
    const CaseRows *rows = &run->cursor[file].rows;
    if (variable->type != VARIABLE_STRING)
        return CaseNumberText(CaseNumber(rows, i, variable));
    std::string scratch;
    size_t length = 0;
    const unsigned char *bytes = CaseString(rows, i, variable, &scratch, &length);
    return CaseStringText(bytes, length, run->sources[file]->encoding);
}

static bool SameValue(CompareRun *run, int64_t ia, int64_t ib, const MatchedPair *pair)
{
    const DictionaryVariable *va = pair->variable[0], *vb = pair->variable[1];
    const CaseRows *a = &run->cursor[0].rows, *b = &run->cursor[1].rows;
    bool string_a = va->type == VARIABLE_STRING, string_b = vb->type == VARIABLE_STRING;
    if (string_a != string_b)
        return false;
    if (!string_a)
        return CaseNumber(a, ia, va) == CaseNumber(b, ib, vb);
    size_t la = 0, lb = 0;
    const unsigned char *sa = CaseString(a, ia, va, &run->scratch[0], &la);
    const unsigned char *sb = CaseString(b, ib, vb, &run->scratch[1], &lb);
    if (run->same_encoding)
        return la == lb && memcmp(sa, sb, la) == 0;
    return StringAsUtf8(sa, la, run->sources[0]->encoding) == StringAsUtf8(sb, lb, run->sources[1]->encoding);
}

static void NoteDifference(CompareRun *run, int64_t ia, int64_t ib, MatchedPair *pair)
{
    ValuesComparison *comparison = run->comparison;
    pair->differing++;
    comparison->difference_count++;
    if (comparison->differences.size() >= VALUES_DIFFERENCE_CAP)
        return;
    ValueDifference difference;
    difference.case_number = run->cursor[0].rows.first_case + ia + 1;
    difference.variable = DecodeText(pair->variable[0]->name, run->sources[0]->encoding);
    difference.value[0] = ValueText(run, 0, ia, pair->variable[0]);
    difference.value[1] = ValueText(run, 1, ib, pair->variable[1]);
    comparison->differences.push_back(difference);
}

static void PlanPairs(CompareRun *run)
{
    for (MatchedPair &pair : run->pairs) {
        bool strings = true, numbers = true, short_strings = true;
        for (int i = 0; i < 2; i++) {
            const DictionaryVariable *variable = pair.variable[i];
            bool is_string = variable->type == VARIABLE_STRING;
            strings = strings && is_string;
            numbers = numbers && !is_string;
            short_strings = short_strings && variable->segments.size() <= 1 &&
                            (uint64_t)variable->width <= (uint64_t)variable->units * UNIT_SIZE;
            pair.offset[i] = (uint64_t)variable->first_unit * UNIT_SIZE;
            pair.width[i] = (uint64_t)variable->width;
        }
        pair.way = numbers ? PAIR_NUMBERS : strings && short_strings && run->same_encoding ? PAIR_SHORT_STRINGS
                                                                                          : PAIR_GENERAL;
    }
    /* Where both files lay out the same variables in the same units, a case whose units
       are equal byte for byte holds equal values, and only the others need a look. */
    const ValuesSource *a = run->sources[0], *b = run->sources[1];
    bool same = run->same_encoding && a->layout.big_endian == b->layout.big_endian &&
                a->layout.case_units == b->layout.case_units &&
                a->dictionary.variables.size() == b->dictionary.variables.size() &&
                run->pairs.size() == a->dictionary.variables.size();
    int64_t covered = 0;
    for (size_t v = 0; same && v < run->pairs.size(); v++) {
        const MatchedPair &pair = run->pairs[v];
        const DictionaryVariable *x = pair.variable[0], *y = pair.variable[1];
        same = pair.way != PAIR_GENERAL && x->first_unit == y->first_unit && x->units == y->units &&
               x->width == y->width;
        covered += x->units;
    }
    run->same_rows = same && covered == a->layout.case_units;
}

static size_t TrimmedLength(const unsigned char *bytes, size_t length)
{
    while (length > 0 && bytes[length - 1] == ' ')
        length--;
    return length;
}

/* The two values of a pair in rows of A and B, by the pair's way. */
static bool SameInRows(CompareRun *run, const MatchedPair *pair, const unsigned char *row_a,
                       const unsigned char *row_b, int64_t ia, int64_t ib)
{
    const unsigned char *a = row_a + pair->offset[0], *b = row_b + pair->offset[1];
    if (pair->way == PAIR_NUMBERS) {
        uint64_t x = LoadU64In(a, run->sources[0]->layout.big_endian);
        uint64_t y = LoadU64In(b, run->sources[1]->layout.big_endian);
        return x == y || DoubleOfBits(x) == DoubleOfBits(y);
    }
    if (pair->way == PAIR_SHORT_STRINGS) {
        size_t wa = (size_t)pair->width[0], wb = (size_t)pair->width[1];
        if (wa == wb && memcmp(a, b, wa) == 0)
            return true;
        size_t la = TrimmedLength(a, wa), lb = TrimmedLength(b, wb);
        return la == lb && memcmp(a, b, la) == 0;
    }
    return SameValue(run, ia, ib, pair);
}

/* count cases from each batch's position, side by side. Case numbers in A and B are
   the same here: both files are read from their first case on. */
static void CompareSpan(CompareRun *run, int64_t count)
{
    int64_t start_a = run->cursor[0].position, start_b = run->cursor[1].position;
    const CaseRows *a = &run->cursor[0].rows, *b = &run->cursor[1].rows;
    uint64_t stride_a = (uint64_t)a->source->layout.case_units * UNIT_SIZE;
    uint64_t stride_b = (uint64_t)b->source->layout.case_units * UNIT_SIZE;
    if (run->same_rows &&
        memcmp(a->units + (uint64_t)start_a * stride_a, b->units + (uint64_t)start_b * stride_b,
               (size_t)((uint64_t)count * stride_a)) == 0)
        return;
    for (int64_t k = 0; k < count; k++) {
        const unsigned char *row_a = a->units + (uint64_t)(start_a + k) * stride_a;
        const unsigned char *row_b = b->units + (uint64_t)(start_b + k) * stride_b;
        if (run->same_rows && memcmp(row_a, row_b, (size_t)stride_a) == 0)
            continue;
        bool differs = false;
        for (MatchedPair &pair : run->pairs) {
            if (!SameInRows(run, &pair, row_a, row_b, start_a + k, start_b + k)) {
                differs = true;
                NoteDifference(run, start_a + k, start_b + k, &pair);
            }
        }
        run->comparison->differing_cases += differs;
    }
}

/* The file with cases left counts them, so the verdict can say how many it holds. */
static void CountRest(BatchCursor *cursor)
{
    while (!cursor->ended) {
        cursor->position = cursor->rows.count;
        Advance(cursor);
    }
}

void CompareValues(const ValuesSource *a, const ValuesSource *b, ValuesComparison *comparison)
{
    *comparison = ValuesComparison();
    std::unique_ptr<CompareRun> run(new CompareRun());
    run->sources[0] = a;
    run->sources[1] = b;
    run->comparison = comparison;
    run->same_encoding = a->encoding == b->encoding;
    for (int i = 0; i < 2; i++) {
        BatchCursor *file = &run->cursor[i];
        comparison->compression[i] = run->sources[i]->layout.compression;
        int encoding = run->sources[i]->encoding;
        comparison->encoding[i] = encoding == ENCODING_UNKNOWN
                                      ? DecodeText(FileEncodingName(&run->sources[i]->dictionary.facts), encoding)
                                      : EncodingName(encoding);
        if (!run->sources[i]->readable) {
            comparison->problem[i] = run->sources[i]->problem;
            continue;
        }
        file->opened = OpenCaseBatch(run->sources[i], &file->batch);
        if (!file->opened)
            comparison->problem[i] = file->batch.fault.text;
    }
    if (run->cursor[0].opened && run->cursor[1].opened) {
        comparison->compared = true;
        MatchVariables(run->sources, &run->pairs, comparison);
        PlanPairs(run.get());
        for (BatchCursor &file : run->cursor) {
            StartBatchRing(&file.batch, &file.ring);
            file.ahead = true;
        }
        for (;;) {
            Advance(&run->cursor[0]);
            Advance(&run->cursor[1]);
            if (run->cursor[0].ended || run->cursor[1].ended)
                break;
            int64_t count = run->cursor[0].rows.count - run->cursor[0].position;
            int64_t left_b = run->cursor[1].rows.count - run->cursor[1].position;
            if (left_b < count)
                count = left_b;
            CompareSpan(run.get(), count);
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
        for (const MatchedPair &pair : run->pairs)
            if (pair.differing > 0)
                comparison->variables.push_back(
                    VariableDifferences{DecodeText(pair.variable[0]->name, run->sources[0]->encoding), pair.differing});
        comparison->equal = comparison->difference_count == 0 && comparison->cases[0] == comparison->cases[1] &&
                            comparison->fault[0].kind == DATA_FAULT_NONE &&
                            comparison->fault[1].kind == DATA_FAULT_NONE;
    }
}
