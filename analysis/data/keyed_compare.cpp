#include "data/keyed_compare.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "data/batch_ring.h"
#include "data/case_digest.h"
#include "data/case_fetch.h"
#include "data/case_keys.h"
#include "data/key_spill.h"
#include "data/value_text.h"
#include "dictionary/text_encoding.h"
#include "platform/file_system.h"
#include "platform/threads_at_once.h"

/* Whether whoever shows the compare has asked it to stop. */
static bool Stopped(const CaseCompare *run)
{
    return run->options->progress != NULL && run->options->progress->stop.load();
}

/* By key each file's figure is its cases read by the first pass, less a share held back
   for the matching and the pairs compared after it: an eighth, the first pass being
   most of the work where most pairs are equal. */
enum { KEY_HELD_BACK_PARTS = 8 };

static void TellFirstPass(CaseCompare *run, int file, int64_t read)
{
    if (run->options->progress != NULL)
        run->options->progress->cases[file].store(read - read / KEY_HELD_BACK_PARTS);
}

/* done of count pairs compared: the share held back, given out in proportion. */
static void TellPairs(CaseCompare *run, size_t done, size_t count)
{
    if (run->options->progress == NULL)
        return;
    for (int file = 0; file < 2; file++) {
        int64_t cases = run->comparison->cases[file];
        int64_t held = cases / KEY_HELD_BACK_PARTS;
        double share = count == 0 ? 1.0 : (double)done / (double)count;
        run->options->progress->cases[file].store(cases - held + (int64_t)(share * (double)held));
    }
}

/* The key variables of each file, in the order the options name them. */
struct KeyVariables {
    std::vector<const DictionaryVariable *> of[2];
};

static bool ResolveKeys(CaseCompare *run, KeyVariables *keys)
{
    ValuesComparison *comparison = run->comparison;
    static const char *const kLetters[2] = {"A", "B"};
    for (const std::string &name : run->options->key) {
        const DictionaryVariable *found[2];
        for (int file = 0; file < 2; file++) {
            found[file] = FindVariable(&run->sources[file]->dictionary, MatchingName(name, ENCODING_UTF8));
            if (found[file] == NULL) {
                comparison->refusal = "--key names " + name + ", which " + kLetters[file] + " doesn't hold";
                return false;
            }
        }
        if (found[0]->type != found[1]->type) {
            comparison->refusal = "--key names " + name + ", which holds numbers in one file and strings in the other";
            return false;
        }
        for (int file = 0; file < 2; file++)
            keys->of[file].push_back(found[file]);
        comparison->keys.names.push_back(DecodeText(found[0]->name, run->sources[0]->encoding));
    }
    run->key_variables = keys->of[0];
    return true;
}

/* Stops the ring however the pass ends, a throw included. */
struct RingPass {
    BatchRing ring;
    bool started = false;
    explicit RingPass(CaseBatch *batch)
    {
        StartBatchRing(batch, &ring);
        started = true;
    }
    ~RingPass()
    {
        if (started)
            StopBatchRing(&ring);
    }
};

static void MakeKey(CaseCompare *run, int file, const std::vector<const DictionaryVariable *> &variables,
                    const CaseRows *rows, int64_t i, std::string *key)
{
    key->clear();
    for (const DictionaryVariable *variable : variables) {
        if (variable->type != VARIABLE_STRING) {
            AppendNumberKey(CaseNumber(rows, i, variable), key);
            continue;
        }
        size_t length = 0;
        const unsigned char *bytes = CaseString(rows, i, variable, &run->scratch[file], &length);
        AppendStringKey(StringAsUtf8(bytes, length, run->sources[file]->encoding), key);
    }
}

/* What the first pass over a file keeps: each case's key and digest, and where its
   batches start; the keys and digests of the cases before first_held in runs of the
   spill where they outgrew the memory bound. */
struct FirstPass {
    CaseKeys keys;
    std::vector<uint64_t> digests;
    std::vector<GroupStart> starts;
    KeySpill spill;
    uint64_t first_held = 0;
};

/* The memory the tables of a file's keys take, with the order the matching sorts them in. */
static uint64_t TableBytes(const FirstPass *first)
{
    return first->keys.bytes.size() + first->keys.starts.size() * sizeof(uint64_t) +
           first->keys.count * (sizeof(uint64_t) + sizeof(KeyCase));
}

/* The keys and digests held written as a run, the memory kept for the next. */
static bool SpillHeld(FirstPass *first)
{
    if (!SpillKeyRun(&first->keys, first->digests, first->first_held, &first->spill))
        return false;
    first->first_held += first->keys.count;
    first->keys.bytes.clear();
    first->keys.starts.clear();
    first->keys.count = 0;
    first->digests.clear();
    return true;
}

/* Room for count items of size bytes as the header's count asks, but never more than the
   file's own size: the count is the file's word, not yet the cases read. */
static size_t Room(const DataLayout *layout, uint64_t size)
{
    if (layout->case_count <= 0 || layout->case_count >= KEY_CASE_NONE)
        return 0;
    uint64_t room = (uint64_t)layout->case_count * size;
    return (size_t)((room < layout->file_size ? room : layout->file_size) / size);
}

/* The first pass over a file: its keys and digests, where its batches start, and where its
   cases end. False when stopped, or with more cases than the tables hold. */
static bool ReadKeys(CaseCompare *run, int file, const KeyVariables *variables, CaseBatch *batch, uint64_t seed,
                     FirstPass *first)
{
    bool numbers = true;
    for (const DictionaryVariable *variable : variables->of[file])
        numbers = numbers && variable->type != VARIABLE_STRING;
    CaseKeys *keys = &first->keys;
    keys->width = numbers ? variables->of[file].size() * sizeof(double) : 0;
    const DataLayout *layout = &batch->source->layout;
    uint64_t bound = run->options->key_memory_bytes / 2;
    size_t most = (size_t)(bound / (keys->width + sizeof(uint64_t) + sizeof(KeyCase)));
    if (numbers)
        keys->bytes.reserve(std::min(Room(layout, keys->width), most) * keys->width);
    first->digests.reserve(std::min(Room(layout, sizeof(uint64_t)), most));
    std::string key;
    {
        RingPass pass(batch);
        CaseRows rows;
        while (NextRingRows(&pass.ring, &rows)) {
            TellFirstPass(run, file, rows.first_case);
            if (Stopped(run) || (uint64_t)(rows.first_case + rows.count) >= KEY_CASE_NONE)
                return false;
            for (int64_t i = 0; i < rows.count; i++) {
                MakeKey(run, file, variables->of[file], &rows, i, &key);
                AddCaseKey(key, keys);
                first->digests.push_back(DigestCase(run, file, &rows, i, seed));
            }
            if (TableBytes(first) > bound && !SpillHeld(first))
                return false;
        }
        StopBatchRing(&pass.ring);
        first->starts.swap(pass.ring.walked);
    }
    run->comparison->cases[file] = batch->first_case + batch->count;
    run->comparison->fault[file] = batch->fault;
    return first->spill.file == NULL || SpillHeld(first);
}

/* work(0) and work(1) side by side, each on a thread of its own where one can be had; what
   either throws is thrown again here. True when both return true. */
static bool BothAtOnce(const std::function<bool(int)> &work)
{
    bool done[2] = {false, false};
    std::exception_ptr failure[2];
    RunPartsAtOnce(2, [&](size_t file, bool) {
        try {
            done[file] = work((int)file);
        } catch (...) {
            failure[file] = std::current_exception();
        }
    });
    for (const std::exception_ptr &thrown : failure)
        if (thrown)
            std::rethrow_exception(thrown);
    return done[0] && done[1];
}

static const char kNoKeyFile[] = "the keys could not be written to a temporary file and read back";

/* The two first passes side by side. */
static bool ReadBothKeys(CaseCompare *run, const KeyVariables *variables, CaseBatch *a, CaseBatch *b, uint64_t seed,
                         FirstPass first[2])
{
    CaseBatch *batches[2] = {a, b};
    bool read = BothAtOnce([&](int file) { return ReadKeys(run, file, variables, batches[file], seed, &first[file]); });
    if (!read)
        run->comparison->refusal = first[0].spill.failed || first[1].spill.failed
                                       ? kNoKeyFile
                                       : "--key matches at most 4294967294 cases a file";
    return read;
}

/* A key's values as the verdict lists them, from its bytes in the table. */
static std::string KeyBytesText(const std::string &bytes, const std::vector<const DictionaryVariable *> &variables)
{
    std::string text;
    size_t at = 0;
    for (const DictionaryVariable *variable : variables) {
        if (!text.empty())
            text += ", ";
        if (variable->type != VARIABLE_STRING) {
            double value;
            memcpy(&value, bytes.data() + at, sizeof value);
            at += sizeof value;
            text += FormattedNumber(&variable->print_format, value);
            continue;
        }
        uint32_t length;
        memcpy(&length, bytes.data() + at, sizeof length);
        at += sizeof length;
        text += "\"" + bytes.substr(at, length) + "\"";
        at += length;
    }
    return text;
}

/* The first cases of a file that the other lacks, by their keys, in file order. */
template <typename Unmatched>
static void ListOnly(const CaseKeys *keys, const std::vector<const DictionaryVariable *> &variables,
                     Unmatched unmatched, std::vector<std::string> *listed)
{
    for (uint64_t i = 0; i < keys->count && listed->size() < VALUES_KEY_LIST_CAP; i++)
        if (unmatched(i))
            listed->push_back(KeyBytesText(CaseKeyBytes(keys, i), variables));
}

static std::string DuplicateText(const std::string &bytes, int64_t cases,
                                 const std::vector<const DictionaryVariable *> &variables)
{
    return KeyBytesText(bytes, variables) + " (" + std::to_string(cases) + " cases)";
}

static void ListCounts(const KeyMatch *match, KeyMatching *listed)
{
    for (int file = 0; file < 2; file++) {
        listed->only_count[file] = match->only_count[file];
        listed->duplicate_count[file] = match->duplicate_count[file];
    }
    listed->matched = match->matched;
}

static void ListMatching(const FirstPass first[2], const KeyVariables *variables, const KeyMatch *match,
                         KeyMatching *listed)
{
    for (int file = 0; file < 2; file++) {
        const std::vector<bool> *paired = &match->paired[file];
        ListOnly(&first[file].keys, variables->of[file], [paired](uint64_t i) { return !(*paired)[i]; },
                 &listed->only_keys[file]);
        for (const auto &duplicate : match->duplicates[file])
            listed->duplicate_keys[file].push_back(
                DuplicateText(CaseKeyBytes(&first[file].keys, duplicate.first), duplicate.second, variables->of[file]));
    }
    ListCounts(match, listed);
}

static void ListSpilled(const SpilledMatch *spilled, const KeyVariables *variables, KeyMatching *listed)
{
    for (int file = 0; file < 2; file++) {
        for (const auto &only : spilled->only[file])
            listed->only_keys[file].push_back(KeyBytesText(only.second, variables->of[file]));
        for (size_t k = 0; k < spilled->match.duplicates[file].size(); k++)
            listed->duplicate_keys[file].push_back(DuplicateText(
                spilled->duplicate_keys[file][k], spilled->match.duplicates[file][k].second, variables->of[file]));
    }
    ListCounts(&spilled->match, listed);
}

/* A matched pair whose values are to be compared: A's case, then B's. */
typedef std::pair<KeyCase, KeyCase> CasePair;

/* Closes the fetches however the compare ends. */
struct Fetches {
    CaseFetch of[2];
    ~Fetches()
    {
        for (CaseFetch &fetch : of)
            CloseCaseFetch(&fetch);
    }
};

static uint64_t StrideOf(const ValuesSource *source)
{
    return (uint64_t)source->layout.case_units * UNIT_SIZE;
}

static KeyCase CaseOf(const CasePair &pair, int file)
{
    return file == 0 ? pair.first : pair.second;
}

/* The pairs from pairs on, count of them, in the order of one file's cases (0 for A's, 1
   for B's): indexes among them. */
static std::vector<uint32_t> InOrderOf(const CasePair *pairs, size_t count, int file)
{
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; i++)
        order[i] = (uint32_t)i;
    std::sort(order.begin(), order.end(),
              [pairs, file](uint32_t x, uint32_t y) { return CaseOf(pairs[x], file) < CaseOf(pairs[y], file); });
    return order;
}

/* Where B's cases are held for the compare: in memory, in the view of the temporary file,
   or read back from it case by case where the system gives no view. */
struct HeldRows {
    const unsigned char *bytes = NULL;
    FILE *file = NULL;
    uint64_t stride = 0;
    std::vector<unsigned char> row;

    const unsigned char *Row(uint32_t slot)
    {
        if (bytes != NULL)
            return bytes + (uint64_t)slot * stride;
        row.resize((size_t)stride);
        if (!SeekFile(file, (uint64_t)slot * stride) || fread(row.data(), 1, (size_t)stride, file) != stride)
            return NULL;
        return row.data();
    }
};

/* One file's cases of the pairs, in its order, each handed to put with its place among
   them; slot gets each pair's place. False when stopped too. */
template <typename Put>
static bool HoldCases(const CaseCompare *run, CaseFetch *fetch, const CasePair *pairs, size_t count, int file,
                      uint64_t stride, std::vector<uint32_t> *slot, Put put)
{
    std::vector<uint32_t> order = InOrderOf(pairs, count, file);
    slot->resize(count);
    for (size_t place = 0; place < count; place++) {
        CaseRows rows;
        int64_t at;
        if (Stopped(run) || !FetchCase(fetch, (int64_t)CaseOf(pairs[order[place]], file), &rows, &at) ||
            !put(rows.units + (uint64_t)at * stride))
            return false;
        (*slot)[order[place]] = (uint32_t)place;
    }
    return true;
}

/* Each pair's case of A, in A's order, beside its case of B where it is held; 1 or 2
   where a case can't be read, 3 when stopped. */
static int CompareHeld(CaseCompare *run, CaseFetch *a, const CasePair *pairs, size_t count,
                       const std::vector<uint32_t> &slot, HeldRows *held)
{
    enum { PAIRS_BETWEEN_TELLS = 4096 };
    for (size_t i = 0; i < count; i++) {
        if (i % PAIRS_BETWEEN_TELLS == 0)
            TellPairs(run, i, count);
        if (Stopped(run))
            return 3;
        CaseRows rows_a;
        int64_t at;
        if (!FetchCase(a, (int64_t)pairs[i].first, &rows_a, &at))
            return 1;
        const unsigned char *row_b = held->Row(slot[i]);
        if (row_b == NULL)
            return 2;
        CaseRows rows_b = {run->sources[1], row_b, 1, (int64_t)pairs[i].second};
        CompareCase(run, &rows_a, at, &rows_b, 0);
    }
    TellPairs(run, count, count);
    return 0;
}

static const char kNotReadAgain[] = "the cases could not be read again";
static const char kNoTemporaryFile[] = "B's cases could not be written to a temporary file and read back";

/* The pairs from pairs on, count of them, with the cases of both files held in memory,
   each file's fetched on a thread of its own: a fetch from a .zsav inflates a block. */
static bool CompareWindow(CaseCompare *run, Fetches *fetches, const CasePair *pairs, size_t count,
                          std::vector<unsigned char> cache[2])
{
    std::vector<uint32_t> slot[2];
    uint64_t stride[2] = {StrideOf(run->sources[0]), StrideOf(run->sources[1])};
    bool held = BothAtOnce([&](int file) {
        cache[file].resize((size_t)((uint64_t)count * stride[file]));
        unsigned char *into = cache[file].data();
        uint64_t size = stride[file];
        return HoldCases(run, &fetches->of[file], pairs, count, file, size, &slot[file],
                         [&into, size](const unsigned char *row) {
                             memcpy(into, row, (size_t)size);
                             into += size;
                             return true;
                         });
    });
    if (!held) {
        run->comparison->refusal = kNotReadAgain;
        return false;
    }
    for (size_t i = 0; i < count; i++) {
        CaseRows rows[2];
        for (int file = 0; file < 2; file++)
            rows[file] = CaseRows{run->sources[file], cache[file].data() + (uint64_t)slot[file][i] * stride[file], 1,
                                  (int64_t)CaseOf(pairs[i], file)};
        CompareCase(run, &rows[0], 0, &rows[1], 0);
    }
    return true;
}

/* Closes the temporary file and its view however the compare ends. */
struct SpillFile {
    FILE *file = NULL;
    StreamView view;
    ~SpillFile()
    {
        UnmapStream(&view);
        if (file != NULL)
            fclose(file);
    }
};

/* Every pair's case of B written to a temporary file in B's order, then read back in A's
   order: where B's cases lie so far from A's order that holding a window of them at a
   time would decode B's batches over and over. */
static bool CompareThroughFile(CaseCompare *run, Fetches *fetches, const std::vector<CasePair> &pairs)
{
    run->comparison->keys.spilled = true;
    uint64_t stride = StrideOf(run->sources[1]);
    SpillFile spill;
    spill.file = OpenTemporaryFile();
    std::vector<uint32_t> slot;
    bool write_failed = false;
    bool fetched = spill.file != NULL && HoldCases(run, &fetches->of[1], pairs.data(), pairs.size(), 1, stride, &slot,
                                               [&spill, &write_failed, stride](const unsigned char *row) {
                                                   write_failed = fwrite(row, 1, (size_t)stride, spill.file) != stride;
                                                   return !write_failed;
                                               });
    if (spill.file == NULL || write_failed || fflush(spill.file) != 0) {
        run->comparison->refusal = kNoTemporaryFile;
        return false;
    }
    if (!fetched) {
        run->comparison->refusal = kNotReadAgain;
        return false;
    }
    HeldRows held;
    held.stride = stride;
    held.file = spill.file;
    if (MapStream(spill.file, (uint64_t)pairs.size() * stride, &spill.view))
        held.bytes = spill.view.bytes;
    int stop = CompareHeld(run, &fetches->of[0], pairs.data(), pairs.size(), slot, &held);
    if (stop != 0)
        run->comparison->refusal = stop == 1 ? kNotReadAgain : kNoTemporaryFile;
    return stop == 0;
}

/* Whether holding the pairs' cases of B a window at a time would decode more than twice
   as many batches as B holds. */
static bool FarOutOfOrder(const CaseFetch *b, const std::vector<CasePair> &pairs, size_t window, int64_t cases_b)
{
    enum { DECODES_BEFORE_FILE = 2 };
    if (pairs.size() <= window || cases_b <= 0)
        return false;
    int64_t held = -1, cost = 0;
    std::vector<KeyCase> wanted;
    for (size_t begin = 0; begin < pairs.size(); begin += window) {
        size_t end = begin + window < pairs.size() ? begin + window : pairs.size();
        wanted.clear();
        for (size_t i = begin; i < end; i++)
            wanted.push_back(pairs[i].second);
        std::sort(wanted.begin(), wanted.end());
        for (KeyCase c : wanted)
            cost += FetchCost(b, &held, (int64_t)c);
    }
    return cost > DECODES_BEFORE_FILE * (FetchBatchOf(b, cases_b - 1) + 1);
}

/* The pairs' values compared in A's order: the cases of both files a window at a time,
   held in memory, or B's all at once through a temporary file and A's fetched in turn. */
static bool ComparePairs(CaseCompare *run, const std::vector<CasePair> &pairs, const std::vector<GroupStart> starts[2])
{
    TellPairs(run, 0, pairs.size());
    if (pairs.empty())
        return true;
    Fetches fetches;
    for (int file = 0; file < 2; file++)
        if (!OpenCaseFetch(run->sources[file], starts[file], &fetches.of[file])) {
            run->comparison->refusal = kNotReadAgain;
            return false;
        }
    uint64_t stride = StrideOf(run->sources[0]) > StrideOf(run->sources[1]) ? StrideOf(run->sources[0])
                                                                             : StrideOf(run->sources[1]);
    uint64_t room = run->options->key_cache_bytes / stride;
    size_t window = room == 0 ? 1 : room < pairs.size() ? (size_t)room : pairs.size();
    if (FarOutOfOrder(&fetches.of[1], pairs, window, run->comparison->cases[1]))
        return CompareThroughFile(run, &fetches, pairs);
    std::vector<unsigned char> cache[2];
    for (size_t begin = 0; begin < pairs.size(); begin += window) {
        size_t count = begin + window < pairs.size() ? window : pairs.size() - begin;
        if (!CompareWindow(run, &fetches, pairs.data() + begin, count, cache))
            return false;
        TellPairs(run, begin + count, pairs.size());
    }
    return true;
}

/* The keys matched through the spill, where either file's outgrew the memory bound: the
   other's written as one run of its own. */
static bool MatchSpilled(CaseCompare *run, FirstPass first[2], const KeyVariables *variables,
                         const std::function<void(KeyCase, KeyCase, uint64_t, uint64_t)> &keep)
{
    for (int file = 0; file < 2; file++)
        if (first[file].spill.file == NULL)
            SpillHeld(&first[file]);
    KeySpill *spills[2] = {&first[0].spill, &first[1].spill};
    SpilledMatch spilled;
    bool matched = MatchSpilledKeys(spills, VALUES_KEY_LIST_CAP, &spilled, keep, [run] { return Stopped(run); });
    if (!matched) {
        run->comparison->refusal = kNoKeyFile;
        return false;
    }
    ListSpilled(&spilled, variables, &run->comparison->keys);
    run->comparison->keys.keys_spilled = true;
    return true;
}

/* The first passes and the matching: the pairs whose values are to be compared, in A's
   order, and where each file's batches start. */
static bool MatchByKey(CaseCompare *run, CaseBatch *a, CaseBatch *b, std::vector<CasePair> *pairs,
                       std::vector<GroupStart> starts[2])
{
    KeyVariables variables;
    if (!ResolveKeys(run, &variables))
        return false;
    FirstPass first[2];
    if (!ReadBothKeys(run, &variables, a, b, DigestSeed(), first) || Stopped(run))
        return false;
    /* Only the pairs whose digests differ are kept: the others hold equal values. */
    bool decide = DigestsDecide(run);
    auto keep = [decide, pairs](KeyCase x, KeyCase y, uint64_t digest_x, uint64_t digest_y) {
        if (!decide || digest_x != digest_y)
            pairs->push_back(CasePair(x, y));
    };
    if (first[0].spill.file != NULL || first[1].spill.file != NULL) {
        if (!MatchSpilled(run, first, &variables, keep))
            return false;
    } else {
        const std::vector<uint64_t> *digests[2] = {&first[0].digests, &first[1].digests};
        KeyMatch match;
        MatchCaseKeys(&first[0].keys, &first[1].keys, VALUES_KEY_LIST_CAP, &match,
                      [&](KeyCase x, KeyCase y) { keep(x, y, (*digests[0])[x], (*digests[1])[y]); });
        ListMatching(first, &variables, &match, &run->comparison->keys);
    }
    for (int file = 0; file < 2; file++)
        starts[file].swap(first[file].starts);
    /* in key order, which is A's where A is sorted by the key */
    if (!std::is_sorted(pairs->begin(), pairs->end()))
        std::sort(pairs->begin(), pairs->end());
    return !Stopped(run);
}

bool CompareByKey(CaseCompare *run, CaseBatch *a, CaseBatch *b)
{
    try {
        std::vector<CasePair> pairs;
        std::vector<GroupStart> starts[2];
        if (MatchByKey(run, a, b, &pairs, starts) && ComparePairs(run, pairs, starts))
            return true;
        /* a compare stopped part-way refuses nothing: it was not finished */
        if (Stopped(run))
            run->comparison->refusal.clear();
        return false;
    } catch (const std::bad_alloc &) {
        /* the keys of very many cases, or the pairs of as many differing ones */
        run->comparison->refusal = "there is no memory for the keys of so many cases";
        return false;
    }
}
