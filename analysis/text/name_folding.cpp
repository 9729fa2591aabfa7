#include "text/name_folding.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "text/unicode_tables.h"
#include "text/utf8.h"

/* Hangul syllables decompose by arithmetic, as the standard gives it. */
enum {
    HANGUL_FIRST = 0xAC00, HANGUL_COUNT = 11172, LEAD_FIRST = 0x1100, VOWEL_FIRST = 0x1161,
    TRAIL_FIRST = 0x11A7, VOWEL_COUNT = 21, TRAIL_COUNT = 28
};
/* A byte that is no UTF-8 rides through the steps above every code point. */
static const uint32_t kRawByte = 0x80000000u;
/* Below these no character decomposes, folds (but A to Z) or has a combining class. */
enum { FIRST_DECOMPOSING = 0xA0, FIRST_FOLDING_BEYOND_ASCII = 0xB5, FIRST_COMBINING = 0x300 };

static const UnicodeMapping *FindMapping(const UnicodeMapping *table, size_t count, uint32_t code)
{
    const UnicodeMapping *end = table + count;
    const UnicodeMapping *found =
        std::lower_bound(table, end, code, [](const UnicodeMapping &row, uint32_t key) { return row.code < key; });
    return found != end && found->code == code ? found : NULL;
}

static int CombiningClass(uint32_t code)
{
    if (code < FIRST_COMBINING)
        return 0;
    const UnicodeRange *end = kCombiningClasses + kCombiningClassesCount;
    const UnicodeRange *found = std::lower_bound(kCombiningClasses, end, code,
                                                 [](const UnicodeRange &row, uint32_t key) { return row.last < key; });
    return found != end && found->first <= code ? found->value : 0;
}

static void Decompose(uint32_t code, std::vector<uint32_t> *out)
{
    if (code < FIRST_DECOMPOSING || (code & kRawByte)) {
        out->push_back(code);
        return;
    }
    if (code >= HANGUL_FIRST && code < HANGUL_FIRST + HANGUL_COUNT) {
        uint32_t index = code - HANGUL_FIRST;
        out->push_back(LEAD_FIRST + index / (VOWEL_COUNT * TRAIL_COUNT));
        out->push_back(VOWEL_FIRST + index % (VOWEL_COUNT * TRAIL_COUNT) / TRAIL_COUNT);
        if (index % TRAIL_COUNT != 0)
            out->push_back(TRAIL_FIRST + index % TRAIL_COUNT);
        return;
    }
    const UnicodeMapping *mapping = FindMapping(kDecompositions, kDecompositionsCount, code);
    if (mapping == NULL)
        out->push_back(code);
    else
        out->insert(out->end(), kDecompositionsPool + mapping->first, kDecompositionsPool + mapping->first + mapping->length);
}

/* The canonical order: each run of marks sorted by combining class, stably. */
static void ReorderMarks(std::vector<uint32_t> *codes)
{
    size_t i = 0;
    while (i < codes->size()) {
        if (CombiningClass((*codes)[i]) == 0) {
            i++;
            continue;
        }
        size_t end = i;
        while (end < codes->size() && CombiningClass((*codes)[end]) != 0)
            end++;
        /* A lone mark, as each accent of a decomposed letter is, is in order already. */
        if (end - i > 1)
            std::stable_sort(codes->begin() + (long)i, codes->begin() + (long)end,
                             [](uint32_t a, uint32_t b) { return CombiningClass(a) < CombiningClass(b); });
        i = end;
    }
}

/* The one mark whose folding changes its combining class (to iota's 0): where it stands,
   the marks are put in order before folding, as the definition's middle step does. */
enum { YPOGEGRAMMENI = 0x0345 };

static void AppendFolded(uint32_t code, std::vector<uint32_t> *out)
{
    if (code < FIRST_FOLDING_BEYOND_ASCII || (code & kRawByte)) {
        out->push_back(code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code);
        return;
    }
    const UnicodeMapping *mapping = FindMapping(kCaseFoldings, kCaseFoldingsCount, code);
    /* What doesn't fold is decomposed already. */
    if (mapping == NULL) {
        out->push_back(code);
        return;
    }
    for (size_t i = 0; i < mapping->length; i++)
        Decompose(kCaseFoldingsPool[mapping->first + i], out);
}

/* A word's bytes at once: all of them ASCII, its capitals' high bit set by adding
   0x80 - 'A' and not by adding 0x7F - 'Z' (no byte carries into the next), and each
   made small by its 0x20 bit, that high bit moved down. */
static const uint64_t kEachByte = 0x0101010101010101ull;
static const uint64_t kHighBits = 0x80 * kEachByte;
enum { FROM_A = 0x80 - 'A', PAST_Z = 0x7F - 'Z', HIGH_TO_CASE_BIT = 2 };

template <typename Word>
static bool FoldAsciiWord(char *at)
{
    Word word;
    memcpy(&word, at, sizeof word);
    uint64_t wide = word;
    if ((wide & kHighBits) != 0)
        return false;
    uint64_t capitals = (wide + FROM_A * kEachByte) & ~(wide + PAST_Z * kEachByte) & kHighBits;
    word = (Word)(wide | capitals >> HIGH_TO_CASE_BIT);
    memcpy(at, &word, sizeof word);
    return true;
}

bool FoldAsciiName(std::string *name)
{
    char *at = name->data();
    size_t left = name->size();
    for (; left >= sizeof(uint64_t); at += sizeof(uint64_t), left -= sizeof(uint64_t))
        if (!FoldAsciiWord<uint64_t>(at))
            return false;
    /* The rest, at most seven bytes, in four, two and one. */
    if (left >= sizeof(uint32_t)) {
        if (!FoldAsciiWord<uint32_t>(at))
            return false;
        at += sizeof(uint32_t);
        left -= sizeof(uint32_t);
    }
    if (left >= sizeof(uint16_t)) {
        if (!FoldAsciiWord<uint16_t>(at))
            return false;
        at += sizeof(uint16_t);
        left -= sizeof(uint16_t);
    }
    return left == 0 || FoldAsciiWord<uint8_t>(at);
}

std::string FoldedName(const std::string &utf8)
{
    const unsigned char *bytes = (const unsigned char *)utf8.data();
    /* Nearly every name is ASCII, whose folding is its small letters. */
    std::string folded = utf8;
    if (FoldAsciiName(&folded))
        return folded;
    /* NFKD, full case folding, NFKD again: the first NFKD here, the folding and the
       second with each code point, then the canonical order once. The buffers are kept
       from name to name, the names of a dictionary being folded by the thousand. */
    thread_local std::vector<uint32_t> decomposed, folded_codes;
    decomposed.clear();
    folded_codes.clear();
    for (size_t at = 0; at < utf8.size();) {
        size_t start = at;
        uint32_t code = NextCodePoint(bytes, utf8.size(), &at);
        Decompose(code == UTF8_INVALID ? kRawByte | bytes[start] : code, &decomposed);
    }
    if (std::find(decomposed.begin(), decomposed.end(), (uint32_t)YPOGEGRAMMENI) != decomposed.end())
        ReorderMarks(&decomposed);
    for (uint32_t code : decomposed)
        AppendFolded(code, &folded_codes);
    ReorderMarks(&folded_codes);
    folded.clear();
    folded.reserve(utf8.size());
    for (uint32_t code : folded_codes) {
        if (code & kRawByte)
            folded.push_back((char)(code & 0xFF));
        else
            AppendUtf8(code, &folded);
    }
    return folded;
}
