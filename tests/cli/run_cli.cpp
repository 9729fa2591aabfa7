#include "run_cli.h"

#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "report/report.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

/*
 * Each run of the tests gets a temporary directory of its own, so that two builds
 * testing at the same time don't write each other's fixture files.
 */
class PrivateTempDirectory : public testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/morvanik-cli-tests-XXXXXX";
        if (mkdtemp(pattern) == NULL)
            return;
        directory_ = pattern;
        setenv("TEST_TMPDIR", pattern, 1);
    }
    void TearDown() override
    {
        if (!directory_.empty())
            nftw(directory_.c_str(), RemoveEntry, kOpenDirectories, FTW_DEPTH | FTW_PHYS);
    }

private:
    static const int kOpenDirectories = 16;
    static int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
    {
        remove(path);
        return 0;
    }
    std::string directory_;
};

static testing::Environment *const kPrivateTempDirectory =
    testing::AddGlobalTestEnvironment(new PrivateTempDirectory);

/* Long enough for any run on a loaded machine; a hung tool fails instead of stalling. */
static const int kRunSeconds = 120;

CliRun RunCli(const std::vector<std::string> &arguments, const std::string &directory)
{
    return RunMorvanikCli(arguments, kRunSeconds, directory);
}

std::string MakeTempDirectory(const std::string &name)
{
    std::string pattern = testing::TempDir() + name + "-XXXXXX";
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
    if (AnalyzeSavFile(path.c_str(), &analysis) == SAV_OK)
        FormatReport(&analysis, path.c_str(), AppendToString, &report);
    return report;
}
