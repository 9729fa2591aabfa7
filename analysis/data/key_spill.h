#ifndef MORVANIK_DATA_KEY_SPILL_H
#define MORVANIK_DATA_KEY_SPILL_H

#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/case_keys.h"

/*
 * One file's keys and digests where they don't fit in memory: written to a temporary file
 * in runs, each a part of the cases sorted by key, the case number deciding between equal
 * keys, and matched by merging the runs.
 */
struct KeySpill {
    FILE *file = NULL;
    size_t width = 0;                  /* the keys' one width, numbers only; 0 otherwise */
    std::vector<uint64_t> run_ends;    /* where each run ends in the file */
    bool failed = false;               /* the file could not be made, written or read */
    KeySpill() {}
    KeySpill(const KeySpill &) = delete;
    KeySpill &operator=(const KeySpill &) = delete;
    ~KeySpill();
};

/* Writes the keys and digests of a part of the cases, the first of them first_case, as a
   run; false when it can't. */
bool SpillKeyRun(const CaseKeys *keys, const std::vector<uint64_t> &digests, uint64_t first_case, KeySpill *spill);

/* The matching of the runs of both files: what MatchCaseKeys finds, with the keys' bytes
   of the first cases of one file only (in file order) and of the first duplicate keys. */
struct SpilledMatch {
    KeyMatch match;                                      /* paired left empty */
    std::vector<std::pair<KeyCase, std::string> > only[2];
    std::vector<std::string> duplicate_keys[2];          /* beside match.duplicates */
};

/* Matches as MatchCaseKeys does, handing pair each pair of cases with their digests;
   false when a run can't be read or stopped() says so. */
bool MatchSpilledKeys(KeySpill *spills[2], size_t list_cap, SpilledMatch *match,
                      const std::function<void(KeyCase, KeyCase, uint64_t, uint64_t)> &pair,
                      const std::function<bool()> &stopped);

#endif
