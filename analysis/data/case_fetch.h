#ifndef MORVANIK_DATA_CASE_FETCH_H
#define MORVANIK_DATA_CASE_FETCH_H

#include <stdint.h>

#include <vector>

#include "data/case_batch.h"

/*
 * The cases of a file brought in any order, a batch at a time, from the places where a
 * first pass found its batches to start: batch k (case k times the batch's capacity on)
 * is decoded afresh from its start, rather than every case before it decoded again. An
 * uncompressed file's batches start where their cases' bytes do; bytecode's and zlib's
 * where a batch ring found them; past the last place known, the decoding goes on from it.
 */
struct CaseFetch {
    std::vector<GroupStart> starts;   /* starts[k]: where batch k begins */
    CaseBatch batch;
    bool opened = false;
    int64_t decoded = 0;              /* batches decoded so far */
};

/* False with the batch's fault set when the cases can't be read at all. */
bool OpenCaseFetch(const ValuesSource *source, const std::vector<GroupStart> &starts, CaseFetch *fetch);

/* The batches a fetch of case c would decode with batch held in hand (-1 for none),
   which becomes c's: the plan of a fetch without the work. */
int64_t FetchCost(const CaseFetch *fetch, int64_t *held, int64_t c);

/* Case c (0-based): its rows, valid until the next fetch, and its index in them. False
   when the file's cases end or are damaged before it. */
bool FetchCase(CaseFetch *fetch, int64_t c, CaseRows *rows, int64_t *index);

/* The batch holding case c. */
int64_t FetchBatchOf(const CaseFetch *fetch, int64_t c);

void CloseCaseFetch(CaseFetch *fetch);

#endif
