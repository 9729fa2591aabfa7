#ifndef MORVANIK_MANY_FILES_CONTENT_FINGERPRINT_H
#define MORVANIK_MANY_FILES_CONTENT_FINGERPRINT_H

#include <string>

#include "parallel/parallel_analysis.h"

/*
 * The content of a file apart from how it is stored: the fingerprint of its definitions
 * and of its values, which the manifests record and the check compares where the bytes
 * changed. Read from the file at its path, beside any analysis of it.
 */

/* A file's fingerprints as a manifest records them, "CRC-32:1A2B3C4D" (the checksum
   named, then its digits), or empty where none can be taken. */
struct ContentFingerprints {
    std::string dictionary;   /* of the definitions; none when the dictionary can't be read whole */
    std::string values;       /* of the whole case stream; none also when the data are damaged */
};

/* The fingerprints of a file analysed, both from one reading of its dictionary: from the
   bytes the analysis read when it read the file whole, or the mapping it reads beside them,
   otherwise from the file at its path,
   telling the outcome's progress how far that reading has come. */
ContentFingerprints TakeFingerprints(const FileOutcome &outcome);

#endif
