#ifndef MORVANIK_COMPARE_VARIABLE_MATCHING_H
#define MORVANIK_COMPARE_VARIABLE_MATCHING_H

#include <stddef.h>

#include <vector>

#include "dictionary/record_reader.h"

/* A variable of A and its counterpart in B, by index into each file's variables. */
struct VariablePair {
    size_t a;
    size_t b;
    bool renamed;     /* matched by position, type and width rather than by name */
    bool moved;       /* its place among the variables both files hold changed */
};

struct VariableMatching {
    std::vector<VariablePair> pairs;     /* in A's order */
    std::vector<size_t> removed;         /* in A only */
    std::vector<size_t> added;           /* in B only */
};

/*
 * Matches the variables by name, without regard to case, as the statistics packages
 * match them; a name held twice is matched in order. An unmatched pair at the same
 * position with the same type and width is a renamed variable. The pairs whose order in B
 * differs from A's are marked moved: all but a longest run that keeps its order.
 */
void MatchVariables(const SavDictionary *a, const SavDictionary *b, VariableMatching *matching);

#endif
