#include "run_cli.h"

#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "report.h"
#include "sav_analysis.h"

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

static std::string ReadWholeFile(const std::string &path)
{
    std::string text;
    FILE *file = fopen(path.c_str(), "rb");
    if (file == NULL)
        return text;
    char chunk[4096];
    size_t count;
    while ((count = fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, count);
    fclose(file);
    return text;
}

/* The child's output goes to files rather than pipes, so that neither stream can block it. */
CliRun RunCli(const std::vector<std::string> &arguments, const std::string &directory)
{
    CliRun run;
    static int serial = 0;
    char stem[64];
    snprintf(stem, sizeof stem, "cli-run-%ld-%d", (long)getpid(), serial++);
    std::string out_path = testing::TempDir() + stem + ".out";
    std::string err_path = testing::TempDir() + stem + ".err";

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(MORVANIK_CLI_PATH));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(NULL);

    fflush(NULL);
    pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        if (!directory.empty() && chdir(directory.c_str()) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wait_status = 0;
    if (waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status))
        run.status = WEXITSTATUS(wait_status);
    run.out = ReadWholeFile(out_path);
    run.err = ReadWholeFile(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return run;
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

static void CollectPiece(const char *text, void *context)
{
    static_cast<std::string *>(context)->append(text);
}

std::string ExpectedReport(const std::string &path)
{
    SavAnalysis analysis;
    std::string report;
    if (AnalyzeSavFile(path.c_str(), &analysis) == SAV_OK)
        FormatReport(&analysis, path.c_str(), CollectPiece, &report);
    return report;
}

std::string Visible(const std::string &text)
{
    std::string visible;
    for (char c : text) {
        if (c == '\r')
            visible += "\\r";
        else if (c == '\n')
            visible += "\\n\n";
        else
            visible += c;
    }
    return visible;
}
