#ifndef MORVANIK_VALUES_COMPARE_H
#define MORVANIK_VALUES_COMPARE_H

#include <stdint.h>

#include <atomic>
#include <string>
#include <vector>

#include "data/data_fault.h"
#include "data/values_source.h"

/* The first differing values listed by default; the rest are counted. */
enum { VALUES_DIFFERENCE_CAP = 20 };

/* The cases in one file only, and the duplicate keys, listed by their keys; the rest counted. */
enum { VALUES_KEY_LIST_CAP = 10 };

/* By key, the bytes of each file's cases held in memory at once for the pairs whose values
   are compared. */
enum { VALUES_KEY_CACHE_BYTES = 16 << 20 };

/* By key, the memory the tables of both files' keys and digests may take (about 20 bytes a
   case with a numeric key); more cases than that fit spill them to a temporary file. */
enum { VALUES_KEY_MEMORY_BYTES = 1 << 30 };

/* One value that differs: where, and both values as SPSS shows them and as they are. */
struct ValueDifference {
    int64_t case_number;        /* 1-based, in A */
    int64_t case_number_b;      /* 1-based, in B: the same as in A but for a compare by key */
    std::string key;            /* the key's values as text ("1043", "1043, 2"); empty by position */
    std::string variable;       /* the name in A, decoded */
    std::string value[2];       /* in the print format, labelled, missing marked */
    std::string raw[2];         /* the number as DecimalText, "system-missing", or the string's text */
};

/* Where the differences go as they are found, every one of them, whatever the cap. */
class DifferenceSink {
public:
    virtual ~DifferenceSink() {}
    virtual void Take(const ValueDifference &difference) = 0;
};

/* How far two numbers may lie apart and still count as equal: |a - b| <= absolute +
   relative * |b|. System-missing equals only system-missing whatever the tolerance. */
struct Tolerance {
    double absolute = 0;
    double relative = 0;
};

struct VariableTolerance {
    std::string name;           /* matched as the variables are */
    Tolerance tolerance;
};

/* How far a compare has come, for whoever shows it beside, and its way to stop it: the
   cases read so far of each file (by key, estimated: the first pass's cases less a share
   held back for the pairs compared after it); by position also the file offset each
   file's reading has come to, told within a batch too where it is read in order, so
   that a few cases far apart move it; once stop is set the compare ends at its next
   batch or pair (the matching of the keys, once begun, runs on), with nothing
   compared. */
struct ValuesProgress {
    std::atomic<int64_t> cases[2] = {{0}, {0}};
    std::atomic<uint64_t> reached[2] = {{0}, {0}};   /* 0: not told */
    std::atomic<bool> stop{false};
};

/* What a compare by value is asked for; the defaults are the compare by position. */
struct ValuesOptions {
    std::vector<std::string> key;                /* cases matched by these variables; empty: by position */
    Tolerance tolerance;                         /* every numeric variable's */
    std::vector<VariableTolerance> tolerances;   /* one variable's each, in place of the one above */
    int64_t max_differences = VALUES_DIFFERENCE_CAP;   /* listed; 0 for every one */
    DifferenceSink *sink = NULL;                 /* every difference, as found */
    ValuesProgress *progress = NULL;             /* NULL: nothing told */
    uint64_t key_cache_bytes = VALUES_KEY_CACHE_BYTES;   /* by key: each file's cases held at once */
    uint64_t key_memory_bytes = VALUES_KEY_MEMORY_BYTES; /* by key: both files' keys held at once */
};

/* A variable both files hold whose values differ, with the count of cases and, for
   numbers, the largest absolute difference and where it is. */
struct VariableDifferences {
    std::string name;
    int64_t cases;
    bool numeric;
    bool has_largest;              /* a difference between two numbers, neither missing */
    double largest;
    int64_t largest_case;          /* 1-based, in A */
    std::string largest_key;       /* by key: the key's values there */
};

/* The cases matched by key: what one file holds alone, and the keys held more than once. */
struct KeyMatching {
    std::vector<std::string> names;              /* the key variables, as A names them, decoded */
    int64_t only_count[2];                       /* cases whose key the other file lacks */
    std::vector<std::string> only_keys[2];       /* the first of them, in file order */
    int64_t duplicate_count[2];                  /* keys held by more than one case */
    std::vector<std::string> duplicate_keys[2];  /* the first of them, each with its count */
    int64_t matched;                             /* pairs of cases compared */
    bool spilled;                                /* B's cases went through a temporary file */
    bool keys_spilled;                           /* the keys too, more than the memory bound holds */
};

/*
 * Two files compared by value: variables matched by name (MatchingName), strings
 * without their trailing blanks and decoded from each file's encoding, numbers by ==
 * (so -0 equals +0 and system-missing equals system-missing) or within a tolerance.
 * Cases by position, or matched by key. How each file is stored plays no part.
 */
struct ValuesComparison {
    bool compared;                 /* both files' cases could be read, to the end or to damage */
    std::string problem[2];        /* why a file's cases could not be read at all */
    std::string refusal;           /* why the options can't be followed (a key no file holds, ...) */
    int32_t compression[2];
    std::string encoding[2];       /* each file's encoding by its usual name (EncodingName) */
    int64_t cases[2];              /* whole cases read from each */
    bool equal;                    /* same cases, same values, no damage */
    int64_t differing_cases;       /* among the cases both hold */
    std::vector<VariableDifferences> variables;   /* in A's order; names decoded, as below */
    std::vector<std::string> only_in[2];          /* names in one file only, not compared, decoded */
    std::vector<ValueDifference> differences;     /* the first, up to the cap */
    int64_t difference_count;      /* every differing value */
    int64_t variables_compared;    /* pairs of variables compared */
    bool by_key;
    KeyMatching keys;
    Tolerance tolerance;                          /* as asked */
    std::vector<VariableTolerance> tolerances;    /* as asked, named as A names them */
    DataFault fault[2];            /* damage that stopped the reading of a file */
};

void CompareValues(const ValuesSource *a, const ValuesSource *b, ValuesComparison *comparison);
void CompareValuesWith(const ValuesSource *a, const ValuesSource *b, const ValuesOptions *options,
                       ValuesComparison *comparison);

#endif
