#include "data/keyed_compare.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "data/batch_ring.h"
#include "data/case_keys.h"
#include "data/value_text.h"
#include "dictionary/text_encoding.h"
#include "platform/file_system.h"
#include "platform/threads_at_once.h"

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

static bool WriteRows(const CaseRows *rows, FILE *file)
{
    size_t bytes = (size_t)((uint64_t)rows->count * (uint64_t)rows->source->layout.case_units * UNIT_SIZE);
    return fwrite(rows->units, 1, bytes, file) == bytes;
}

/* The first pass over a file: its keys, and where its cases end; with spill, each batch
   also goes to the temporary file as it comes (*spilled false once a write fails). */
static bool ReadKeys(CaseCompare *run, int file, const KeyVariables *variables, CaseBatch *batch, CaseKeys *keys,
                     FILE *spill, bool *spilled)
{
    bool numbers = true;
    for (const DictionaryVariable *variable : variables->of[file])
        numbers = numbers && variable->type != VARIABLE_STRING;
    keys->width = numbers ? variables->of[file].size() * sizeof(double) : 0;
    /* The room the header's count asks for, but never more than the file's own size: the
       count is the file's word, not yet the cases read. */
    const DataLayout *layout = &batch->source->layout;
    if (numbers && layout->case_count > 0 && layout->case_count < KEY_CASE_NONE) {
        uint64_t room = (uint64_t)layout->case_count * keys->width;
        keys->bytes.reserve((size_t)(room < layout->file_size ? room : layout->file_size));
    }
    std::string key;
    {
        RingPass pass(batch);
        CaseRows rows;
        while (NextRingRows(&pass.ring, &rows)) {
            if ((uint64_t)(rows.first_case + rows.count) >= KEY_CASE_NONE)
                return false;
            for (int64_t i = 0; i < rows.count; i++) {
                MakeKey(run, file, variables->of[file], &rows, i, &key);
                AddCaseKey(key, keys);
            }
            if (spill != NULL && *spilled)
                *spilled = WriteRows(&rows, spill);
        }
        if (spill != NULL && *spilled)
            *spilled = fflush(spill) == 0;
    }
    run->comparison->cases[file] = batch->first_case + batch->count;
    run->comparison->fault[file] = batch->fault;
    return true;
}

/* The keys of a file's first batch. */
static std::vector<std::string> FirstKeys(CaseCompare *run, int file, const KeyVariables *variables)
{
    std::vector<std::string> keys;
    CaseBatch batch;
    if (!OpenCaseBatch(run->sources[file], &batch))
        return keys;
    if (NextCaseBatch(&batch) > 0) {
        CaseRows rows = BatchRows(&batch);
        keys.resize((size_t)rows.count);
        for (int64_t i = 0; i < rows.count; i++)
            MakeKey(run, file, variables->of[file], &rows, i, &keys[(size_t)i]);
    }
    CloseCaseBatch(&batch);
    return keys;
}

/* Whether B looks to hold its cases in A's order, by the first batch of each: where it
   doesn't, B's cases go to the temporary file in the first pass already, rather than in
   a pass of their own once the keys tell. */
static bool LooksInOrder(CaseCompare *run, const KeyVariables *variables)
{
    std::vector<std::string> first[2] = {FirstKeys(run, 0, variables), FirstKeys(run, 1, variables)};
    size_t count = first[0].size() < first[1].size() ? first[0].size() : first[1].size();
    return std::equal(first[0].begin(), first[0].begin() + (std::ptrdiff_t)count, first[1].begin());
}

/* The two first passes side by side, each on a thread of its own where one can be had;
   B's cases go to spill as they are read, where spill is given. */
static bool ReadBothKeys(CaseCompare *run, const KeyVariables *variables, CaseBatch *a, CaseBatch *b,
                         CaseKeys keys[2], FILE *spill, bool *spilled)
{
    CaseBatch *batches[2] = {a, b};
    bool read[2] = {false, false};
    std::exception_ptr failure[2];
    RunPartsAtOnce(2, [&](size_t file, bool) {
        try {
            read[file] = ReadKeys(run, (int)file, variables, batches[file], &keys[file], file == 1 ? spill : NULL,
                                  spilled);
        } catch (...) {
            failure[file] = std::current_exception();
        }
    });
    for (const std::exception_ptr &thrown : failure)
        if (thrown)
            std::rethrow_exception(thrown);
    if (!read[0] || !read[1])
        run->comparison->refusal = "--key matches at most 4294967294 cases a file";
    return read[0] && read[1];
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

static void ListMatching(const CaseKeys keys[2], const KeyVariables *variables, const KeyMatch *match,
                         KeyMatching *listed)
{
    const std::vector<KeyCase> *partners[2] = {&match->b_of_a, &match->a_of_b};
    for (int file = 0; file < 2; file++) {
        listed->only_count[file] = match->only_count[file];
        listed->duplicate_count[file] = match->duplicate_count[file];
        for (size_t i = 0; i < partners[file]->size() && listed->only_keys[file].size() < VALUES_KEY_LIST_CAP; i++)
            if ((*partners[file])[i] == KEY_CASE_NONE)
                listed->only_keys[file].push_back(KeyBytesText(CaseKeyBytes(&keys[file], i), variables->of[file]));
        for (const auto &duplicate : match->duplicates[file])
            listed->duplicate_keys[file].push_back(
                KeyBytesText(CaseKeyBytes(&keys[file], duplicate.first), variables->of[file]) + " (" +
                std::to_string(duplicate.second) + " cases)");
    }
    listed->matched = match->matched;
}

/* The case matched with case i, none for a case past those the first pass read. */
static KeyCase PartnerOf(const std::vector<KeyCase> &partners, int64_t i)
{
    return i >= 0 && (uint64_t)i < partners.size() ? partners[(size_t)i] : KEY_CASE_NONE;
}

/* B's matched cases in A's order, where B holds them in its own order. */
static void CompareInOrder(CaseCompare *run, CaseBatch *a, CaseBatch *b, const KeyMatch *match)
{
    RingPass pass_a(a), pass_b(b);
    CaseRows rows_a, rows_b = CaseRows();
    bool more_b = NextRingRows(&pass_b.ring, &rows_b);
    while (NextRingRows(&pass_a.ring, &rows_a)) {
        for (int64_t i = 0; i < rows_a.count; i++) {
            KeyCase partner = PartnerOf(match->b_of_a, rows_a.first_case + i);
            if (partner == KEY_CASE_NONE)
                continue;
            while (more_b && rows_b.first_case + rows_b.count <= (int64_t)partner)
                more_b = NextRingRows(&pass_b.ring, &rows_b);
            if (!more_b)
                return;
            CompareCase(run, &rows_a, i, &rows_b, (int64_t)partner - rows_b.first_case);
        }
    }
}

/* The batches go out whole and the cases come back one by one: a buffer would only copy
   them once more, and read far more than a case at each seek. */
static FILE *Unbuffered(FILE *file)
{
    if (file != NULL)
        setvbuf(file, NULL, _IONBF, 0);
    return file;
}

/* Closes the temporary file however the compare ends. */
struct SpillFile {
    FILE *file = NULL;
    void Open()
    {
        file = Unbuffered(OpenTemporaryFile());
    }
    /* Empty again, after a write that failed part of the way. */
    void Restart()
    {
        fclose(file);
        Open();
    }
    ~SpillFile()
    {
        if (file != NULL)
            fclose(file);
    }
};

/* B's cases as they come, so that case j stands at j times the case's size. */
static bool SpillB(CaseBatch *b, FILE *file)
{
    RingPass pass(b);
    CaseRows rows;
    while (NextRingRows(&pass.ring, &rows))
        if (!WriteRows(&rows, file))
            return false;
    return fflush(file) == 0;
}

/* A batch of A's cases, and its partners in B read from the temporary file: in the order
   they stand there, each into its case's place. */
struct SpilledRows {
    std::vector<unsigned char> units;
    std::vector<std::pair<KeyCase, int64_t> > wanted;   /* B's case, A's case in the batch */
};

static bool ReadPartners(const CaseRows *rows_a, const KeyMatch *match, uint64_t stride, FILE *file,
                         SpilledRows *spilled)
{
    spilled->units.resize((size_t)((uint64_t)rows_a->count * stride));
    spilled->wanted.clear();
    for (int64_t i = 0; i < rows_a->count; i++) {
        KeyCase partner = PartnerOf(match->b_of_a, rows_a->first_case + i);
        if (partner != KEY_CASE_NONE)
            spilled->wanted.push_back(std::make_pair(partner, i));
    }
    std::sort(spilled->wanted.begin(), spilled->wanted.end());
    for (const auto &want : spilled->wanted)
        if (!SeekFile(file, (uint64_t)want.first * stride) ||
            fread(spilled->units.data() + (uint64_t)want.second * stride, 1, (size_t)stride, file) != stride)
            return false;
    return true;
}

/* The temporary file mapped, unmapped however the compare ends. */
struct MappedSpill {
    StreamView view;
    ~MappedSpill() { UnmapStream(&view); }
};

/* Each of A's cases beside its partner where it stands in the mapped temporary file. */
static bool CompareFromView(CaseCompare *run, CaseBatch *a, const KeyMatch *match, uint64_t stride,
                            const StreamView *view)
{
    RingPass pass(a);
    CaseRows rows_a;
    while (NextRingRows(&pass.ring, &rows_a))
        for (int64_t i = 0; i < rows_a.count; i++) {
            KeyCase partner = PartnerOf(match->b_of_a, rows_a.first_case + i);
            if (partner == KEY_CASE_NONE)
                continue;
            if (((uint64_t)partner + 1) * stride > view->size)
                return false;
            CaseRows rows_b = {run->sources[1], view->bytes + (uint64_t)partner * stride, 1, (int64_t)partner};
            CompareCase(run, &rows_a, i, &rows_b, 0);
        }
    return true;
}

/* Read from a view of the temporary file where the system gives one: a seek and a read
   for each case cost more than the compare of the case. */
static bool CompareFromSpill(CaseCompare *run, CaseBatch *a, const KeyMatch *match, uint64_t stride, FILE *file)
{
    MappedSpill mapped;
    if (MapStream(file, (uint64_t)run->comparison->cases[1] * stride, &mapped.view))
        return CompareFromView(run, a, match, stride, &mapped.view);
    RingPass pass(a);
    CaseRows rows_a;
    SpilledRows spilled;
    while (NextRingRows(&pass.ring, &rows_a)) {
        if (!ReadPartners(&rows_a, match, stride, file, &spilled))
            return false;
        for (int64_t i = 0; i < rows_a.count; i++) {
            KeyCase partner = PartnerOf(match->b_of_a, rows_a.first_case + i);
            if (partner == KEY_CASE_NONE)
                continue;
            CaseRows rows_b = {run->sources[1], spilled.units.data() + (uint64_t)i * stride, 1, (int64_t)partner};
            CompareCase(run, &rows_a, i, &rows_b, 0);
        }
    }
    return true;
}

static bool Reopen(CaseBatch *batch)
{
    const ValuesSource *source = batch->source;
    CloseCaseBatch(batch);
    return OpenCaseBatch(source, batch);
}

static bool CompareMatched(CaseCompare *run, CaseBatch *a, CaseBatch *b, const KeyMatch *match, SpillFile *spill,
                           bool spilled)
{
    if (!Reopen(a) || !Reopen(b)) {
        run->comparison->refusal = "the cases could not be read again";
        return false;
    }
    if (match->in_order) {
        CompareInOrder(run, a, b, match);
        return true;
    }
    run->comparison->keys.spilled = true;
    uint64_t stride = (uint64_t)run->sources[1]->layout.case_units * UNIT_SIZE;
    if (!spilled && spill->file != NULL)
        spill->Restart();
    if (spill->file == NULL || (!spilled && !SpillB(b, spill->file)) ||
        !CompareFromSpill(run, a, match, stride, spill->file)) {
        run->comparison->refusal = "B's cases could not be written to a temporary file and read back";
        return false;
    }
    return true;
}

bool CompareByKey(CaseCompare *run, CaseBatch *a, CaseBatch *b)
{
    KeyVariables variables;
    if (!ResolveKeys(run, &variables))
        return false;
    SpillFile spill;
    bool spilled = false;
    if (!LooksInOrder(run, &variables)) {
        spill.Open();
        spilled = spill.file != NULL;
    }
    KeyMatch match;
    {
        CaseKeys keys[2];
        if (!ReadBothKeys(run, &variables, a, b, keys, spill.file, &spilled))
            return false;
        MatchCaseKeys(&keys[0], &keys[1], VALUES_KEY_LIST_CAP, &match);
        ListMatching(keys, &variables, &match, &run->comparison->keys);
    }
    if (!match.in_order && spill.file == NULL)
        spill.Open();
    return CompareMatched(run, a, b, &match, &spill, spilled);
}
