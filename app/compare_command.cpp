#include <string>

#include <windows.h>

#include "app_state.h"
#include "commands.h"
#include "compare/compare_files.h"
#include "platform/wide_path.h"
#include "job.h"
#include "text_conversion.h"

static const WCHAR kCompareTitleA[] = L"Compare two files: file A";
static const WCHAR kCompareTitleB[] = L"Compare two files: file B";
static const WCHAR kCompareFilter[] = L"SPSS data files (.sav, .zsav)\0*.sav;*.zsav\0All files\0*.*\0";
static const WCHAR kComparing[] = L"Comparing files";
/* The pane's line ends. */
static const char kLineEnd[] = "\r\n";

/* Which of the two files a failure's box is about. */
static const WCHAR *const kFileNames[2] = {L" (file A)", L" (file B)"};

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
        std::string text;
        FileComparison comparison;
        CompareSavFiles(path_a.c_str(), path_b.c_str(), kLineEnd, &text, &comparison);
        if (comparison.result[0] == SAV_OK && comparison.result[1] == SAV_OK) {
            outcome->text = WidenText(text.c_str(), CP_UTF8);
            outcome->separated = true;
        } else {
            for (int i = 0; i < 2; i++)
                if (comparison.result[i] != SAV_OK) {
                    outcome->failure_files[outcome->failure_count] = kFileNames[i];
                    outcome->failures[outcome->failure_count++] = comparison.result[i];
                }
        }
    });
}
