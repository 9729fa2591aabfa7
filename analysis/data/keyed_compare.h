#ifndef MORVANIK_DATA_KEYED_COMPARE_H
#define MORVANIK_DATA_KEYED_COMPARE_H

#include "data/case_batch.h"
#include "data/case_compare.h"

/*
 * The cases of two opened batches matched by the key variables of run's options and
 * compared pair by pair, in A's order. A first pass reads each file's keys, a digest of
 * each case's values (case_digest.h) and where each batch starts; the cases are then
 * matched, and only the pairs whose digests differ have their values compared: their cases
 * fetched from the batches' starts (case_fetch.h), B's a window at a time held in memory,
 * or, where B's cases lie so far from A's order that the windows would decode B over and
 * over, written once to a temporary file and read back from a view of it. False, with the
 * comparison's refusal set, where the key can't be used (a name a file lacks, a number in
 * one file and a string in the other, more cases than the tables hold, no temporary file).
 */
bool CompareByKey(CaseCompare *run, CaseBatch *a, CaseBatch *b);

#endif
