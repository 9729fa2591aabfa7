#ifndef MORVANIK_VALUES_COMPARE_H
#define MORVANIK_VALUES_COMPARE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "data/data_fault.h"
#include "data/values_source.h"

/* The first differing values listed; the rest are counted. */
enum { VALUES_DIFFERENCE_CAP = 20 };

/* One value that differs: where, and both values as a person reads them. */
struct ValueDifference {
    int64_t case_number;        /* 1-based */
    std::string variable;       /* the name in A */
    std::string value[2];
};

/* A variable both files hold whose values differ, with the count of cases. */
struct VariableDifferences {
    std::string name;
    int64_t cases;
};

/*
 * Two files compared by value: variables matched by name (MatchingName), strings
 * without their trailing blanks and decoded from each file's encoding, numbers by ==
 * (so -0 equals +0 and system-missing equals system-missing). How each file is stored
 * plays no part.
 */
struct ValuesComparison {
    bool compared;                 /* both files' cases could be read, to the end or to damage */
    std::string problem[2];        /* why a file's cases could not be read at all */
    int32_t compression[2];
    std::string encoding[2];       /* each file's encoding by its usual name (EncodingName) */
    int64_t cases[2];              /* whole cases read from each */
    bool equal;                    /* same cases, same values, no damage */
    int64_t differing_cases;       /* among the cases both hold */
    std::vector<VariableDifferences> variables;   /* in A's order; names decoded, as below */
    std::vector<std::string> only_in[2];          /* names in one file only, not compared, decoded */
    std::vector<ValueDifference> differences;     /* the first, up to the cap */
    int64_t difference_count;      /* every differing value */
    DataFault fault[2];            /* damage that stopped the reading of a file */
};

void CompareValues(const ValuesSource *a, const ValuesSource *b, ValuesComparison *comparison);

#endif
