/*
 * Loads manifests from disk and saves them as a whole. Both forms of LoadManifest work out the
 * folder, open the file, let ReadManifest parse it and report a problem with its line. Both save
 * functions put the rows in order and end in WriteManifestText, which writes a second file next to
 * the target and then moves it over the old one.
 */
#include "manifest_file.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "console_output.h"
#include "csv_record.h"
#include "platform/file_system.h"
#include "manifest_path.h"
#include "manifest_reader.h"

static FILE *OpenManifest(const std::string &path)
{
    FILE *in = OpenUtf8File(path.c_str(), "rb");
    if (in == NULL)
        WriteErrorLine("Can't open the manifest " + path + ": " + strerror(errno) + "\n");
    return in;
}

static bool Refused(const std::string &path, const ManifestProblem &problem)
{
    WriteErrorLine(path + ": line " + std::to_string(problem.line) + ": " + problem.reason + "\n");
    return false;
}

bool LoadManifest(const std::string &path, std::vector<ManifestEntry> *entries, std::string *folder)
{
    *folder = FolderOf(FullPathOf(path));
    FILE *in = OpenManifest(path);
    if (in == NULL)
        return false;
    ManifestProblem problem;
    bool read = ReadManifest(in, entries, &problem);
    fclose(in);
    return read || Refused(path, problem);
}

bool LoadManifest(const std::string &path, ManifestParts *parts, std::string *folder)
{
    *folder = FolderOf(FullPathOf(path));
    FILE *in = OpenManifest(path);
    if (in == NULL)
        return false;
    ManifestProblem problem;
    bool read = ReadManifest(in, *folder, parts, &problem);
    fclose(in);
    return read || Refused(path, problem);
}

/* The manifest's text up to its first entry's row. */
static std::string ManifestHead()
{
    return kUtf8ByteOrderMark + ManifestHeaderRow();
}

/* Writes the manifest's head and rows as the manifest at path, beside it first, then in its place. */
static bool WriteManifestText(const std::string &path, const std::string &rows)
{
    std::string partial = path + ".partial";
    FILE *out = OpenUtf8File(partial.c_str(), "wb");
    if (out == NULL) {
        WriteErrorLine("Can't write the manifest " + partial + ": " + strerror(errno) + "\n");
        return false;
    }
    const std::string head = ManifestHead();
    bool written = fwrite(head.data(), 1, head.size(), out) == head.size() &&
                   fwrite(rows.data(), 1, rows.size(), out) == rows.size() && fflush(out) == 0;
    // Kept because fclose may change errno before the message is made. A failing fclose replaces
    // it only if the writing had succeeded, so the first cause is the one reported.
    int write_error = errno;
    if (fclose(out) != 0 && written) {
        written = false;
        write_error = errno;
    }
    // The move waits for a successful close, since a write error can still surface there; until
    // then the old manifest is untouched.
    if (written && !MoveFileOver(partial.c_str(), path.c_str())) {
        written = false;
        write_error = errno;
    }
    if (!written) {
        WriteErrorLine("Can't write the manifest " + path + ": " + strerror(write_error) + "\n");
        RemoveFile(partial.c_str());
    }
    return written;
}

// entries comes by value, so sorting it leaves the caller's order alone.
bool SaveManifest(const std::string &path, std::vector<ManifestEntry> entries)
{
    SortManifestEntries(&entries);
    std::string rows;
    for (const ManifestEntry &entry : entries)
        rows += ManifestRow(entry);
    return WriteManifestText(path, rows);
}

bool SaveManifestRows(const std::string &path, const std::vector<std::string> &paths, const std::string &rows,
                      const std::vector<size_t> &row_ends)
{
    const std::vector<size_t> order = ManifestOrder(paths);
    // order holds indexes into paths: if they ascend, the rows already stand in their final order
    // and need no copy.
    if (std::is_sorted(order.begin(), order.end()))
        return WriteManifestText(path, rows);
    std::string sorted;
    sorted.reserve(rows.size());
    for (size_t k : order) {
        // A row starts where the one before it in rows ends. With row_ends 10, 25, 40 and order 2,
        // 0, 1 the pieces copied are 25 to 40, 0 to 10 and 10 to 25.
        size_t start = k == 0 ? 0 : row_ends[k - 1];
        sorted.append(rows, start, row_ends[k] - start);
    }
    return WriteManifestText(path, sorted);
}
