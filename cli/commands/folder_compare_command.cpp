#include "commands/folder_compare_command.h"

#include <algorithm>

#include "compare/display_path.h"
#include "output/console_output.h"
#include "commands/exit_status.h"
#include "output/folder_compare_output.h"
#include "walk/folder_walk.h"

static bool ListFolder(const std::string &folder, bool recursive, std::vector<FolderFile> *files)
{
    std::string error;
    if (!ListFolderFiles(folder, recursive, files, &error)) {
        WriteErrorLine(error + "\n");
        return false;
    }
    return true;
}

static const char kNothingCompared[] = "no file compared: neither folder holds a .sav or .zsav file";

/* The subfolders of either folder, each name once, in order. */
static std::vector<std::string> SubfoldersOfBoth(const std::string &a, const std::string &b)
{
    std::vector<std::string> names = SubfolderNames(a), of_b = SubfolderNames(b);
    names.insert(names.end(), of_b.begin(), of_b.end());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

static std::string ToLineEnds(const std::string &text, const char *line_end)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string(line_end) : std::string(1, c);
    return out;
}

int RunFolderCompareCommand(const FolderCompareRequest &request, const char *version, const char *line_end)
{
    std::vector<FolderFile> files_a, files_b;
    if (!ListFolder(request.folder_a, request.recursive, &files_a) ||
        !ListFolder(request.folder_b, request.recursive, &files_b))
        return EXIT_NOT_ANALYSED;
    std::vector<FolderCompareRow> rows =
        CompareFolderPairings(MatchFolderFiles(files_a, files_b), request.content, request.jobs);

    int status = FolderCompareStatus(rows, request.content);
    std::vector<std::string> left_out;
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
        text = "A  " + display_a + line_end + "B  " + display_b + line_end;
        for (const FolderCompareRow &row : rows)
            text += FolderCompareLine(row, request.content, line_end);
        text += FolderCompareSummary(rows, line_end);
    }
    WritePathText(text, "");
    /* Nothing compared, or subfolders left out: said beside the data, in the text. */
    std::string notes = rows.empty() ? std::string(kNothingCompared) + "\n" : "";
    if (!left_out.empty())
        notes += SubfoldersLeftOut(left_out, "compared") + "\n";
    if (request.format == FOLDER_COMPARE_TEXT)
        WritePathText(ToLineEnds(notes, line_end), "");
    else
        WriteErrorLine(notes);
    return status;
}

int FolderCompareStatus(const std::vector<FolderCompareRow> &rows, bool content)
{
    int status = EXIT_ALL_ANALYSED;
    for (const FolderCompareRow &row : rows) {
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
