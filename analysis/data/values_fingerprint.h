#ifndef MORVANIK_VALUES_FINGERPRINT_H
#define MORVANIK_VALUES_FINGERPRINT_H

#include <stdint.h>

#include <string>
#include <vector>

#include "data/data_fault.h"
#include "data/values_source.h"
#include "sav/sav_analysis.h"

/* The checksum the fingerprints are taken with, as the output names it. */
extern const char kValuesChecksumName[];

struct VariableFingerprint {
    std::string name;        /* decoded to UTF-8, a byte no decoding explains kept as it is */
    uint32_t checksum;       /* of the variable's values over all cases */
};

/*
 * Checksums of a file's values over a canonical form, so that two files' fingerprints
 * are equal exactly when their values compare equal, whatever the storage: a number
 * as its 8 bytes with -0 made +0; a string as its UTF-8 text without trailing blanks,
 * with its length; each value tagged as number or string. The whole case stream takes
 * the variables in the order of their names (upper-cased), the names first.
 */
struct ValuesFingerprint {
    bool computed;
    std::string problem;     /* why the cases could not be read at all */
    int64_t cases;
    std::vector<VariableFingerprint> variables;   /* in file order */
    uint32_t case_stream;
    DataFault fault;         /* damage that stopped the reading: the checksums cover less */
};

struct DataSeen;

/* How the fingerprints are taken. The checksums are the same whatever is chosen here. */
struct FingerprintOptions {
    bool per_variable = true;             /* each variable's checksum too, not only the case stream's */
    int threads = 0;                      /* decoding threads for a large file; 0: the cores' but one */
    const SavProgress *progress = NULL;   /* how far the reading of a large file has come, in bytes
                                             of the file, told on the calling thread with each batch
                                             that takes it further; false from it stops the reading,
                                             and nothing is computed */
    DataSeen *seen = NULL;                /* told what the decoding found at the data's end, for the
                                             check of the data's end to take; NULL: nowhere */
};

/* A large file's batches are decoded, and their canonical bytes made and taken into
   checksums, on the threads of the values compare's decoding, joined in order after; a
   small file's on the calling thread. */
void FingerprintValuesWith(const ValuesSource *source, const FingerprintOptions *options,
                           ValuesFingerprint *fingerprint);

void FingerprintValues(const ValuesSource *source, ValuesFingerprint *fingerprint);

#endif
