#include "data/keyed_compare.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "data/batch_ring.h"
#include "data/case_keys.h"
#include "data/value_text.h"
#include "dictionary/text_encoding.h"
#include "platform/file_system.h"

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

/* The first pass over a file: its keys, and where its cases end. */
static bool ReadKeys(CaseCompare *run, int file, const KeyVariables *variables, CaseBatch *batch, CaseKeys *keys)
{
    bool numbers = true;
    for (const DictionaryVariable *variable : variables->of[file])
        numbers = numbers && variable->type != VARIABLE_STRING;
    keys->width = numbers ? variables->of[file].size() * sizeof(double) : 0;
    if (batch->source->layout.case_count > 0 && batch->source->layout.case_count < KEY_CASE_NONE)
        keys->bytes.reserve((size_t)(batch->source->layout.case_count * (int64_t)(numbers ? keys->width : 16)));
    std::string key;
    {
        RingPass pass(batch);
        CaseRows rows;
        while (NextRingRows(&pass.ring, &rows)) {
            if ((uint64_t)(rows.first_case + rows.count) >= KEY_CASE_NONE) {
                run->comparison->refusal = "--key matches at most 4294967294 cases a file";
                return false;
            }
            for (int64_t i = 0; i < rows.count; i++) {
                MakeKey(run, file, variables->of[file], &rows, i, &key);
                AddCaseKey(key, keys);
            }
        }
    }
    run->comparison->cases[file] = batch->first_case + batch->count;
    run->comparison->fault[file] = batch->fault;
    return true;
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

/* Closes the temporary file however the compare ends. */
struct SpillFile {
    FILE *file = OpenTemporaryFile();
    ~SpillFile()
    {
        if (file != NULL)
            fclose(file);
    }
};

static bool SpillB(CaseBatch *b, const KeyMatch *match, uint64_t stride, FILE *file)
{
    RingPass pass(b);
    CaseRows rows;
    while (NextRingRows(&pass.ring, &rows))
        for (int64_t j = 0; j < rows.count; j++) {
            KeyCase partner = PartnerOf(match->a_of_b, rows.first_case + j);
            if (partner == KEY_CASE_NONE)
                continue;
            if (!SeekFile(file, (uint64_t)partner * stride) ||
                fwrite(rows.units + (uint64_t)j * stride, 1, (size_t)stride, file) != stride)
                return false;
        }
    return fflush(file) == 0;
}

static bool CompareFromSpill(CaseCompare *run, CaseBatch *a, const KeyMatch *match, uint64_t stride, FILE *file)
{
    RingPass pass(a);
    CaseRows rows_a;
    std::vector<unsigned char> spilled;
    while (NextRingRows(&pass.ring, &rows_a)) {
        spilled.assign((size_t)((uint64_t)rows_a.count * stride), 0);
        if (!SeekFile(file, (uint64_t)rows_a.first_case * stride))
            return false;
        size_t got = fread(spilled.data(), 1, spilled.size(), file);
        if (got < spilled.size() && ferror(file))
            return false;
        for (int64_t i = 0; i < rows_a.count; i++) {
            KeyCase partner = PartnerOf(match->b_of_a, rows_a.first_case + i);
            if (partner == KEY_CASE_NONE)
                continue;
            CaseRows rows_b = {run->sources[1], spilled.data() + (uint64_t)i * stride, 1, (int64_t)partner};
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

static bool CompareMatched(CaseCompare *run, CaseBatch *a, CaseBatch *b, const KeyMatch *match)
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
    SpillFile spill;
    uint64_t stride = (uint64_t)run->sources[1]->layout.case_units * UNIT_SIZE;
    if (spill.file == NULL || !SpillB(b, match, stride, spill.file) ||
        !CompareFromSpill(run, a, match, stride, spill.file)) {
        run->comparison->refusal = "B's cases could not be written to a temporary file in A's order";
        return false;
    }
    return true;
}

bool CompareByKey(CaseCompare *run, CaseBatch *a, CaseBatch *b)
{
    KeyVariables variables;
    if (!ResolveKeys(run, &variables))
        return false;
    KeyMatch match;
    {
        CaseKeys keys[2];
        if (!ReadKeys(run, 0, &variables, a, &keys[0]) || !ReadKeys(run, 1, &variables, b, &keys[1]))
            return false;
        MatchCaseKeys(&keys[0], &keys[1], VALUES_KEY_LIST_CAP, &match);
        ListMatching(keys, &variables, &match, &run->comparison->keys);
    }
    return CompareMatched(run, a, b, &match);
}
