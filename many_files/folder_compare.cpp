#include "folder_compare.h"

#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <mutex>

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

/* The bytes of A and then of B, for a hook that hears both files together. */
struct PairReading {
    const SavProgress *progress;
    uint64_t before;   /* A's size, once B is read */
};

static bool TellPairReading(uint64_t done, uint64_t size, void *context)
{
    PairReading *reading = (PairReading *)context;
    return reading->progress->advance(reading->before + done, reading->before + size, reading->progress->context);
}

static void AnalyseRegions(const FolderPairing &pairing, const SavProgress *progress, FileComparison *comparison)
{
    const std::string *paths[2] = {&pairing.path_a, &pairing.path_b};
    PairReading reading = {progress, 0};
    SavProgress told = {TellPairReading, &reading};
    for (int i = 0; i < 2; i++) {
        SavAnalysisOptions options = {};
        options.reading = SAV_READ_MAPPED;
        options.path = paths[i]->c_str();
        options.progress = progress != NULL ? &told : NULL;
        comparison->result[i] = AnalyzeSav(&options, &comparison->analysis[i]);
        if (comparison->result[i] == SAV_OK)
            reading.before = comparison->analysis[i].file_size;
    }
    if (comparison->result[0] != SAV_OK || comparison->result[1] != SAV_OK)
        return;
    const SavAnalysis &a = comparison->analysis[0], &b = comparison->analysis[1];
    comparison->header_equal = SameRegion(a.crc_header, SAV_HEADER_SIZE, b.crc_header, SAV_HEADER_SIZE);
    comparison->dictionary_equal = SameRegion(a.crc_dictionary, a.dictionary_length, b.crc_dictionary,
                                              b.dictionary_length);
    comparison->data_equal = SameRegion(a.crc_data, a.data_length, b.crc_data, b.data_length);
}

FolderCompareRow CompareFolderPairing(const FolderPairing &pairing, bool content, const SavProgress *progress)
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
        ValuesOptions values;
        CompareSavFilesWith(pairing.path_a.c_str(), pairing.path_b.c_str(), &values, "\n", &text, &comparison,
                            progress);
    } else {
        AnalyseRegions(pairing, progress, &comparison);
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

std::vector<std::string> FolderPairFiles(const std::vector<FolderPairing> &pairings)
{
    std::vector<std::string> files;
    for (const FolderPairing &pairing : pairings) {
        if (pairing.path_a.empty() || pairing.path_b.empty())
            continue;
        files.push_back(pairing.path_a);
        files.push_back(pairing.path_b);
    }
    return files;
}

/* The pairings handed out one at a time to the threads that compare them. */
struct PairingRun {
    const std::vector<FolderPairing> *pairings;
    bool content;
    std::vector<FolderCompareRow> *rows;
    std::atomic<size_t> next{0};
    AnalysisProgress *progress = NULL;
    std::vector<size_t> first_file;   /* by pairing: its A's place among FolderPairFiles */
    std::atomic<uint64_t> ahead{0};   /* the bytes read of the pairs being compared */
    std::mutex shown;                 /* what shows the progress, one thread at a time */
};

/* How far one pair's reading has come, in the run's bytes as it grows. */
struct PairBytes {
    PairingRun *run;
    uint64_t told;
};

/* The thread that finds what shows the progress taken leaves it: it is told again soon
   enough. The lock is never held while a file's bytes are read, so the fault guard
   around the reading never abandons it. */
static bool TellPairBytes(uint64_t done, uint64_t, void *context)
{
    PairBytes *bytes = (PairBytes *)context;
    PairingRun *run = bytes->run;
    if (done > bytes->told) {
        run->ahead.fetch_add(done - bytes->told);
        bytes->told = done;
    }
    std::unique_lock<std::mutex> hold(run->shown, std::try_to_lock);
    if (hold.owns_lock())
        run->progress->Update({run->ahead.load(), 0});
    return !run->progress->Stopping();
}

static void ComparePairing(PairingRun *run, size_t index)
{
    const FolderPairing &pairing = (*run->pairings)[index];
    if (run->progress == NULL || pairing.path_a.empty() || pairing.path_b.empty()) {
        (*run->rows)[index] = CompareFolderPairing(pairing, run->content);
        return;
    }
    PairBytes bytes = {run, 0};
    SavProgress told = {TellPairBytes, &bytes};
    (*run->rows)[index] = CompareFolderPairing(pairing, run->content, &told);
    std::lock_guard<std::mutex> hold(run->shown);
    run->ahead.fetch_sub(bytes.told);
    run->progress->Done(run->first_file[index], {run->ahead.load(), 0});
    run->progress->Done(run->first_file[index] + 1, {run->ahead.load(), 0});
}

static void CompareInTurn(PairingRun *run)
{
    for (size_t index = run->next.fetch_add(1); index < run->pairings->size(); index = run->next.fetch_add(1)) {
        if (run->progress != NULL && run->progress->Stopping())
            return;
        ComparePairing(run, index);
    }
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
                                                    int jobs, AnalysisProgress *progress)
{
    std::vector<FolderCompareRow> rows(pairings.size());
    size_t at_once = ShareJobs(pairings, content, jobs);
    PairingRun run;
    run.pairings = &pairings;
    run.content = content;
    run.rows = &rows;
    run.progress = progress != NULL && progress->Shown() ? progress : NULL;
    size_t files = 0;
    for (const FolderPairing &pairing : pairings) {
        run.first_file.push_back(files);
        files += !pairing.path_a.empty() && !pairing.path_b.empty() ? 2 : 0;
    }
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
