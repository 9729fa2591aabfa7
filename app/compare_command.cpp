#include <string>
#include <vector>

#include <windows.h>

#include "app_state.h"
#include "commands.h"
#include "compare/compare_files.h"
#include "platform/wide_path.h"
#include "job.h"
#include "key_dialog.h"
#include "text_conversion.h"

static const WCHAR kCompareTitleA[] = L"Compare two files: file A";
static const WCHAR kCompareTitleB[] = L"Compare two files: file B";
static const WCHAR kCompareFilter[] = L"SPSS data files (.sav, .zsav)\0*.sav;*.zsav\0All files\0*.*\0";
static const WCHAR kComparing[] = L"Comparing files";
/* The pane's line ends. */
static const char kLineEnd[] = "\r\n";

/* Which of the two files a failure's box is about. */
static const WCHAR *const kFileNames[2] = {L" (file A)", L" (file B)"};

/* As morvanik-cli --compare [--key KEY] A B, with the defaults otherwise. */
static void StartCompare(const std::string &path_a, const std::string &path_b, const std::string &key)
{
    StartJob(kComparing, [path_a, path_b, key](const SavProgress *progress, JobOutcome *outcome) {
        ValuesOptions values;
        if (!key.empty())
            values.key.push_back(key);
        std::string text;
        FileComparison comparison;
        CompareSavFilesWith(path_a.c_str(), path_b.c_str(), &values, kLineEnd, &text, &comparison, progress);
        if (comparison.result[0] == SAV_OK && comparison.result[1] == SAV_OK) {
            outcome->text = WidenText(text.c_str(), CP_UTF8);
            outcome->separated = true;
        } else {
            for (int i = 0; i < 2; i++)
                if (comparison.result[i] != SAV_OK && comparison.result[i] != SAV_CANCELLED) {
                    outcome->failure_files[outcome->failure_count] = kFileNames[i];
                    outcome->failures[outcome->failure_count++] = comparison.result[i];
                }
        }
    });
}

static void AskForKeyThenCompare(const std::string &path_a, const std::string &path_b,
                                 const std::vector<std::string> &names)
{
    std::string key;
    if (AskForKey(names, &key))
        StartCompare(path_a, path_b, key);
}

/* The dictionaries are read on a worker for the key's names; the dialog then asks on
   the window's thread. A file whose dictionary can't be read goes straight to the
   compare, which says why as it always did. */
void CompareTwoFiles(void)
{
    if (!AskForSavFile(kCompareTitleA, kCompareFilter))
        return;
    /* A name that doesn't convert stays empty, and the empty path opens no file. */
    std::string path_a;
    NarrowPath(PathBuffer, &path_a);
    if (!AskForSavFile(kCompareTitleB, kCompareFilter))
        return;
    std::string path_b;
    NarrowPath(PathBuffer, &path_b);

    StartJob(kComparing, [path_a, path_b](const SavProgress *, JobOutcome *outcome) {
        std::vector<std::string> names;
        if (CommonVariableNames(path_a, path_b, &names))
            outcome->next = [path_a, path_b, names]() { AskForKeyThenCompare(path_a, path_b, names); };
        else
            outcome->next = [path_a, path_b]() { StartCompare(path_a, path_b, ""); };
    });
}
