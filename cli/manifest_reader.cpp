/*
 * Parses a manifest from an open stream into entries and stops at the first problem, giving its
 * line and reason. The first record must be the header: ReadManifestLayout makes from it the
 * layout by which ReadManifestRow reads the rows. The entries are complete only when the result is
 * true; after a failure they may hold just the rows before the bad one. The stream is left open
 * for the caller to close.
 */
#include "manifest_reader.h"

#include <memory>
#include <unordered_map>
#include <utility>

#include "csv_record.h"
#include "manifest_columns.h"
#include "manifest_path.h"

static bool Stop(long line, const std::string &reason, ManifestProblem *problem)
{
    problem->line = line;
    problem->reason = reason;
    return false;
}

static bool IsBlank(const std::vector<std::string> &cells)
{
    return cells.size() == 1 && cells[0].empty();
}

/* The reader's buffer is large for the stack of a worker thread. */
bool ReadManifest(FILE *in, std::vector<ManifestEntry> *entries, ManifestProblem *problem)
{
    std::unique_ptr<CsvStreamReader> reader(new CsvStreamReader);
    StartCsvStream(reader.get(), in, MANIFEST_RECORD_LIMIT);
    std::vector<std::string> cells;
    std::string reason;
    long line = 0;
    CsvStreamStatus status = ReadCsvStreamRecord(reader.get(), &cells, &reason, &line);
    if (status == CSV_STREAM_END)
        return Stop(1, "the manifest is empty", problem);
    if (status == CSV_STREAM_MALFORMED)
        return Stop(line, reason, problem);
    ManifestLayout layout;
    if (!ReadManifestLayout(cells, &layout, &reason))
        return Stop(1, reason, problem);

    std::unordered_map<std::string, long> first_line_of;
    entries->clear();
    for (;;) {
        // Taken before the read moves the reader on, so a row that spans several lines is reported
        // by the line it starts on.
        long row_line = reader->line;
        status = ReadCsvStreamRecord(reader.get(), &cells, &reason, &line);
        if (status == CSV_STREAM_END)
            break;
        if (status == CSV_STREAM_MALFORMED)
            return Stop(line, reason, problem);
        if (IsBlank(cells))
            continue;
        ManifestEntry entry;
        if (!ReadManifestRow(layout, cells, &entry, &reason))
            return Stop(row_line, reason, problem);
        const char *path_problem = ManifestPathProblem(entry.path);
        if (path_problem != NULL)
            return Stop(row_line, path_problem, problem);
        auto seen = first_line_of.emplace(entry.path, row_line);
        if (!seen.second)
            return Stop(row_line, "the path is listed already, on line " + std::to_string(seen.first->second),
                        problem);
        entry.line = row_line;
        entries->push_back(std::move(entry));
    }
    // A failed read can end the records just as the end of the file does; ferror tells the two
    // apart, so a manifest cut short isn't taken for a whole one.
    if (ferror(in))
        return Stop(reader->line, "the manifest could not be read", problem);
    return true;
}
