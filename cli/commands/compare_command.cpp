#include "commands/compare_command.h"

#include <stdio.h>

#include "compare/compare_files.h"
#include "output/console_output.h"
#include "commands/exit_status.h"
#include "output/failure_message.h"

int RunCompareCommand(const std::string &a, const std::string &b, bool content)
{
    std::string text;
    FileComparison comparison;
    CompareSavFiles(a.c_str(), b.c_str(), OutputLineEnd(), &text, &comparison);
    const char *paths[2] = {a.c_str(), b.c_str()};
    for (int i = 0; i < 2; i++)
        if (comparison.result[i] != SAV_OK)
            WriteFailure(comparison.result[i], paths[i]);
    if (comparison.result[0] != SAV_OK || comparison.result[1] != SAV_OK)
        return EXIT_NOT_ANALYSED;
    WritePathText(text, "");
    if (content) {
        if (!comparison.content_readable)
            return EXIT_NOT_ANALYSED;
        return comparison.content_equal ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
    }
    return comparison.dictionary_equal && comparison.data_equal ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
}
