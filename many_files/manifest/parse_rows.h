#ifndef MORVANIK_MANY_FILES_MANIFEST_PARSE_ROWS_H
#define MORVANIK_MANY_FILES_MANIFEST_PARSE_ROWS_H

#include <stdio.h>

#include <string>
#include <vector>

#include "manifest/entry.h"

/*
 * A manifest's bytes made into its entries: the header row, then a row per file, each
 * checked before it is used; a large manifest's rows in parts, on threads of their own.
 */

/* No row of a manifest is longer: a path the systems can open fits many times over. */
enum { MANIFEST_RECORD_LIMIT = 1 << 18 };

struct ManifestProblem {
    long line;
    std::string reason;
};

/*
 * Reads a whole manifest: its header row, then one entry per row, in the file's order.
 * A manifest is outside input: every cell is checked before it is used, and every path
 * must stay inside the manifest's folder (ManifestPathProblem), so that no row can make
 * --check open a file elsewhere. False, with the line and reason of the first problem,
 * when anything is wrong; a manifest is used whole or not at all.
 */
bool ReadManifest(FILE *in, std::vector<ManifestEntry> *entries, ManifestProblem *problem);

/* One part of a manifest's rows as read on a thread of its own: its entries in order,
   and, where the manifest's folder was given, the path of each entry's file, made on
   that thread too (one after another, the paths of a large manifest held up the first
   file). Kept in their parts, the entries need no copying into one list, which for a
   large manifest took as long as reading it. */
struct ManifestPartRead {
    std::vector<ManifestEntry> entries;
    std::vector<std::string> files;
};

typedef std::vector<ManifestPartRead> ManifestParts;

/* The parts in order; files made in folder, which ends with its separator (FolderOf). */
bool ReadManifest(FILE *in, const std::string &folder, ManifestParts *parts, ManifestProblem *problem);

/* The same over the manifest's bytes in memory: the rows of a large one in parts, each
   in one pass, on threads of their own. */
bool ReadManifestBytes(const char *bytes, size_t size, std::vector<ManifestEntry> *entries,
                       ManifestProblem *problem);

/* The same in the given number of parts (fewer where the rows are fewer), one after
   another unless threads: whatever the parts, the entries or the problem are those of a
   reading in one part, which the fuzz target holds it to. */
bool ReadManifestInParts(const char *bytes, size_t size, size_t parts, bool threads,
                         std::vector<ManifestEntry> *entries, ManifestProblem *problem);

#endif
