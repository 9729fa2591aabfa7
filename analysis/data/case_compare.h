#ifndef MORVANIK_DATA_CASE_COMPARE_H
#define MORVANIK_DATA_CASE_COMPARE_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "data/case_batch.h"
#include "data/values_compare.h"
#include "format/shown_value.h"

/* How a pair's values are compared, decided once: numbers and short strings straight
   from the units, strings of segments where their pieces lie in the units, anything else
   through the general path. */
enum PairWay { PAIR_NUMBERS, PAIR_SHORT_STRINGS, PAIR_STRING_PIECES, PAIR_GENERAL };

/* A variable of A and its match in B. */
struct MatchedPair {
    const DictionaryVariable *variable[2];
    int64_t differing;
    int way;
    uint64_t offset[2];   /* byte offset of the value in a case's units */
    uint64_t width[2];    /* bytes of a short string */
    std::vector<StringPiece> pieces[2];   /* of strings compared piece by piece, in order */
    bool tolerant;        /* numbers within tolerance rather than == */
    Tolerance tolerance;
    VariableDifferences summary;
    std::unique_ptr<ValueShowing> showing[2];   /* made at its first difference */
};

/*
 * The comparing of cases, one of A with one of B, shared by the compare by position and
 * by key: the variables matched, each pair's way planned, every difference counted, the
 * first ones kept and each one handed to the sink.
 */
struct CaseCompare {
    const ValuesSource *sources[2];
    const ValuesOptions *options;
    ValuesComparison *comparison;
    std::vector<MatchedPair> pairs;
    bool same_encoding;
    bool same_rows;        /* equal units mean equal values: the same layout, every unit compared */
    std::vector<const DictionaryVariable *> key_variables;   /* of A; empty by position */
    std::string scratch[2];
};

/* Matches the variables and plans the pairs; false, with comparison->refusal set, when a
   tolerance names a variable that neither file holds. */
bool PrepareCaseCompare(const ValuesSource *a, const ValuesSource *b, const ValuesOptions *options,
                        ValuesComparison *comparison, CaseCompare *run);

/* Case ia of rows a against case ib of rows b; true when any value differs. */
bool CompareCase(CaseCompare *run, const CaseRows *a, int64_t ia, const CaseRows *b, int64_t ib);

/* The key's values of case i of A's rows, as the verdict lists them. */
std::string KeyText(CaseCompare *run, const CaseRows *rows, int64_t i);

/* The per-variable counts into the comparison, in A's order. */
void FinishCaseCompare(CaseCompare *run);

/* The pairs' units are equal byte for byte, so are their values: the same layout. */
bool SameUnits(const CaseCompare *run, const CaseRows *a, int64_t ia, const CaseRows *b, int64_t ib);

#endif
