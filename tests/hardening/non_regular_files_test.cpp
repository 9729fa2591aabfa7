/* What isn't a plain file gets its code at once, from the tool and from the analysis. */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_process.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

namespace {

/* Long enough for a slow sanitizer build, short of what a blocked open would take. */
const int kSeconds = 20;
// Serves as both user and group id, and is text because it goes into setpriv's arguments.
const char kNobody[] = "65534";

// The defaults let a row leave out what doesn't apply: folder rows give no reason, since the
// tool's message for them has none.
struct NonRegularCase {
    const char *name;
    std::string path;
    int expected;
    bool folder = false;   /* to the tool, a folder argument: it looks inside for .sav files */
    const char *why = "";  /* the reason after the path */
};

// The whole of stderr is compared with this, so an additional line from the tool fails the test
// too.
std::string ExpectedError(int code, const std::string &path, const std::string &why)
{
    return std::string(SavResultMessage(code)) + ": " + path + ": " + why + "\n";
}

// Runs each path through the analysis in this process and then through the tool. Only the tool has
// a time limit: an open that blocked in the analysis would hang the test itself.
TEST(NonRegularFiles, EachGetsItsCodeAtOnce)
{
    std::string dir = MakeFreshDirectory("non-regular");
    std::string fifo = dir + "/pipe.sav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string subdir = dir + "/folder.sav";
    ASSERT_EQ(mkdir(subdir.c_str(), 0755), 0);
    std::string link_to_dir = dir + "/link-to-folder.sav";
    ASSERT_EQ(symlink(subdir.c_str(), link_to_dir.c_str()), 0);
    // The target is never created, so the link exists but following it fails as for a missing
    // file.
    std::string dangling = dir + "/dangling.sav";
    ASSERT_EQ(symlink((dir + "/nowhere").c_str(), dangling.c_str()), 0);

    // Paths that can't be opened as files expect the open error, while FIFOs and devices expect
    // the size error. A plain blocking open of the FIFO would wait for a writer, and reading
    // /dev/zero to its end would never finish.
    const NonRegularCase cases[] = {
        {"directory", subdir, SAV_ERROR_OPEN, true},
        {"link to a directory", link_to_dir, SAV_ERROR_OPEN, true},
        {"missing file", dir + "/missing.sav", SAV_ERROR_OPEN, false, "no such file"},
        {"dangling link", dangling, SAV_ERROR_OPEN, false, "no such file"},
        {"FIFO without a writer", fifo, SAV_ERROR_SIZE, false, "not a regular file"},
        {"character device /dev/zero", "/dev/zero", SAV_ERROR_SIZE, false, "not a regular file"},
        {"character device /dev/null", "/dev/null", SAV_ERROR_SIZE, false, "not a regular file"},
    };
    for (const NonRegularCase &c : cases) {
        SavAnalysis analysis;
        EXPECT_EQ(AnalyzePathMapped(c.path.c_str(), &analysis), c.expected) << c.name;
        ProcessRun run = RunMorvanikCli({c.path}, kSeconds);
        EXPECT_FALSE(run.timed_out) << c.name << ": the tool hung";
        EXPECT_EQ(run.status, 1) << c.name;
        // The folder is empty, so the tool reports that it found nothing inside instead of the
        // analysis's code; the link leads to the same folder.
        std::string message = c.folder ? "No .sav or .zsav file in the folder: " + c.path + "\n"
                                       : ExpectedError(c.expected, c.path, c.why);
        EXPECT_EQ(run.err, message) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
    }
}

/* A FIFO that does have a writer must not be read either: the type decides first. */
TEST(NonRegularFiles, FifoWithWriterIsRefusedUnread)
{
    std::string dir = MakeFreshDirectory("fifo_writer");
    std::string fifo = dir + "/pipe.sav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The reader must be opened first: a non-blocking open for writing fails with ENXIO while the
    // FIFO has no reader.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    Bytes bytes = BuildSav(SavFixture());
    // The bytes have to fit in the pipe's buffer, since nothing drains it before the check at the
    // end.
    ASSERT_EQ(write(writer, bytes.data(), bytes.size()), (ssize_t)bytes.size());

    SavAnalysis analysis;
    EXPECT_EQ(AnalyzePathMapped(fifo.c_str(), &analysis), SAV_ERROR_SIZE);
    ProcessRun run = RunMorvanikCli({fifo}, kSeconds);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, ExpectedError(SAV_ERROR_SIZE, fifo, "not a regular file"));
    unsigned char back[512];
    // The fixture must be no longer than this buffer for the counts to match. If the pipe had been
    // emptied, the non-blocking read would return -1 and fail the check, not wait.
    EXPECT_EQ(read(reader, back, sizeof back), (ssize_t)bytes.size()) << "nothing was taken out of the pipe";
    close(writer);
    close(reader);
}

/* Root reads everything, so as root the tool runs as nobody through setpriv. */
TEST(NonRegularFiles, UnreadableFileGivesOpenError)
{
    std::string dir = MakeFreshDirectory("unreadable");
    // Nobody needs to pass through the folder, or the error would come from the folder and not
    // from the file's own mode.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    std::string path = dir + "/locked.sav";
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, (FILE *)NULL);
    Bytes bytes = BuildSav(SavFixture());
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    // Write permission for the owner alone: reading is denied even to the user who made the file.
    ASSERT_EQ(chmod(path.c_str(), 0200), 0);

    std::vector<std::string> argv;
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "running as root and setpriv is missing: no way to lose the right to read";
        argv = {"/usr/bin/setpriv", std::string("--reuid=") + kNobody, std::string("--regid=") + kNobody,
                "--clear-groups", MORVANIK_CLI_PATH, path};
        // Checks that nobody can start the tool at all, for instance through the folders above it.
        // Otherwise a failure to launch would look like a wrong answer about the file.
        ProcessRun probe = RunProcess({"/usr/bin/setpriv", std::string("--reuid=") + kNobody,
                                       std::string("--regid=") + kNobody, "--clear-groups", MORVANIK_CLI_PATH,
                                       "--version"},
                                      kSeconds);
        if (probe.status != 0)
            GTEST_SKIP() << "nobody can't run " << MORVANIK_CLI_PATH << " here: " << probe.err;
    } else {
        // The direct call is made only here, because as root this process would open the file
        // despite its mode.
        SavAnalysis analysis;
        EXPECT_EQ(AnalyzePathMapped(path.c_str(), &analysis), SAV_ERROR_OPEN);
        argv = {MORVANIK_CLI_PATH, path};
    }
    ProcessRun run = RunProcess(argv, kSeconds);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, ExpectedError(SAV_ERROR_OPEN, path, "permission denied"));
    EXPECT_EQ(run.out, "");
}

}  // namespace
