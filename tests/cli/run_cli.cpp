/*
 * Gives the command line tests what they compare: a run of the tool under a time limit, the same
 * report made inside the test process, and filters that even out expected differences between
 * texts. A directory that can't be made or a file that can't be analysed comes back as an empty
 * string.
 */
#include "run_cli.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "report/report.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

/* Long enough for any run on a loaded machine; a hung tool fails instead of stalling. */
static const int kRunSeconds = 120;

CliRun RunCli(const std::vector<std::string> &arguments, const std::string &directory)
{
    return RunMorvanikCli(arguments, kRunSeconds, directory);
}

std::string MakeTempDirectory(const std::string &name)
{
    std::string pattern = testing::TempDir() + name + "-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable copy that ends in NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == NULL)
        return "";
    char physical[PATH_MAX];
    if (realpath(buffer.data(), physical) == NULL)
        return "";
    return physical;
}

std::string CoresReport(const std::string &path)
{
    SavAnalysis analysis;
    std::string report;
    if (AnalyzePathMapped(path.c_str(), &analysis) == SAV_OK)
        FormatReport(&analysis, path.c_str(), AppendToString, &report);
    return report;
}

std::string WithLf(const std::string &text)
{
    std::string lf;
    for (size_t i = 0; i < text.size(); i++) {
        // A CR goes only when an LF comes next; one before another character or at the end stays.
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lf.push_back(text[i]);
    }
    return lf;
}

std::string WithoutDataWarnings(const std::string &err)
{
    std::string kept;
    size_t start = 0;
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        end = end == std::string::npos ? err.size() : end + 1;
        std::string line = err.substr(start, end - start);
        if (line.compare(0, 9, "warning: ") != 0 || line.find(": cut short: ") == std::string::npos)
            kept += line;
        start = end;
    }
    return kept;
}
