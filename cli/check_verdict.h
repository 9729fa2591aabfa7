#ifndef MORVANIK_CLI_CHECK_VERDICT_H
#define MORVANIK_CLI_CHECK_VERDICT_H

#include <string>

#include "manifest_entry.h"

enum CheckKind { CHECK_OK, CHECK_CHANGED, CHECK_SAME_CONTENT, CHECK_MISSING, CHECK_FAILED };

struct CheckVerdict {
    CheckKind kind;
    std::string text;   /* "OK", "changed: header (only the creation date and time)", ... */
};

/*
 * What --check says of one file: recorded is its manifest entry, now the entry of the
 * file as it is (missing: there is no file). With content, a file whose dictionary or data
 * bytes changed but whose fingerprints are equal is CHECK_SAME_CONTENT: the same
 * variables and values, stored differently.
 */
/* Whether a verdict with content needs the file's fingerprints: both analysed, and the
   dictionary or data bytes changed. */
bool NeedsContentFingerprints(const ManifestEntry &recorded, const ManifestEntry &now);

CheckVerdict JudgeCheckedFile(const ManifestEntry &recorded, const ManifestEntry &now, bool missing, bool content);

#endif
