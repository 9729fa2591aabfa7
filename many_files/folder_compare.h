#ifndef MORVANIK_MANY_FILES_FOLDER_COMPARE_H
#define MORVANIK_MANY_FILES_FOLDER_COMPARE_H

#include <string>
#include <vector>

#include "parallel/parallel_analysis.h"
#include "walk/folder_walk.h"

/*
 * The comparison of two folders file by file: their files matched by relative path, each
 * pair compared region by region (and by content where asked), a row per path in the
 * order of the paths' bytes, and the text line of each row and of the whole.
 */

/* One relative path of either folder, and the file it names in each (empty: none there). */
struct FolderPairing {
    std::string relative;
    std::string path_a;
    std::string path_b;
};

/* The files of two folders matched by relative path; both lists and the result sorted by
   the relative paths' bytes. */
std::vector<FolderPairing> MatchFolderFiles(const std::vector<FolderFile> &a, const std::vector<FolderFile> &b);

enum PairStatus { PAIR_EQUAL, PAIR_DIFFERENT, PAIR_ONLY_IN_A, PAIR_ONLY_IN_B, PAIR_FAILED };
enum { PAIR_STATUS_COUNT = PAIR_FAILED + 1 };

/* -1: not compared (a file missing or failed; content: not asked for, or unreadable). */
enum Sameness { SAME_UNKNOWN = -1, SAME_NO = 0, SAME_YES = 1 };

/* What the comparison of one pairing found. */
struct FolderCompareRow {
    std::string relative;
    PairStatus status = PAIR_EQUAL;
    int header = SAME_UNKNOWN;
    bool only_creation_differs = false;   /* the header differs in its creation date and time alone */
    int dictionary = SAME_UNKNOWN;
    int data = SAME_UNKNOWN;
    int content = SAME_UNKNOWN;
    std::string message_a;                /* the error of a file that failed */
    std::string message_b;
};

/* Compares the two files of a pairing, or notes the one that is missing. progress, when
   given, hears the bytes of both files read so far (of the files' sizes together, as far
   as they are known). */
FolderCompareRow CompareFolderPairing(const FolderPairing &pairing, bool content, const SavProgress *progress = NULL);

/* The files a compare of the pairings reads, A's then B's of each pairing that has both:
   what shows its progress counts them in this order. */
std::vector<std::string> FolderPairFiles(const std::vector<FolderPairing> &pairings);

/* Compares every pairing, up to jobs of them at once (0: one per core); a row per
   pairing, in the pairings' order. progress, when given (made of FolderPairFiles) and
   Shown, is told of each file done and of the bytes read of the pairs being compared, from any of
   the comparing threads, one at a time; once it is Stopping, the pairs left are not compared. */
std::vector<FolderCompareRow> CompareFolderPairings(const std::vector<FolderPairing> &pairings, bool content,
                                                    int jobs, AnalysisProgress *progress = NULL);

/* "equal", "differs", "only in A", "only in B", "failed". */
const char *PairStatusName(PairStatus status);

/* "equal", "differs", or "" for SAME_UNKNOWN. */
const char *SamenessName(int sameness);

/* "2024/march.sav: differs: header (only the creation date and time), data" and line_end. */
std::string FolderCompareLine(const FolderCompareRow &row, bool content, const char *line_end);

/* "12 files: 9 equal, 1 differ, 1 only in A, 1 only in B, 0 failed" and line_end. */
std::string FolderCompareSummary(const std::vector<FolderCompareRow> &rows, const char *line_end);

/* The subfolders of either folder, each name once, sorted by their bytes: what a compare
   without -r leaves out. */
std::vector<std::string> SubfoldersOfBoth(const std::string &a, const std::string &b);

/* The notes beside a compare, each line ending in "\n": that no file was compared, and
   the subfolders left_out; "" when there is neither. */
std::string FolderCompareNotes(const std::vector<FolderCompareRow> &rows, const std::vector<std::string> &left_out);

/* The compare as text: the two folders as shown ("A  ...", "B  ..."), a line per row,
   the summary and the notes, each line ending in line_end. */
std::string FolderCompareText(const std::vector<FolderCompareRow> &rows, const std::string &shown_a,
                              const std::string &shown_b, bool content, const std::vector<std::string> &left_out,
                              const char *line_end);

#endif
