/*
 * Compares two folders file by file: lists both, pairs the files, compares the pairs under a
 * progress line and writes the rows in the format asked for. FolderCompareStatus reduces the same
 * rows to the exit status, which is worked out before the text because the JSON document contains
 * it.
 */
#include "commands/folder_compare_command.h"

#include "compare/display_path.h"
#include "output/console_output.h"
#include "commands/exit_status.h"
#include "output/folder_compare_output.h"
#include "output/progress_line.h"
#include "walk/folder_walk.h"

// Writes the error itself, so the caller only has to return.
static bool ListFolder(const std::string &folder, bool recursive, std::vector<FolderFile> *files)
{
    std::string error;
    if (!ListFolderFiles(folder, recursive, files, &error)) {
        WriteErrorLine(error + "\n");
        return false;
    }
    return true;
}

int RunFolderCompareCommand(const FolderCompareRequest &request, const char *version, const char *line_end)
{
    std::vector<FolderFile> files_a, files_b;
    if (!ListFolder(request.folder_a, request.recursive, &files_a) ||
        !ListFolder(request.folder_b, request.recursive, &files_b))
        return EXIT_NOT_ANALYSED;
    std::vector<FolderPairing> pairings = MatchFolderFiles(files_a, files_b);
    std::vector<FolderCompareRow> rows;
    {
        // The block ends the progress line's life before the result is written.
        ProgressLine line(FolderPairFiles(pairings), 1, !request.quiet);
        rows = CompareFolderPairings(pairings, request.content, request.jobs, &line);
    }

    int status = FolderCompareStatus(rows, request.content);
    std::vector<std::string> left_out;
    // A recursive listing takes the subfolders in, so left_out stays empty then.
    if (!request.recursive)
        left_out = SubfoldersOfBoth(request.folder_a, request.folder_b);
    std::string display_a = DisplayPath(request.folder_a.c_str());
    std::string display_b = DisplayPath(request.folder_b.c_str());
    std::string text;
    if (request.format == FOLDER_COMPARE_CSV) {
        text = FolderCompareCsv(rows, request.content, line_end);
    } else if (request.format == FOLDER_COMPARE_JSON) {
        text = FolderCompareJson(rows, display_a, display_b, request.content, version, status, left_out);
    } else {
        text = FolderCompareText(rows, display_a, display_b, request.content, left_out, line_end);
    }
    WritePathText(text, "");
    /* Nothing compared, or subfolders left out: in the text, said beside the data. */
    if (request.format != FOLDER_COMPARE_TEXT)
        WriteErrorLine(FolderCompareNotes(rows, left_out));
    return status;
}

int FolderCompareStatus(const std::vector<FolderCompareRow> &rows, bool content)
{
    // A difference is only remembered, while a failure returns at once: rows that are different,
    // equal and failed give EXIT_NOT_ANALYSED, whatever their order.
    int status = EXIT_ALL_ANALYSED;
    for (const FolderCompareRow &row : rows) {
        // A file in one folder only has no content to know, so its SAME_UNKNOWN is no failure; it
        // counts as different below.
        bool compared = row.status == PAIR_EQUAL || row.status == PAIR_DIFFERENT;
        if (row.status == PAIR_FAILED || (content && compared && row.content == SAME_UNKNOWN))
            return EXIT_NOT_ANALYSED;
        bool same = content ? row.content == SAME_YES : row.dictionary == SAME_YES && row.data == SAME_YES;
        if (!compared || !same)
            status = EXIT_DIFFERENT;
    }
    /* two folders with nothing to compare are no two equal deliveries */
    return rows.empty() ? EXIT_DIFFERENT : status;
}
