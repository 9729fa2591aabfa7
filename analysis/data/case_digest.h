#ifndef MORVANIK_DATA_CASE_DIGEST_H
#define MORVANIK_DATA_CASE_DIGEST_H

#include <stdint.h>

#include "data/case_compare.h"

/*
 * A case's values as 64 bits, made alike for both files of a compare, so that the compare
 * by key can hold each case in 8 bytes rather than its values: two matched cases whose
 * digests differ have their values compared; two whose digests agree hold the same values
 * (two different cases agree once in 2^64 or so, seeded afresh for each compare so that no
 * pair of files can be made to agree on purpose). Numbers go in by their bits (-0 as +0),
 * strings by their text without trailing blanks, decoded where the encodings differ; where
 * both files lay out their cases alike, the case's units go in as they are.
 */

/* False where matched values are never equal by their bits (a number beside a string):
   then every pair of cases needs its values compared. */
bool DigestsDecide(const CaseCompare *run);

/* The seed of one compare, a new one each time. */
uint64_t DigestSeed();

/* The digest of case i of a file's rows (file 0 for A, 1 for B). */
uint64_t DigestCase(CaseCompare *run, int file, const CaseRows *rows, int64_t i, uint64_t seed);

#endif
