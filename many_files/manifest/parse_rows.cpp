#include "manifest/parse_rows.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "csv_record.h"
#include "manifest/columns.h"
#include "manifest/relative_paths.h"
#include "manifest/whole_text.h"
#include "platform/threads_at_once.h"

static bool Stop(long line, const std::string &reason, ManifestProblem *problem)
{
    problem->line = line;
    problem->reason = reason;
    return false;
}

static bool IsBlank(const std::vector<CsvSpan> &cells)
{
    return cells.size() == 1 && cells[0].size == 0;
}

typedef std::vector<const ManifestEntry *> EntryList;

/*
 * The first entry, in file order, whose path an earlier entry holds, with that earlier
 * one; false when no path is listed twice. A manifest lists its paths sorted, so a look
 * at each pair of neighbours mostly settles it; otherwise the entries are sorted by path.
 */
static bool FindRepeatedPath(const EntryList &entries, size_t *repeat, size_t *first)
{
    size_t count = entries.size();
    bool sorted = true;
    for (size_t i = 1; i < count && sorted; i++)
        sorted = entries[i - 1]->path < entries[i]->path;
    if (sorted)
        return false;
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; i++)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&entries](size_t a, size_t b) { return entries[a]->path < entries[b]->path; });
    bool found = false;
    size_t run_start = 0;
    for (size_t i = 1; i < count; i++) {
        if (entries[order[i]]->path != entries[order[i - 1]]->path) {
            run_start = i;
            continue;
        }
        /* Sorted stably, a run of one path is in file order: its first is the first listed. */
        if (!found || order[i] < *repeat) {
            *repeat = order[i];
            *first = order[run_start];
            found = true;
        }
    }
    return found;
}

static bool RepeatedPath(const EntryList &entries, ManifestProblem *problem)
{
    size_t repeat = 0, first = 0;
    if (!FindRepeatedPath(entries, &repeat, &first))
        return false;
    Stop(entries[repeat]->line, "the path is listed already, on line " + std::to_string(entries[first]->line),
         problem);
    return true;
}

/* A row's problem stops the reading; an earlier row that repeats a path comes first. */
static bool StopAtRow(const EntryList &entries, long line, const std::string &reason, ManifestProblem *problem)
{
    return RepeatedPath(entries, problem) ? false : Stop(line, reason, problem);
}

/*
 * A part of a manifest's rows, read on a thread of its own: from a line end outside
 * quotes to another, with the line it starts on. Until its first problem it reads the
 * rows as a reading of the whole would; after a problem nothing more is read.
 */
struct ManifestPart {
    size_t start;
    size_t end;
    long line;
    const std::string *folder;   /* NULL: no files' paths to make */
    ManifestPartRead *read;
    bool stopped;
    long stop_line;
    std::string reason;
};

/* Lines that start in bytes[from, to). */
static long LineEnds(const char *bytes, size_t from, size_t to)
{
    long count = 0;
    for (const char *at = bytes + from, *end = bytes + to; (at = (const char *)memchr(at, '\n', (size_t)(end - at))) != NULL;
         at++)
        count++;
    return count;
}

/* The rows go straight into room made on the part's own thread, a row for each line end
   and one more for a last row without: the room's pages, made one after another for a
   whole manifest, took as long as reading its rows in parts. */
static void ReadPart(const char *bytes, const ManifestLayout *layout, ManifestPart *part)
{
    CsvBufferReader reader;
    StartCsvBuffer(&reader, bytes + part->start, part->end - part->start, MANIFEST_RECORD_LIMIT);
    reader.position = 0;   /* a part starts after a line end: no byte-order mark to look for */
    reader.line = part->line;
    std::vector<CsvSpan> cells;
    long line = 0;
    size_t room = (size_t)LineEnds(bytes, part->start, part->end);
    if (part->end > part->start && bytes[part->end - 1] != '\n')
        room++;
    std::vector<ManifestEntry> &entries = part->read->entries;
    entries.resize(room);
    std::vector<std::string> &files = part->read->files;
    if (part->folder != NULL)
        files.reserve(room);
    size_t count = 0;
    part->stopped = false;
    for (;;) {
        long row_line = reader.line;
        CsvRecordStatus status = ReadCsvBufferRecord(&reader, &cells, &part->reason, &line);
        if (status == CSV_END)
            break;
        if (status == CSV_MALFORMED) {
            part->stopped = true;
            part->stop_line = line;
            break;
        }
        if (IsBlank(cells))
            continue;
        /* Never so: each row ends at a line end of its own, or at the end of the text. */
        if (count == room) {
            part->stopped = true;
            part->stop_line = row_line;
            part->reason = "more rows than line ends";
            break;
        }
        ManifestEntry *entry = &entries[count];
        bool read = ReadManifestRow(*layout, cells, entry, &part->reason);
        const char *path_problem = read ? ManifestPathProblem(entry->path) : NULL;
        if (!read || path_problem != NULL) {
            if (read)
                part->reason = path_problem;
            part->stopped = true;
            part->stop_line = row_line;
            break;
        }
        entry->line = row_line;
        if (part->folder != NULL)
            files.push_back(PathInFolder(*part->folder, entry->path));
        count++;
    }
    entries.resize(count);
}

/*
 * Cuts the rows from first on into count parts of about equal size, each after a line
 * end that an even number of quotes comes before: outside quotes, wherever the text
 * before it is well-formed. Where it isn't, a part before the cut stops at the fault,
 * so what the parts after it find is not used.
 */
static std::vector<ManifestPart> CutIntoParts(const char *bytes, size_t size, size_t first, long first_line,
                                              size_t count)
{
    std::vector<ManifestPart> parts(1);
    parts[0].start = first;
    parts[0].line = first_line;
    size_t at = first;
    bool quoted = false;
    long line = first_line;
    for (size_t k = 1; k < count; k++) {
        size_t target = first + (size - first) / count * k;
        if (target <= at)
            continue;
        for (; at < target; at++) {
            const char *quote = (const char *)memchr(bytes + at, '"', target - at);
            size_t next = quote == NULL ? target : (size_t)(quote - bytes);
            line += LineEnds(bytes, at, next);
            at = next;
            if (quote == NULL)
                break;
            quoted = !quoted;
        }
        for (; at < size; at++) {
            if (bytes[at] == '"')
                quoted = !quoted;
            else if (bytes[at] == '\n' && (line++, !quoted))
                break;
        }
        if (at >= size)
            break;
        at++;
        parts.back().end = at;
        parts.emplace_back();
        parts.back().start = at;
        parts.back().line = line;
    }
    parts.back().end = size;
    return parts;
}

/* Bytes of rows that make a part worth a thread of its own, and the most parts. */
static const size_t kPartBytes = 1u << 19;
static const size_t kMostParts = 8;

static bool ReadParts(const char *bytes, size_t size, size_t parts, bool threads, const std::string *folder,
                      ManifestParts *out, ManifestProblem *problem)
{
    CsvBufferReader reader;
    StartCsvBuffer(&reader, bytes, size, MANIFEST_RECORD_LIMIT);
    std::vector<CsvSpan> cells;
    std::string reason;
    long line = 0;
    out->clear();
    CsvRecordStatus status = ReadCsvBufferRecord(&reader, &cells, &reason, &line);
    if (status == CSV_END)
        return Stop(1, "the manifest is empty", problem);
    std::vector<std::string> header;
    for (const CsvSpan &cell : cells)
        header.emplace_back(cell.data, cell.size);
    /* A .sav or any other file given for a manifest: said so, not a quote out of place. */
    if (status == CSV_MALFORMED || !NamesManifestVersion(header))
        return Stop(1, kNotAManifest, problem);
    ManifestLayout layout;
    if (!ReadManifestLayout(header, &layout, &reason))
        return Stop(1, reason, problem);

    std::vector<ManifestPart> cut = CutIntoParts(bytes, size, reader.position, reader.line, parts);
    out->resize(cut.size());
    for (size_t k = 0; k < cut.size(); k++) {
        cut[k].folder = folder;
        cut[k].read = &(*out)[k];
    }
    if (threads) {
        RunPartsAtOnce(cut.size(), [&](size_t k, bool) { ReadPart(bytes, &layout, &cut[k]); });
    } else {
        for (ManifestPart &part : cut)
            ReadPart(bytes, &layout, &part);
    }

    EntryList entries;
    for (const ManifestPart &part : cut) {
        for (const ManifestEntry &entry : part.read->entries)
            entries.push_back(&entry);
        if (part.stopped)
            return StopAtRow(entries, part.stop_line, part.reason, problem);
    }
    return !RepeatedPath(entries, problem);
}

static size_t PartsFor(size_t size)
{
    size_t parts = size / kPartBytes;
    return parts < 1 ? 1 : parts > kMostParts ? kMostParts : parts;
}

static void Flatten(ManifestParts *parts, std::vector<ManifestEntry> *entries)
{
    size_t total = 0;
    for (const ManifestPartRead &part : *parts)
        total += part.entries.size();
    entries->clear();
    entries->reserve(total);
    for (ManifestPartRead &part : *parts)
        for (ManifestEntry &entry : part.entries)
            entries->push_back(std::move(entry));
    parts->clear();
}

bool ReadManifestInParts(const char *bytes, size_t size, size_t parts, bool threads,
                         std::vector<ManifestEntry> *entries, ManifestProblem *problem)
{
    ManifestParts read_parts;
    bool read = ReadParts(bytes, size, parts, threads, NULL, &read_parts, problem);
    Flatten(&read_parts, entries);
    return read;
}

bool ReadManifestBytes(const char *bytes, size_t size, std::vector<ManifestEntry> *entries,
                       ManifestProblem *problem)
{
    size_t parts = PartsFor(size);
    return ReadManifestInParts(bytes, size, parts, parts > 1, entries, problem);
}

static bool ReadText(FILE *in, ManifestText *text, ManifestProblem *problem)
{
    return text->Read(in) || Stop(1, "the manifest could not be read", problem);
}

bool ReadManifest(FILE *in, std::vector<ManifestEntry> *entries, ManifestProblem *problem)
{
    ManifestText text;
    entries->clear();
    return ReadText(in, &text, problem) && ReadManifestBytes(text.data(), text.size(), entries, problem);
}

bool ReadManifest(FILE *in, const std::string &folder, ManifestParts *parts, ManifestProblem *problem)
{
    ManifestText text;
    parts->clear();
    if (!ReadText(in, &text, problem))
        return false;
    size_t count = PartsFor(text.size());
    return ReadParts(text.data(), text.size(), count, count > 1, &folder, parts, problem);
}
