/* The manifest reader over any bytes. What it accepts keeps its promises (every path stays
   in the manifest's folder, none twice), and reads back the same once written again; read
   in parts, it gives the entries or the problem of a reading in one. */
#include <stdio.h>

#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "manifest/entry.h"
#include "manifest/relative_paths.h"
#include "manifest/parse_rows.h"

static const char kTarget[] = "manifest";

static void Expect(bool promise, const char *what)
{
    if (!promise)
        FuzzFail(kTarget, what);
}

// Takes the text by value because fmemopen wants a writable buffer; the copy outlives the stream,
// which is closed before returning.
static bool ReadText(std::string text, std::vector<ManifestEntry> *entries, ManifestProblem *problem)
{
    // fmemopen may refuse a size of zero, so an empty manifest is read from an empty temporary
    // file instead.
    FILE *in = text.empty() ? tmpfile() : fmemopen(&text[0], text.size(), "rb");
    if (in == NULL)
        return false;
    bool read = ReadManifest(in, entries, problem);
    fclose(in);
    return read;
}

// Covers just the numeric cells; the caller compares path, result, message and the other texts
// itself, and asks for this only when the result is SAV_OK.
static bool SameNumbers(const ManifestEntry &a, const ManifestEntry &b)
{
    return a.file_size == b.file_size && a.crc_header == b.crc_header &&
           a.crc_header_undated == b.crc_header_undated && a.crc_dictionary == b.crc_dictionary &&
           a.crc_data == b.crc_data && a.dictionary_length == b.dictionary_length &&
           a.data_start == b.data_start && a.data_length == b.data_length && a.tail_distance == b.tail_distance &&
           a.variable_count == b.variable_count && a.case_units == b.case_units && a.case_count == b.case_count &&
           a.compression == b.compression && a.weight_index == b.weight_index;
}

/* Parts of the rows that each start where a row does, read one after another. */
static const size_t kParts = 3;

// Takes the outcome of the reading in one as the standard. A refusal must name the same line and
// reason, so a part has to count its lines from the start of the whole manifest, not from its own
// first row.
static void ExpectTheSameInParts(const uint8_t *data, size_t size, bool read, const std::vector<ManifestEntry> &entries,
                                 const ManifestProblem &problem)
{
    std::vector<ManifestEntry> in_parts;
    ManifestProblem parts_problem = {0, ""};
    bool parts_read = ReadManifestInParts((const char *)data, size, kParts, false, &in_parts, &parts_problem);
    Expect(parts_read == read, "read in parts, a manifest is taken or refused otherwise");
    // After a refusal the problem is what counts; entries gathered before it aren't compared.
    if (!read) {
        Expect(parts_problem.line == problem.line && parts_problem.reason == problem.reason,
               "read in parts, a manifest is refused for another problem");
        return;
    }
    Expect(in_parts.size() == entries.size(), "read in parts, a manifest gives other entries");
    // Bounded by both sizes, so the loop stays inside the shorter vector. Four fields stand for
    // the entry: path, line, data CRC and message.
    for (size_t i = 0; i < entries.size() && i < in_parts.size(); i++)
        Expect(in_parts[i].path == entries[i].path && in_parts[i].line == entries[i].line &&
                   in_parts[i].crc_data == entries[i].crc_data && in_parts[i].message == entries[i].message,
               "read in parts, an entry differs");
}

// Reads the input, compares that with a reading in parts, then writes the accepted entries out and
// reads them back. A refused input ends early, once its problem has been checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<ManifestEntry> entries;
    ManifestProblem problem = {0, ""};
    // The length is passed along, so zero bytes in the input reach the reader.
    bool read = ReadText(std::string((const char *)data, size), &entries, &problem);
    // Comes before the test of read, so that refused manifests are compared in parts too.
    ExpectTheSameInParts(data, size, read, entries, problem);
    if (!read) {
        Expect(problem.line >= 1, "a problem without a line");
        Expect(!problem.reason.empty(), "a problem without a reason");
        return 0;
    }
    std::set<std::string> paths;
    // Rows are added in the order of entries, under a fresh header, which lets the last loop pair
    // the two readings by index.
    std::string again = ManifestHeaderRow();
    for (const ManifestEntry &entry : entries) {
        Expect(ManifestPathProblem(entry.path) == NULL, "a path accepted that leads out of the folder");
        // insert gives false in second when the path is already in the set.
        Expect(paths.insert(entry.path).second, "a path accepted twice");
        Expect(entry.result >= SAV_OK && entry.result < SAV_RESULT_COUNT, "a result code out of range");
        again += ManifestRow(entry);
    }
    std::vector<ManifestEntry> reread;
    Expect(ReadText(again, &reread, &problem), "a manifest written from accepted entries is refused");
    Expect(reread.size() == entries.size(), "entries lost in writing them again");
    for (size_t i = 0; i < entries.size(); i++) {
        // Indexing reread with i relies on the equal sizes expected just above.
        const ManifestEntry &a = entries[i], &b = reread[i];
        Expect(a.path == b.path, "a path changed in writing it again");
        Expect(a.result == b.result && a.message == b.message, "a result changed in writing it again");
        Expect(a.product_name == b.product_name && a.values_fingerprint == b.values_fingerprint &&
                   a.dictionary_fingerprint == b.dictionary_fingerprint,
               "a text cell changed in writing it again");
        // Reads as "if the result is SAV_OK, the numbers agree"; for other results the texts above
        // are still compared, the numbers not.
        Expect(a.result != SAV_OK || SameNumbers(a, b), "a number changed in writing it again");
    }
    return 0;
}
