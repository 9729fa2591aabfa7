#ifndef MORVANIK_DATA_KEYED_COMPARE_H
#define MORVANIK_DATA_KEYED_COMPARE_H

#include "data/case_batch.h"
#include "data/case_compare.h"

/*
 * The cases of two opened batches matched by the key variables of run's options and
 * compared pair by pair, in A's order. A first pass reads each file's keys alone; the
 * cases are then matched, and a second pass reads A in order beside B: in order too where
 * B's matched cases come in A's order, else from a view of a temporary file into which
 * B's cases were written as they came. False, with the comparison's refusal set, where the
 * key can't be used (a name a file lacks, a number in one file and a string in the other,
 * more cases than the tables hold, no temporary file).
 */
bool CompareByKey(CaseCompare *run, CaseBatch *a, CaseBatch *b);

#endif
