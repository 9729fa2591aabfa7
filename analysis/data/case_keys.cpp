/*
 * Builds each case's key as bytes, keeps a file's keys end to end in one buffer, and matches two
 * files by sorting both and walking them together. Keys of a nonzero width are compared as
 * numbers; with width 0 they vary in length, are found through starts and are compared as bytes.
 * MatchCaseKeys sorts case numbers rather than keys, then takes equal keys a run at a time. Both
 * sides need the same width, since the walk relies on one order for the two.
 */
#include "data/case_keys.h"

#include <string.h>

#include <algorithm>

#include "platform/threads_at_once.h"

enum { STRING_LENGTH_BYTES = 4 };

void AppendNumberKey(double value, std::string *key)
{
    // True for -0 as well, so both zeros are stored as the same bytes; a NaN fails the test and
    // keeps its bits.
    if (value == 0)
        value = 0;
    char bytes[sizeof value];
    memcpy(bytes, &value, sizeof value);
    key->append(bytes, sizeof bytes);
}

void AppendStringKey(const std::string &utf8, std::string *key)
{
    // The length keeps the parts of a key apart: "ab", "c" and "a", "bc" give different bytes. As
    // it is compared before the text, string keys sort in an order that serves matching but isn't
    // alphabetical.
    uint32_t length = (uint32_t)utf8.size();
    char bytes[STRING_LENGTH_BYTES];
    memcpy(bytes, &length, sizeof bytes);
    key->append(bytes, sizeof bytes);
    key->append(utf8);
}

void AddCaseKey(const std::string &key, CaseKeys *keys)
{
    // starts holds one offset more than there are keys: after keys of 5 and 7 bytes it is 0, 5,
    // 12, and KeyAt takes a length from two neighbours.
    if (keys->width == 0 && keys->starts.empty())
        keys->starts.push_back(0);
    keys->bytes += key;
    if (keys->width == 0)
        keys->starts.push_back(keys->bytes.size());
    keys->count++;
}

static const char *KeyAt(const CaseKeys *keys, uint64_t i, size_t *length)
{
    if (keys->width != 0) {
        *length = keys->width;
        return keys->bytes.data() + i * keys->width;
    }
    *length = (size_t)(keys->starts[i + 1] - keys->starts[i]);
    return keys->bytes.data() + keys->starts[i];
}

std::string CaseKeyBytes(const CaseKeys *keys, uint64_t i)
{
    size_t length;
    const char *bytes = KeyAt(keys, i, &length);
    return std::string(bytes, length);
}

/* A number's word of a key as an unsigned number in the numbers' own order (-0 was made
   +0 already), so that a file sorted by a numeric key is found sorted. */
static uint64_t OrderedWord(const char *bytes)
{
    uint64_t bits;
    memcpy(&bits, bytes, sizeof bits);
    // Negative numbers have their bits flipped, as a larger magnitude must come lower; the others
    // gain the top bit to stand above them. So -2 gives 0x3FFFFFFFFFFFFFFF, -1 gives
    // 0x400FFFFFFFFFFFFF and 1 gives 0xBFF0000000000000.
    return bits >> 63 ? ~bits : bits | (1ull << 63);
}

static int CompareNumberKeys(const char *x, const char *y, size_t width)
{
    // The first differing number decides. Comparing words rather than doubles gives a NaN, too, a
    // fixed place in the order.
    for (size_t at = 0; at < width; at += sizeof(uint64_t)) {
        uint64_t wx = OrderedWord(x + at), wy = OrderedWord(y + at);
        if (wx != wy)
            return wx < wy ? -1 : 1;
    }
    return 0;
}

int CompareKeyBytes(const char *x, size_t lx, const char *y, size_t ly, size_t width)
{
    if (width != 0)
        return CompareNumberKeys(x, y, width);
    int order = memcmp(x, y, lx < ly ? lx : ly);
    if (order != 0)
        return order;
    return lx < ly ? -1 : lx > ly ? 1 : 0;
}

int CompareCaseKeys(const CaseKeys *x, uint64_t i, const CaseKeys *y, uint64_t j)
{
    size_t lx, ly;
    const char *bx = KeyAt(x, i, &lx), *by = KeyAt(y, j, &ly);
    return CompareKeyBytes(bx, lx, by, ly, x->width != 0 && x->width == y->width ? x->width : 0);
}

/* Keys of one number, in their order, the case number deciding between equal keys. */
struct NumberKeyOrder {
    const char *bytes;
    bool operator()(KeyCase x, KeyCase y) const
    {
        uint64_t wx = OrderedWord(bytes + (uint64_t)x * sizeof wx), wy = OrderedWord(bytes + (uint64_t)y * sizeof wy);
        return wx < wy || (wx == wy && x < y);
    }
};

/* Sorted in parts side by side, the parts merged in pairs side by side, as the shuffled
   keys of a large file take longer to sort than the file takes to read. */
static void SortInParts(std::vector<KeyCase> *order, NumberKeyOrder less)
{
    enum { MOST_PARTS = 8, LEAST_PER_PART = 1 << 16 };
    size_t count = order->size();
    size_t parts = ProcessorCount();
    if (parts > MOST_PARTS)
        parts = MOST_PARTS;
    // 200000 keys on 16 processors: 8 parts, cut to 200000 / 65536 = 3, with bounds at 0, 66666,
    // 133333 and 200000.
    if (parts > count / LEAST_PER_PART)
        parts = count / LEAST_PER_PART;
    if (parts < 2) {
        std::sort(order->begin(), order->end(), less);
        return;
    }
    auto bound = [count, parts](size_t k) { return count * k / parts; };
    KeyCase *cases = order->data();
    RunPartsAtOnce(parts, [&](size_t k, bool) { std::sort(cases + bound(k), cases + bound(k + 1), less); });
    for (size_t width = 1; width < parts; width *= 2) {
        size_t merges = (parts + 2 * width - 1) / (2 * width);
        RunPartsAtOnce(merges, [&](size_t m, bool) {
            size_t first = 2 * width * m, middle = first + width, last = middle + width;
            // With 3 parts, the first round merges 0 with 1 and leaves 2 as it is; the second
            // merges that pair with 2.
            if (middle >= parts)
                return;
            std::inplace_merge(cases + bound(first), cases + bound(middle),
                               cases + bound(last < parts ? last : parts), less);
        });
    }
}

/* The cases in key order, those of one key in case order: no table where the file holds
   them in that order already. */
struct KeyOrder {
    std::vector<KeyCase> cases;
    size_t count = 0;
    KeyCase At(size_t rank) const { return cases.empty() ? (KeyCase)rank : cases[rank]; }
};

static KeyOrder SortedCases(const CaseKeys *keys)
{
    KeyOrder order;
    order.count = (size_t)keys->count;
    bool sorted = true;
    for (uint64_t i = 1; i < keys->count && sorted; i++)
        sorted = CompareCaseKeys(keys, i - 1, keys, i) <= 0;
    // cases stays empty here, which makes At return the rank itself as the case number.
    if (sorted)
        return order;
    order.cases.resize(order.count);
    for (size_t i = 0; i < order.count; i++)
        order.cases[i] = (KeyCase)i;
    if (keys->width == sizeof(uint64_t)) {
        SortInParts(&order.cases, NumberKeyOrder{keys->bytes.data()});
        return order;
    }
    // Stable because this comparison, unlike NumberKeyOrder, doesn't settle ties by case number.
    std::stable_sort(order.cases.begin(), order.cases.end(),
                     [keys](KeyCase x, KeyCase y) { return CompareCaseKeys(keys, x, keys, y) < 0; });
    return order;
}

/* The end of the run of cases holding the key of the case at rank from. */
static size_t RunEnd(const CaseKeys *keys, const KeyOrder &order, size_t from)
{
    size_t end = from + 1;
    while (end < order.count && CompareCaseKeys(keys, order.At(from), keys, order.At(end)) == 0)
        end++;
    return end;
}

static void NoteRun(const KeyOrder &order, size_t from, size_t end, size_t list_cap, int file, KeyMatch *match)
{
    if (end - from < 2)
        return;
    // Runs past list_cap are still counted; the cap limits just the list.
    match->duplicate_count[file]++;
    if (match->duplicates[file].size() < list_cap)
        match->duplicates[file].push_back(std::make_pair(order.At(from), (int64_t)(end - from)));
}

void MatchCaseKeys(const CaseKeys *a, const CaseKeys *b, size_t list_cap, KeyMatch *match,
                   const std::function<void(KeyCase, KeyCase)> &pair)
{
    *match = KeyMatch();
    match->paired[0].assign((size_t)a->count, false);
    match->paired[1].assign((size_t)b->count, false);
    KeyOrder order_a, order_b;
    RunPartsAtOnce(2, [&](size_t file, bool) { (file == 0 ? order_a : order_b) = SortedCases(file == 0 ? a : b); });
    size_t i = 0, j = 0;
    while (i < order_a.count || j < order_b.count) {
        // A file that has run out counts as holding the greater key, so the other's remaining
        // cases go through alone.
        int order = i == order_a.count   ? 1
                    : j == order_b.count ? -1
                                         : CompareCaseKeys(a, order_a.At(i), b, order_b.At(j));
        size_t end_a = order <= 0 ? RunEnd(a, order_a, i) : i;
        size_t end_b = order >= 0 ? RunEnd(b, order_b, j) : j;
        NoteRun(order_a, i, end_a, list_cap, 0, match);
        NoteRun(order_b, j, end_b, list_cap, 1, match);
        // A's keys 5, 5, 7 against B's 5, 8: the first 5s pair, A's second 5 is left over, then 7
        // and 8 stand alone, giving matched 1 and only_count 2 and 1.
        for (; i < end_a && j < end_b; i++, j++) {
            match->paired[0][order_a.At(i)] = true;
            match->paired[1][order_b.At(j)] = true;
            match->matched++;
            pair(order_a.At(i), order_b.At(j));
        }
        match->only_count[0] += (int64_t)(end_a - i);
        match->only_count[1] += (int64_t)(end_b - j);
        i = end_a;
        j = end_b;
    }
}
