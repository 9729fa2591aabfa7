/*
 * Matches two files' cases by key through files on disk, so the keys needn't all be in memory at
 * once. SpillKeyRun sorts one batch of keys and appends it to the spill's file as a run. Once the
 * runs are written, MatchSpilledKeys merges those of each file through a heap, reading them a
 * piece at a time, and steps the two ordered streams side by side, one key a step. A failed write
 * or read sets the spill's failed flag, and the match then returns false.
 */
#include "data/key_spill.h"

#include <string.h>

#include <algorithm>

#include "platform/file_system.h"

KeySpill::~KeySpill()
{
    if (file != NULL)
        fclose(file);
}

/* Each case's record in a run: its number, its digest, its key's length, then the key. */
enum { RECORD_HEAD = sizeof(uint32_t) + sizeof(uint64_t) + sizeof(uint32_t) };

// The digests stand in the same order as the keys. Case i of the batch is stored under its number
// in the whole file: with first_case 1000, case 5 becomes 1005. Once failed is set, later calls
// write nothing and return false.
bool SpillKeyRun(const CaseKeys *keys, const std::vector<uint64_t> &digests, uint64_t first_case, KeySpill *spill)
{
    if (spill->file == NULL && !spill->failed) {
        spill->file = OpenTemporaryFile();
        spill->width = keys->width;
    }
    if (spill->file == NULL || spill->failed) {
        spill->failed = true;
        return false;
    }
    std::vector<KeyCase> order((size_t)keys->count);
    for (size_t i = 0; i < order.size(); i++)
        order[i] = (KeyCase)i;
    // Equal keys are put in case order, which std::sort alone doesn't promise; pairing by order of
    // appearance rests on it.
    std::sort(order.begin(), order.end(), [keys](KeyCase x, KeyCase y) {
        int by_key = CompareCaseKeys(keys, x, keys, y);
        return by_key < 0 || (by_key == 0 && x < y);
    });
    std::string record;
    uint64_t end = (spill->run_ends.empty() ? 0 : spill->run_ends.back());
    for (KeyCase i : order) {
        std::string key = CaseKeyBytes(keys, i);
        uint32_t number = (uint32_t)(first_case + i), length = (uint32_t)key.size();
        // Packed by hand to 4 + 8 + 4 = 16 bytes, without the padding a struct could have;
        // RunCursor::Next reads the same offsets.
        char head[RECORD_HEAD];
        memcpy(head, &number, sizeof number);
        memcpy(head + sizeof number, &digests[i], sizeof(uint64_t));
        memcpy(head + sizeof number + sizeof(uint64_t), &length, sizeof length);
        record.assign(head, sizeof head);
        record += key;
        if (fwrite(record.data(), 1, record.size(), spill->file) != record.size()) {
            spill->failed = true;
            return false;
        }
        end += record.size();
    }
    // A run starts where the one before it ended: runs of 300 and 500 bytes leave the ends 300 and
    // 800. The end is added only once the whole run is written.
    spill->run_ends.push_back(end);
    return true;
}

/* One case as a run gives it back. */
struct SpilledCase {
    KeyCase number = 0;
    uint64_t digest = 0;
    std::string key;
};

/* A run read back from where it lies, a piece at a time. */
struct RunCursor {
    uint64_t at = 0, end = 0;
    std::vector<char> piece;
    size_t used = 0;
    SpilledCase current;

    /* n more bytes at piece[used], read in where they aren't yet. */
    bool Have(FILE *file, size_t n)
    {
        const size_t PIECE_BYTES = 1 << 16;
        if (piece.size() - used >= n)
            return true;
        // The unread bytes move to the front, so a pointer into piece doesn't outlast this call.
        piece.erase(piece.begin(), piece.begin() + (ptrdiff_t)used);
        used = 0;
        size_t kept = piece.size();
        uint64_t left = end - at;
        // At least a piece is asked for, more where a long key needs it: with 500 bytes kept and n
        // = 100000, 99500 are read. The cut to what is left keeps a cursor out of the next run.
        size_t more = n - kept > PIECE_BYTES ? n - kept : PIECE_BYTES;
        if (more > left)
            more = (size_t)left;
        if (kept + more < n)
            return false;
        piece.resize(kept + more);
        // The runs share one stream, and another cursor may have moved it since, so each read
        // seeks first.
        if (!SeekFile(file, at) || fread(piece.data() + kept, 1, more, file) != more)
            return false;
        at += more;
        return true;
    }

    /* The next case into current; false at the run's end, or where it can't be read
       (failed then set). */
    bool Next(FILE *file, bool *failed)
    {
        // Nothing left to read or use is the run's proper end; running out later, inside a record,
        // is a failure.
        if (at == end && used == piece.size())
            return false;
        uint32_t length;
        if (!Have(file, RECORD_HEAD)) {
            *failed = true;
            return false;
        }
        const char *head = piece.data() + used;
        // The fields are copied out before the key is asked for, as that call may move the bytes
        // head points to.
        memcpy(&current.number, head, sizeof current.number);
        memcpy(&current.digest, head + sizeof(uint32_t), sizeof current.digest);
        memcpy(&length, head + sizeof(uint32_t) + sizeof(uint64_t), sizeof length);
        used += RECORD_HEAD;
        if (!Have(file, length)) {
            *failed = true;
            return false;
        }
        current.key.assign(piece.data() + used, length);
        used += length;
        return true;
    }
};

/* One file's runs merged: its cases in key order, those of one key in case order. */
struct SpillMerge {
    KeySpill *spill;
    std::vector<RunCursor> runs;
    std::vector<size_t> heap;          /* the runs not yet ended, the least case on top */

    bool Less(size_t x, size_t y) const
    {
        const SpilledCase &cx = runs[x].current, &cy = runs[y].current;
        int by_key = CompareKeyBytes(cx.key.data(), cx.key.size(), cy.key.data(), cy.key.size(), spill->width);
        return by_key < 0 || (by_key == 0 && cx.number < cy.number);
    }
    void Push(size_t run)
    {
        if (!runs[run].Next(spill->file, &spill->failed))
            return;
        heap.push_back(run);
        // The standard heap keeps the greatest on top, so the arguments are swapped to put the
        // least there. Pop_heap below must use the same order.
        std::push_heap(heap.begin(), heap.end(), [this](size_t x, size_t y) { return Less(y, x); });
    }
    explicit SpillMerge(KeySpill *of) : spill(of), runs(of->run_ends.size())
    {
        for (size_t k = 0; k < runs.size(); k++) {
            runs[k].at = k == 0 ? 0 : of->run_ends[k - 1];
            runs[k].end = of->run_ends[k];
            Push(k);
        }
    }
    bool Next(SpilledCase *next)
    {
        if (heap.empty())
            return false;
        std::pop_heap(heap.begin(), heap.end(), [this](size_t x, size_t y) { return Less(y, x); });
        size_t run = heap.back();
        heap.pop_back();
        // The case is taken out before Push reads the run's next one over it.
        std::swap(*next, runs[run].current);
        Push(run);
        return true;
    }
};

/* Keeps the list_cap cases of least number among those of one file only. */
static void NoteOnly(const SpilledCase &only, size_t list_cap, std::vector<std::pair<KeyCase, std::string> > *list)
{
    // Cases come in key order, not case order, so a heap with the greatest number kept on top
    // shows which to drop. With a cap of 2 and cases 5, 9, 3, the 3 replaces the 9. A cap of 0
    // keeps none.
    auto later = [](const std::pair<KeyCase, std::string> &x, const std::pair<KeyCase, std::string> &y) {
        return x.first < y.first;
    };
    if (list->size() < list_cap) {
        list->push_back(std::make_pair(only.number, only.key));
        std::push_heap(list->begin(), list->end(), later);
    } else if (!list->empty() && only.number < list->front().first) {
        std::pop_heap(list->begin(), list->end(), later);
        list->back() = std::make_pair(only.number, only.key);
        std::push_heap(list->begin(), list->end(), later);
    }
}

/* A file's stream and its next case. */
struct MergeHead {
    SpillMerge merge;
    SpilledCase at;
    bool has;
    explicit MergeHead(KeySpill *spill) : merge(spill) { has = merge.Next(&at); }
    bool Holds(const std::string &key) const
    {
        return has && CompareKeyBytes(at.key.data(), at.key.size(), key.data(), key.size(), merge.spill->width) == 0;
    }
    void Step() { has = merge.Next(&at); }
};

/* The cases of one key in both files: paired in order, the rest in one file only. */
static void MatchOneKey(MergeHead heads[2], size_t list_cap, SpilledMatch *spilled,
                        const std::function<void(KeyCase, KeyCase, uint64_t, uint64_t)> &pair)
{
    KeyMatch *match = &spilled->match;
    // A file at its end counts as the greater, so the other's key is taken; the caller makes sure
    // that one of them still has a case.
    int order = !heads[0].has ? 1 : !heads[1].has ? -1
                                                  : CompareKeyBytes(heads[0].at.key.data(), heads[0].at.key.size(),
                                                                    heads[1].at.key.data(), heads[1].at.key.size(),
                                                                    heads[0].merge.spill->width);
    // A copy, since stepping overwrites the case it came from.
    std::string key = order <= 0 ? heads[0].at.key : heads[1].at.key;
    int64_t held[2] = {0, 0};
    KeyCase first[2] = {0, 0};
    // With three cases of the key in A and one in B, this makes one pair; the loop below then
    // counts A's other two as in A only, and held ends as 3 and 1, one duplicate key for A.
    while (heads[0].Holds(key) && heads[1].Holds(key)) {
        for (int file = 0; file < 2; file++)
            if (held[file]++ == 0)
                first[file] = heads[file].at.number;
        match->matched++;
        pair(heads[0].at.number, heads[1].at.number, heads[0].at.digest, heads[1].at.digest);
        heads[0].Step();
        heads[1].Step();
    }
    for (int file = 0; file < 2; file++) {
        for (; heads[file].Holds(key); heads[file].Step()) {
            if (held[file]++ == 0)
                first[file] = heads[file].at.number;
            match->only_count[file]++;
            NoteOnly(heads[file].at, list_cap, &spilled->only[file]);
        }
        if (held[file] < 2)
            continue;
        match->duplicate_count[file]++;
        if (match->duplicates[file].size() < list_cap) {
            // The two lists grow together, so one index serves both.
            match->duplicates[file].push_back(std::make_pair(first[file], held[file]));
            spilled->duplicate_keys[file].push_back(key);
        }
    }
}

bool MatchSpilledKeys(KeySpill *spills[2], size_t list_cap, SpilledMatch *match,
                      const std::function<void(KeyCase, KeyCase, uint64_t, uint64_t)> &pair,
                      const std::function<bool()> &stopped)
{
    enum { KEYS_BETWEEN_STOPS = 4096 };
    *match = SpilledMatch();
    // Buffered writes may fail only now, so the flush is checked before the merges below start
    // reading.
    for (int file = 0; file < 2; file++)
        if (spills[file]->failed || fflush(spills[file]->file) != 0)
            return false;
    MergeHead heads[2] = {MergeHead(spills[0]), MergeHead(spills[1])};
    for (uint64_t keys = 0; heads[0].has || heads[1].has; keys++) {
        // Asked before the first key and then once every 4096 different keys, however many cases
        // share one.
        if (keys % KEYS_BETWEEN_STOPS == 0 && stopped())
            return false;
        MatchOneKey(heads, list_cap, match, pair);
    }
    // Turns the heaps' order into case order.
    for (int file = 0; file < 2; file++)
        std::sort(match->only[file].begin(), match->only[file].end());
    // A run that can't be read just drops out of the merge, so the loop still ends normally and
    // only the flags tell. Pairs have been handed out by then, and a caller can't rely on them
    // when this is false.
    return !spills[0]->failed && !spills[1]->failed;
}
