#include "folder_compare.h"

#include <stdio.h>

#include <algorithm>
#include <atomic>

#include "compare/compare_files.h"
#include "data/zlib_prefetch.h"
#include "platform/file_system.h"
#include "parallel/parallel_analysis.h"
#include "sav/undated_header_crc.h"
#include "platform/threads_at_once.h"

static const char *const kStatusNames[PAIR_STATUS_COUNT] = {"equal", "differs", "only in A", "only in B",
                                                            "failed"};

const char *PairStatusName(PairStatus status)
{
    return kStatusNames[status];
}

const char *SamenessName(int sameness)
{
    return sameness == SAME_UNKNOWN ? "" : sameness == SAME_YES ? "equal" : "differs";
}

std::vector<FolderPairing> MatchFolderFiles(const std::vector<FolderFile> &a, const std::vector<FolderFile> &b)
{
    std::vector<FolderPairing> pairings;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        FolderPairing pairing;
        bool take_a = i < a.size() && (j == b.size() || a[i].relative <= b[j].relative);
        bool take_b = j < b.size() && (i == a.size() || b[j].relative <= a[i].relative);
        pairing.relative = take_a ? a[i].relative : b[j].relative;
        if (take_a)
            pairing.path_a = a[i++].path;
        if (take_b)
            pairing.path_b = b[j++].path;
        pairings.push_back(pairing);
    }
    return pairings;
}

static int Sameness(bool equal)
{
    return equal ? SAME_YES : SAME_NO;
}

static bool SameRegion(uint32_t crc_a, uint32_t length_a, uint32_t crc_b, uint32_t length_b)
{
    return crc_a == crc_b && length_a == length_b;
}

static void AnalyseRegions(const FolderPairing &pairing, FileComparison *comparison)
{
    const std::string *paths[2] = {&pairing.path_a, &pairing.path_b};
    for (int i = 0; i < 2; i++) {
        SavAnalysisOptions options = {};
        options.reading = SAV_READ_MAPPED;
        options.path = paths[i]->c_str();
        comparison->result[i] = AnalyzeSav(&options, &comparison->analysis[i]);
    }
    if (comparison->result[0] != SAV_OK || comparison->result[1] != SAV_OK)
        return;
    const SavAnalysis &a = comparison->analysis[0], &b = comparison->analysis[1];
    comparison->header_equal = SameRegion(a.crc_header, SAV_HEADER_SIZE, b.crc_header, SAV_HEADER_SIZE);
    comparison->dictionary_equal = SameRegion(a.crc_dictionary, a.dictionary_length, b.crc_dictionary,
                                              b.dictionary_length);
    comparison->data_equal = SameRegion(a.crc_data, a.data_length, b.crc_data, b.data_length);
}

FolderCompareRow CompareFolderPairing(const FolderPairing &pairing, bool content)
{
    FolderCompareRow row;
    row.relative = pairing.relative;
    if (pairing.path_a.empty() || pairing.path_b.empty()) {
        row.status = pairing.path_b.empty() ? PAIR_ONLY_IN_A : PAIR_ONLY_IN_B;
        return row;
    }
    /* The regions alone need only the two analyses; the content needs the whole comparison. */
    FileComparison comparison;
    if (content) {
        std::string text;
        CompareSavFiles(pairing.path_a.c_str(), pairing.path_b.c_str(), "\n", &text, &comparison);
    } else {
        AnalyseRegions(pairing, &comparison);
    }
    if (comparison.result[0] != SAV_OK || comparison.result[1] != SAV_OK) {
        row.status = PAIR_FAILED;
        row.message_a = SavResultMessage(comparison.result[0]);
        row.message_b = SavResultMessage(comparison.result[1]);
        return row;
    }
    row.header = Sameness(comparison.header_equal);
    row.only_creation_differs = !comparison.header_equal && UndatedHeaderCrc(&comparison.analysis[0]) ==
                                                                UndatedHeaderCrc(&comparison.analysis[1]);
    row.dictionary = Sameness(comparison.dictionary_equal);
    row.data = Sameness(comparison.data_equal);
    if (content && comparison.content_readable)
        row.content = Sameness(comparison.content_equal);
    bool all_equal = comparison.header_equal && comparison.dictionary_equal && comparison.data_equal;
    row.status = all_equal ? PAIR_EQUAL : PAIR_DIFFERENT;
    return row;
}

/* The pairings handed out one at a time to the threads that compare them. */
struct PairingRun {
    const std::vector<FolderPairing> *pairings;
    bool content;
    std::vector<FolderCompareRow> *rows;
    std::atomic<size_t> next{0};
};

static void CompareInTurn(PairingRun *run)
{
    for (size_t index = run->next.fetch_add(1); index < run->pairings->size(); index = run->next.fetch_add(1))
        (*run->rows)[index] = CompareFolderPairing((*run->pairings)[index], run->content);
}

static size_t PairsToCompare(const std::vector<FolderPairing> &pairings)
{
    size_t count = 0;
    for (const FolderPairing &pairing : pairings)
        count += !pairing.path_a.empty() && !pairing.path_b.empty();
    return count;
}

/*
 * How the jobs are spent. Without the content a pair is two analyses, one after the other on
 * one thread: a job per pair. By value, a pair starts threads of its own besides: the values
 * and the second file's regions, for each file a ring that decodes ahead on up to three
 * threads, and for a zlib file the threads that inflate its blocks, one per core unless told.
 * As many pairs as cores, each inflating on every core, would oversubscribe the machine many
 * times over; so each file gets the pair's share of the jobs, rounded up, to inflate on. With
 * as many pairs as jobs every file inflates on one thread, and the cores are busy anyway; with
 * fewer pairs, a pair still gets the cores the others leave. The pairs at once are never more
 * than the jobs: each compare by value holds its rings (some 15 to 50 MiB for a pair of zlib
 * files), so the jobs bound the memory too. Returns the pairs to compare at once.
 */
static size_t ShareJobs(const std::vector<FolderPairing> &pairings, bool content, int jobs)
{
    size_t budget = (size_t)(jobs > 0 ? jobs : DefaultJobCount());
    size_t compared = PairsToCompare(pairings);
    size_t at_once = compared == 0 ? 1 : compared < budget ? compared : budget;
    if (content)
        SetZlibInflateThreads((int)((budget + at_once - 1) / at_once));
    return at_once;
}

std::vector<FolderCompareRow> CompareFolderPairings(const std::vector<FolderPairing> &pairings, bool content,
                                                    int jobs)
{
    std::vector<FolderCompareRow> rows(pairings.size());
    size_t at_once = ShareJobs(pairings, content, jobs);
    PairingRun run;
    run.pairings = &pairings;
    run.content = content;
    run.rows = &rows;
    /* This thread compares too; where no more threads can be had, it compares the rest. */
    RunPartsAtOnce(at_once, [&run](size_t, bool own_thread) {
        if (own_thread)
            UseOwnFileTable();
        CompareInTurn(&run);
    });
    return rows;
}

static void AddPart(std::string *parts, const char *part)
{
    if (!parts->empty())
        parts->append(", ");
    parts->append(part);
}

static std::string FailureText(const FolderCompareRow &row)
{
    std::string text;
    if (!row.message_a.empty())
        text = row.message_a + " (A)";
    if (!row.message_b.empty())
        text += (text.empty() ? "" : "; ") + row.message_b + " (B)";
    return text;
}

std::string FolderCompareLine(const FolderCompareRow &row, bool content, const char *line_end)
{
    std::string line = row.relative + ": ";
    if (row.status == PAIR_FAILED)
        return line + FailureText(row) + line_end;
    line += PairStatusName(row.status);
    if (row.status == PAIR_DIFFERENT) {
        std::string parts;
        if (row.header == SAME_NO)
            AddPart(&parts, row.only_creation_differs ? "header (only the creation date and time)" : "header");
        if (row.dictionary == SAME_NO)
            AddPart(&parts, "dictionary");
        if (row.data == SAME_NO)
            AddPart(&parts, "data");
        line += ": " + parts;
    }
    if (content && (row.status == PAIR_EQUAL || row.status == PAIR_DIFFERENT)) {
        if (row.content == SAME_UNKNOWN)
            line += "; content not compared (a dictionary could not be read to its end)";
        else if (row.status == PAIR_DIFFERENT)
            line += row.content == SAME_YES ? "; content equal" : "; content differs";
    }
    return line + line_end;
}

std::string FolderCompareSummary(const std::vector<FolderCompareRow> &rows, const char *line_end)
{
    unsigned long count[PAIR_STATUS_COUNT] = {0, 0, 0, 0, 0};
    for (const FolderCompareRow &row : rows)
        count[row.status]++;
    char text[200];
    snprintf(text, sizeof text, "%lu %s: %lu equal, %lu differ, %lu only in A, %lu only in B, %lu failed",
             (unsigned long)rows.size(), rows.size() == 1 ? "file" : "files", count[PAIR_EQUAL], count[PAIR_DIFFERENT], count[PAIR_ONLY_IN_A],
             count[PAIR_ONLY_IN_B], count[PAIR_FAILED]);
    return std::string(text) + line_end;
}

static const char kNothingCompared[] = "no file compared: neither folder holds a .sav or .zsav file";

std::vector<std::string> SubfoldersOfBoth(const std::string &a, const std::string &b)
{
    std::vector<std::string> names = SubfolderNames(a), of_b = SubfolderNames(b);
    names.insert(names.end(), of_b.begin(), of_b.end());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string FolderCompareNotes(const std::vector<FolderCompareRow> &rows, const std::vector<std::string> &left_out)
{
    std::string notes = rows.empty() ? std::string(kNothingCompared) + "\n" : "";
    if (!left_out.empty())
        notes += SubfoldersLeftOut(left_out, "compared") + "\n";
    return notes;
}

std::string FolderCompareText(const std::vector<FolderCompareRow> &rows, const std::string &shown_a,
                              const std::string &shown_b, bool content, const std::vector<std::string> &left_out,
                              const char *line_end)
{
    std::string text = "A  " + shown_a + line_end + "B  " + shown_b + line_end;
    for (const FolderCompareRow &row : rows)
        text += FolderCompareLine(row, content, line_end);
    text += FolderCompareSummary(rows, line_end);
    for (char c : FolderCompareNotes(rows, left_out))
        text += c == '\n' ? std::string(line_end) : std::string(1, c);
    return text;
}
