/* The matcher of the compare by key over the keys of two small files. Byte 0 chooses the
   form of the keys (even: numbers, odd: strings of up to 7 bytes); the bytes after it are
   the cases of A up to a byte 0xFF, then those of B, each byte a case whose key it makes.
   Every key must pair the first of A's cases holding it with the first of B's, and so on,
   each case once, the rest left in one file only, and the counts and duplicates must agree
   with a count made case by case here. */
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "data/case_keys.h"
#include "fuzz_check.h"

static const char kTarget[] = "key_matcher";

enum { SIDE_BREAK = 0xFF, STRING_FORMS = 8, NUMBER_FORMS = 16, LIST_CAP = 3 };

static void Expect(bool promise, const char *what)
{
    if (!promise)
        FuzzFail(kTarget, what);
}

/* A byte's key: a number, -0 among them, or a string whose length and text the byte sets. */
static std::string KeyOf(uint8_t byte, bool strings)
{
    std::string key;
    if (strings) {
        std::string text((size_t)(byte % STRING_FORMS), (char)('a' + byte / STRING_FORMS % 3));
        AppendStringKey(text, &key);
    } else {
        int form = byte % NUMBER_FORMS;
        AppendNumberKey(form == 0 ? -0.0 : form == 1 ? 0.0 : form * 0.5, &key);
    }
    return key;
}

/* Every key's cases in each file, in order of appearance. */
typedef std::map<std::string, std::vector<KeyCase> > Holders;

/* The pairs as the matcher hands them out: each case's partner, for each file. */
struct Partners {
    std::vector<KeyCase> of[2];
};

static void CheckAgainstHolders(const Holders holders[2], const KeyMatch *match, const Partners *partners,
                                uint64_t counts[2])
{
    int64_t matched = 0, only[2] = {0, 0}, duplicates[2] = {0, 0};
    for (int file = 0; file < 2; file++)
        for (const auto &entry : holders[file]) {
            auto other = holders[1 - file].find(entry.first);
            size_t paired = other == holders[1 - file].end() ? 0 : other->second.size();
            if (paired > entry.second.size())
                paired = entry.second.size();
            for (size_t k = 0; k < entry.second.size(); k++) {
                KeyCase expected = k < paired ? other->second[k] : KEY_CASE_NONE;
                Expect(partners->of[file][entry.second[k]] == expected, "a case paired out of its order of appearance");
                Expect(match->paired[file][entry.second[k]] == (k < paired), "a case said paired, or not, wrongly");
            }
            only[file] += (int64_t)(entry.second.size() - paired);
            duplicates[file] += entry.second.size() > 1;
            if (file == 0)
                matched += (int64_t)paired;
        }
    Expect(match->matched == matched, "the matched pairs miscounted");
    for (int file = 0; file < 2; file++) {
        Expect(match->only_count[file] == only[file], "the cases of one file only miscounted");
        Expect(match->duplicate_count[file] == duplicates[file], "the duplicate keys miscounted");
        Expect(match->duplicates[file].size() == (size_t)std::min<int64_t>(duplicates[file], LIST_CAP),
               "the duplicates listed past the cap, or short of it");
        Expect(match->paired[file].size() == counts[file], "a table of the wrong size");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    bool strings = data[0] % 2 == 1;
    CaseKeys keys[2];
    Holders holders[2];
    int file = 0;
    for (size_t i = 1; i < size; i++) {
        if (data[i] == SIDE_BREAK && file == 0) {
            file = 1;
            continue;
        }
        if (!strings)
            keys[file].width = sizeof(double);
        std::string key = KeyOf(data[i], strings);
        holders[file][key].push_back((KeyCase)keys[file].count);
        AddCaseKey(key, &keys[file]);
    }
    for (int side = 0; side < 2; side++)
        if (!strings)
            keys[side].width = sizeof(double);
    Partners partners;
    for (int side = 0; side < 2; side++)
        partners.of[side].assign((size_t)keys[side].count, KEY_CASE_NONE);
    KeyMatch match;
    MatchCaseKeys(&keys[0], &keys[1], LIST_CAP, &match, [&partners](KeyCase a, KeyCase b) {
        Expect(partners.of[0][a] == KEY_CASE_NONE && partners.of[1][b] == KEY_CASE_NONE, "a case paired twice");
        partners.of[0][a] = b;
        partners.of[1][b] = a;
    });
    uint64_t counts[2] = {keys[0].count, keys[1].count};
    CheckAgainstHolders(holders, &match, &partners, counts);
    return 0;
}
