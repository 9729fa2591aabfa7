#ifndef MORVANIK_DATA_CASE_KEYS_H
#define MORVANIK_DATA_CASE_KEYS_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

/* A case number in the key tables; the one past the last marks "none". */
typedef uint32_t KeyCase;
enum : uint32_t { KEY_CASE_NONE = 0xFFFFFFFFu };

/*
 * The key of every case of one file, in a form the same for both files: each number its
 * 8 bytes with -0 made +0, each string its UTF-8 text without trailing blanks after its
 * length (4 bytes). Keys of numbers only have one width, and no starts.
 */
struct CaseKeys {
    size_t width = 0;                /* bytes of each key when all are numbers; 0 otherwise */
    std::string bytes;               /* the keys one after another */
    std::vector<uint64_t> starts;    /* with width 0: each key's start, and the end after the last */
    uint64_t count = 0;
};

void AppendNumberKey(double value, std::string *key);
void AppendStringKey(const std::string &utf8, std::string *key);

/* Adds one case's key, made by the calls above. */
void AddCaseKey(const std::string &key, CaseKeys *keys);

/* A key's bytes as they stand in the table. */
std::string CaseKeyBytes(const CaseKeys *keys, uint64_t i);

/* The order of two keys: numbers' words by the numbers' order where width (the keys'
   one width, numbers only) is not 0, otherwise byte by byte, the shorter first. */
int CompareKeyBytes(const char *x, size_t lx, const char *y, size_t ly, size_t width);
int CompareCaseKeys(const CaseKeys *x, uint64_t i, const CaseKeys *y, uint64_t j);

/* The cases of A and B matched by key: each pair of cases holding the same key, the first
   of A's with the first of B's, and so on, in order of appearance. */
struct KeyMatch {
    std::vector<bool> paired[2];     /* for each case of each file, whether it has a partner */
    int64_t only_count[2] = {0, 0};
    int64_t duplicate_count[2] = {0, 0};
    /* the first duplicate keys of each file, in key order: the first case holding it and how many do */
    std::vector<std::pair<KeyCase, int64_t> > duplicates[2];
    int64_t matched = 0;
};

/* Matches the cases of a and b by their keys, listing up to list_cap duplicate keys a
   file, and hands each pair to pair (A's case, B's case) in key order: A's order where A
   holds its cases sorted by the key. The keys must be in the same form (the same key
   variables' types). */
void MatchCaseKeys(const CaseKeys *a, const CaseKeys *b, size_t list_cap, KeyMatch *match,
                   const std::function<void(KeyCase, KeyCase)> &pair);

#endif
