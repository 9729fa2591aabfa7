/*
 * Asks for two folders on the window's thread, then compares their files in a job and hands back
 * text for the pane. The job lists both folders, pairs their files, compares the pairs while
 * reporting progress, and formats the rows into one text. The dialogs share PathBuffer, so each
 * path is copied out as soon as it is chosen.
 */
#include <string>
#include <vector>

#include <windows.h>

#include "app_state.h"
#include "commands.h"
#include "compare/display_path.h"
#include "folder_compare.h"
#include "job.h"
#include "platform/wide_path.h"
#include "text_conversion.h"
#include "walk/folder_walk.h"

static const WCHAR kFoldersTitleA[] = L"Compare two folders: folder A";
static const WCHAR kFoldersTitleB[] = L"Compare two folders: folder B";
static const WCHAR kTreesTitleA[] = L"Compare two folders and their subfolders: folder A";
static const WCHAR kTreesTitleB[] = L"Compare two folders and their subfolders: folder B";
static const WCHAR kComparingFolders[] = L"Comparing folders";
/* The pane's line ends. */
static const char kLineEnd[] = "\r\n";

/* On the worker: as morvanik-cli --compare [-r] A B, for two folders. A folder that
   can't be read gets the console's sentence, and the other isn't looked at. */
static void CompareFolders(const std::string &a, const std::string &b, bool recursive, const SavProgress *progress,
                           JobOutcome *outcome)
{
    // Set before the listing so that it holds for the early return too.
    outcome->separated = true;
    std::vector<FolderFile> files_a, files_b;
    std::string error;
    if (!ListFolderFiles(a, recursive, &files_a, &error) || !ListFolderFiles(b, recursive, &files_b, &error)) {
        std::string lines;
        AppendPaneLines(&lines, error + "\n");
        // A listing failure travels as a warning, with outcome->text left untouched.
        outcome->warnings = WidenText(lines.c_str(), CP_UTF8);
        return;
    }
    std::vector<FolderPairing> pairings = MatchFolderFiles(files_a, files_b);
    JobFilesProgress shown(FolderPairFiles(pairings), 1, progress);
    std::vector<FolderCompareRow> rows = CompareFolderPairings(pairings, false, 0, &shown);
    std::vector<std::string> left_out;
    // Only a flat comparison passes over subfolders, so only then is there a list of them for the
    // text; a recursive one passes it empty.
    if (!recursive)
        left_out = SubfoldersOfBoth(a, b);
    std::string text =
        FolderCompareText(rows, DisplayPath(a.c_str()), DisplayPath(b.c_str()), false, left_out, kLineEnd);
    outcome->text = WidenText(text.c_str(), CP_UTF8);
}

/* Folder A, then folder B; cancelling either compares nothing. */
void CompareTwoFolders(bool recursive)
{
    if (!AskForFolder(recursive ? kTreesTitleA : kFoldersTitleA))
        return;
    // Must be filled before the next dialog, since AskForFolder zeroes PathBuffer as it starts.
    std::string a;
    NarrowPath(PathBuffer, &a);
    if (!AskForFolder(recursive ? kTreesTitleB : kFoldersTitleB))
        return;
    std::string b;
    NarrowPath(PathBuffer, &b);
    // The lambda captures copies of both paths, so the job depends neither on these locals nor on
    // later changes to PathBuffer.
    StartJob(kComparingFolders, [a, b, recursive](const SavProgress *progress, JobOutcome *outcome) {
        CompareFolders(a, b, recursive, progress, outcome);
    });
}
