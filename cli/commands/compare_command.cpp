#include "commands/compare_command.h"

#include <stdio.h>

#include "compare/compare_files.h"
#include "output/compare_json.h"
#include "output/console_output.h"
#include "output/differences_csv.h"
#include "commands/exit_status.h"
#include "output/failure_message.h"

int RunCompareCommand(const std::string &a, const std::string &b, const CompareRequest &request)
{
    ValuesOptions values = request.values;
    DifferencesCsv differences;
    if (!request.differences.empty()) {
        std::string error;
        if (!differences.Open(request.differences, &error)) {
            WriteErrorLine("morvanik-cli: the differences can't be written: " + error + "\n");
            return EXIT_NOT_ANALYSED;
        }
        values.sink = &differences;
    }
    std::string text;
    FileComparison comparison;
    CompareSavFilesWith(a.c_str(), b.c_str(), &values, OutputLineEnd(), &text, &comparison);
    bool written = request.differences.empty() || differences.Close();
    const char *paths[2] = {a.c_str(), b.c_str()};
    for (int i = 0; i < 2; i++)
        if (comparison.result[i] != SAV_OK)
            WriteFailure(comparison.result[i], paths[i]);
    if (request.json)
        WriteLfText(CompareJson(a, b, &comparison, request.version));
    if (comparison.result[0] != SAV_OK || comparison.result[1] != SAV_OK)
        return EXIT_NOT_ANALYSED;
    if (!request.json)
        WritePathText(text, "");
    if (!written) {
        WriteErrorLine("morvanik-cli: " + request.differences + ": the differences could not all be written\n");
        return EXIT_NOT_ANALYSED;
    }
    if (!comparison.values.refusal.empty())
        return EXIT_NOT_ANALYSED;
    if (request.content) {
        if (!comparison.content_readable)
            return EXIT_NOT_ANALYSED;
        return comparison.content_equal ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
    }
    return comparison.dictionary_equal && comparison.data_equal ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
}
