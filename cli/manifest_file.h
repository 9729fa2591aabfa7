#ifndef MORVANIK_CLI_MANIFEST_FILE_H
#define MORVANIK_CLI_MANIFEST_FILE_H

#include <string>
#include <vector>

#include "manifest_entry.h"
#include "manifest_reader.h"

/* Reads the manifest at path; on failure writes "path:line: reason" on standard error.
   *folder receives the manifest's folder, which its paths are relative to. */
bool LoadManifest(const std::string &path, std::vector<ManifestEntry> *entries, std::string *folder);

/* The same, the entries in the parts that were read at once, each with the paths of
   its files in the folder. */
bool LoadManifest(const std::string &path, ManifestParts *parts, std::string *folder);

/* Writes entries, sorted, as the manifest at path: beside it first, then in its place, so
   that a failed write leaves no half manifest behind. On failure a message on standard
   error and false. */
bool SaveManifest(const std::string &path, std::vector<ManifestEntry> entries);

/* The same for entries already made into their rows (ManifestRow), one after another in
   rows, the row of paths[k]'s entry ending at row_ends[k]. */
bool SaveManifestRows(const std::string &path, const std::vector<std::string> &paths, const std::string &rows,
                      const std::vector<size_t> &row_ends);

#endif
