#ifndef MORVANIK_MANY_FILES_MANIFEST_LOAD_AND_SAVE_H
#define MORVANIK_MANY_FILES_MANIFEST_LOAD_AND_SAVE_H

#include <string>
#include <vector>

#include "manifest/entry.h"
#include "manifest/parse_rows.h"

/*
 * A manifest as a file: read from its path whole (parse_rows.h checks every row), and
 * written whole in its place. Each returns false on failure with the sentence for the
 * user in *error ("path: line n: reason", "Can't open the manifest ..."), no line end.
 */

/* Reads the manifest at path. *folder receives the manifest's folder, which its paths
   are relative to. */
bool LoadManifest(const std::string &path, std::vector<ManifestEntry> *entries, std::string *folder,
                  std::string *error);

/* The same, the entries in the parts that were read at once, each with the paths of
   its files in the folder. */
bool LoadManifest(const std::string &path, ManifestParts *parts, std::string *folder, std::string *error);

/* Writes entries, sorted, as the manifest at path: beside it first, then in its place, so
   that a failed write leaves no half manifest behind. */
bool SaveManifest(const std::string &path, std::vector<ManifestEntry> entries, std::string *error);

/* The same for entries already made into their rows (ManifestRow), one after another in
   rows, the row of paths[k]'s entry ending at row_ends[k]. */
bool SaveManifestRows(const std::string &path, const std::vector<std::string> &paths, const std::string &rows,
                      const std::vector<size_t> &row_ends, std::string *error);

/* The entries of a manifest loaded in parts, in the manifest's order, and the paths of
   their files, which the parts' threads made as they read them (moved out of parts). */
void ListManifestFiles(ManifestParts *parts, std::vector<const ManifestEntry *> *entries,
                       std::vector<std::string> *paths);

#endif
