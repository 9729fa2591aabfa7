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
enum { CHECK_KIND_COUNT = CHECK_FAILED + 1 };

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

/* The verdict on a file under the manifest's roots that it doesn't list. */
const char *NotListedVerdict(void);

/* The last lines of a check of files files, count[kind] of them of each kind: "3 files:
   2 OK, 1 changed, 0 missing, 0 failed" (with content, how many of the changed have the
   same content; then how many files are not in the manifest, where any are), and
   line_end; for a manifest that lists no file, then "no file checked: the manifest lists
   no file" and line_end. */
std::string CheckSummary(const unsigned long count[CHECK_KIND_COUNT], size_t files, bool content,
                         unsigned long not_listed, const char *line_end);

/* Whether there was a file to check, every file checked is as recorded (OK, or with
   content the same content) and none is left out of the manifest. */
bool CheckAllKept(const unsigned long count[CHECK_KIND_COUNT], size_t files, bool content, unsigned long not_listed);

#endif
