#ifndef MORVANIK_MANY_FILES_CHECK_VERDICT_H
#define MORVANIK_MANY_FILES_CHECK_VERDICT_H

#include <string>

#include "manifest/entry.h"
#include "parallel/parallel_analysis.h"

/*
 * The check of a manifest's files against what it recorded: a verdict per file, OK,
 * changed (and where), the same content stored differently, missing, or failed.
 */
enum CheckKind { CHECK_OK, CHECK_CHANGED, CHECK_SAME_CONTENT, CHECK_MISSING, CHECK_FAILED };

struct CheckVerdict {
    CheckKind kind;
    std::string text;   /* "OK", "changed: header (only the creation date and time)", ... */
};

/*
 * What the check says of one file: recorded is its manifest entry, now the entry of the
 * file as it is (missing: there is no file). With content, a file whose dictionary or data
 * bytes changed but whose fingerprints are equal is CHECK_SAME_CONTENT: the same
 * variables and values, stored differently.
 */
/* Whether a verdict with content needs the file's fingerprints: both analysed, and the
   dictionary or data bytes changed. */
bool NeedsContentFingerprints(const ManifestEntry &recorded, const ManifestEntry &now);

CheckVerdict JudgeCheckedFile(const ManifestEntry &recorded, const ManifestEntry &now, bool missing, bool content);

/* The verdict on a file of a manifest that a run analysed: recorded is its entry, outcome
   what the run found at its path (a file that can't be opened because it is not there is
   missing); with content, its fingerprints are taken where the verdict needs them. Made
   by the job that analysed the file, so that the delivering thread only counts and writes. */
CheckVerdict CheckAnalysedFile(const ManifestEntry &recorded, const FileOutcome &outcome, bool content);

#endif
