#include "commands/compare_command.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "compare/compare_files.h"
#include "output/compare_html.h"
#include "output/compare_json.h"
#include "platform/file_system.h"
#include "output/console_output.h"
#include "output/differences_csv.h"
#include "commands/exit_status.h"
#include "output/failure_message.h"

/* The page of --html, in UTF-8 whatever the text's line ends. */
static bool WriteHtml(const std::string &path, const std::string &text, const FileComparison *comparison)
{
    FILE *file = OpenUtf8File(path.c_str(), "wb");
    if (file == NULL) {
        WriteErrorLine("morvanik-cli: " + path + ": " + strerror(errno) + "\n");
        return false;
    }
    std::string page = CompareHtml(text, comparison);
    bool written = fwrite(page.data(), 1, page.size(), file) == page.size();
    written = fclose(file) == 0 && written;
    if (!written)
        WriteErrorLine("morvanik-cli: " + path + ": the page could not all be written\n");
    return written;
}

/* The exit status of a comparison whose files and differences were handled as written
   says: 2 for a file or a write that failed or a refusal, else 1 or 0 by the bytes, or by
   the content with --content. */
static int CompareStatus(const FileComparison &comparison, const CompareRequest &request, bool written)
{
    if (comparison.result[0] != SAV_OK || comparison.result[1] != SAV_OK || !written ||
        !comparison.values.refusal.empty())
        return EXIT_NOT_ANALYSED;
    if (request.content) {
        if (!comparison.content_readable)
            return EXIT_NOT_ANALYSED;
        return comparison.content_equal ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
    }
    return comparison.dictionary_equal && comparison.data_equal ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
}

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
    /* known before the document is written, so that its result is the exit status */
    int status = CompareStatus(comparison, request, written);
    if (request.json)
        WriteLfText(CompareJson(a, b, &comparison, request.version, status));
    if (comparison.result[0] != SAV_OK || comparison.result[1] != SAV_OK)
        return status;
    if (!request.json)
        WritePathText(text, "");
    if (!request.html.empty() && !WriteHtml(request.html, text, &comparison))
        return EXIT_NOT_ANALYSED;
    if (!written)
        WriteErrorLine("morvanik-cli: " + request.differences + ": the differences could not all be written\n");
    return status;
}
