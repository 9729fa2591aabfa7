/*
 * Turns a manifest path into entries in memory and back. Loading finds the manifest's folder,
 * opens the file, hands the stream to ReadManifest and words a failure for the user. Both ways of
 * saving put the rows in path order and end in WriteManifestText, which alone touches the disk.
 * After a load in parts, ListManifestFiles flattens the result into two parallel lists.
 */
#include "manifest/load_and_save.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <utility>

#include "csv_record.h"
#include "platform/file_system.h"
#include "manifest/relative_paths.h"
#include "manifest/parse_rows.h"

static FILE *OpenManifest(const std::string &path, std::string *error)
{
    FILE *in = OpenUtf8File(path.c_str(), "rb");
    if (in == NULL) {
        /* the reason in the same words on every system where it is one of those */
        const char *why = WhyNotReadable(path.c_str());
        *error = "Can't open the manifest " + path + ": " + (why != NULL ? why : strerror(errno));
    }
    return in;
}

// Returning false lets a loader end with "read || Refused(...)", so the sentence is built only
// when reading failed.
static bool Refused(const std::string &path, const ManifestProblem &problem, std::string *error)
{
    *error = path + ": line " + std::to_string(problem.line) + ": " + problem.reason;
    return false;
}

// *folder is set even when the open fails, and after a refused row *entries may still hold the
// rows before it, so only a true result makes them usable.
bool LoadManifest(const std::string &path, std::vector<ManifestEntry> *entries, std::string *folder,
                  std::string *error)
{
    *folder = FolderOf(FullPathOf(path));
    FILE *in = OpenManifest(path, error);
    if (in == NULL)
        return false;
    ManifestProblem problem;
    bool read = ReadManifest(in, entries, &problem);
    fclose(in);
    return read || Refused(path, problem, error);
}

bool LoadManifest(const std::string &path, ManifestParts *parts, std::string *folder, std::string *error)
{
    *folder = FolderOf(FullPathOf(path));
    FILE *in = OpenManifest(path, error);
    if (in == NULL)
        return false;
    ManifestProblem problem;
    bool read = ReadManifest(in, *folder, parts, &problem);
    fclose(in);
    return read || Refused(path, problem, error);
}

/* The manifest's text up to its first entry's row. */
static std::string ManifestHead()
{
    return kUtf8ByteOrderMark + ManifestHeaderRow();
}

/* Writes the manifest's head and rows as the manifest at path, beside it first, then in its place. */
static bool WriteManifestText(const std::string &path, const std::string &rows, std::string *error)
{
    std::string partial = path + ".partial";
    // Binary mode, since the rows carry their own CR LF and a text stream on Windows would add
    // another CR.
    FILE *out = OpenUtf8File(partial.c_str(), "wb");
    if (out == NULL) {
        *error = "Can't write the manifest " + partial + ": " + strerror(errno);
        return false;
    }
    const std::string head = ManifestHead();
    // The flush brings out errors, such as a full disk, that buffered writes would hide until the
    // close.
    bool written = fwrite(head.data(), 1, head.size(), out) == head.size() &&
                   fwrite(rows.data(), 1, rows.size(), out) == rows.size() && fflush(out) == 0;
    // Kept now because fclose may change errno; a later step replaces it only if all before it
    // succeeded.
    int write_error = errno;
    if (fclose(out) != 0 && written) {
        written = false;
        write_error = errno;
    }
    if (written && !MoveFileOver(partial.c_str(), path.c_str())) {
        written = false;
        write_error = errno;
    }
    if (!written) {
        *error = "Can't write the manifest " + path + ": " + strerror(write_error);
        RemoveFile(partial.c_str());
    }
    return written;
}

bool SaveManifest(const std::string &path, std::vector<ManifestEntry> entries, std::string *error)
{
    SortManifestEntries(&entries);
    std::string rows;
    for (const ManifestEntry &entry : entries)
        rows += ManifestRow(entry);
    return WriteManifestText(path, rows, error);
}

bool SaveManifestRows(const std::string &path, const std::vector<std::string> &paths, const std::string &rows,
                      const std::vector<size_t> &row_ends, std::string *error)
{
    const std::vector<size_t> order = ManifestOrder(paths);
    // The order is a permutation of the indexes, so ascending means the rows already stand sorted
    // and need no copy.
    if (std::is_sorted(order.begin(), order.end()))
        return WriteManifestText(path, rows, error);
    std::string sorted;
    sorted.reserve(rows.size());
    for (size_t k : order) {
        // A row starts where the one before it in rows ends: with row_ends {10, 25} and order {1,
        // 0}, bytes 10 to 25 are copied first, then 0 to 10.
        size_t start = k == 0 ? 0 : row_ends[k - 1];
        sorted.append(rows, start, row_ends[k] - start);
    }
    return WriteManifestText(path, sorted, error);
}

// The entries are pointers into parts, which must outlive them unchanged. Both lists are appended
// to, so they match index for index if they start empty.
void ListManifestFiles(ManifestParts *parts, std::vector<const ManifestEntry *> *entries,
                      std::vector<std::string> *paths)
{
    size_t total = 0;
    for (const ManifestPartRead &part : *parts)
        total += part.entries.size();
    entries->reserve(total);
    paths->reserve(total);
    for (ManifestPartRead &part : *parts) {
        for (const ManifestEntry &entry : part.entries)
            entries->push_back(&entry);
        for (std::string &file : part.files)
            paths->push_back(std::move(file));
    }
}
