// Many files: folders, lists, standard input, parallel runs, and failed writes.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "run_cli.h"
#include "sav_fixture.h"

namespace {

using nlohmann::json;

/* A small .sav whose checksums depend on seed, so that reports tell files apart; its
   data whole, whatever the seed, for it records no case count. */
Bytes SeededSav(int seed)
{
    SavFixture fixture;
    fixture.records = {SavVariableRecord()};
    // The seed is split low byte first: 300 would give 44, 1, 252. The seeds used here all stay
    // below 252, so the closing 252 is the only byte of that value and the data ends at the same
    // place in each file.
    fixture.data = {(unsigned char)seed, (unsigned char)(seed >> 8), 252};
    return BuildSav(fixture);
}

void WriteText(const std::string &path, const std::string &text)
{
    // The text goes in byte for byte, with no line end added, so a caller can mix CR LF and LF and
    // can leave the last line of a list open.
    WriteFileAt(path, Bytes(text.begin(), text.end()));
}

/* The arguments of the files of a --json run, in order. */
std::vector<std::string> JsonArguments(const std::string &out)
{
    std::vector<std::string> arguments;
    // The document stays in a variable because the loop holds references into it. parse throws on
    // anything that isn't JSON, empty output included, so a run that printed nothing fails the
    // calling test instead of passing for an empty list.
    json document = json::parse(out);
    for (const json &file : document["files"])
        arguments.push_back(file["argument"]);
    return arguments;
}

/* Runs the tool through the shell: script gets the tool as $0 and arguments as $@. */
CliRun RunShell(const std::string &script, const std::vector<std::string> &arguments)
{
    // After -c and the script, sh takes the next word as $0 and the rest as $1 onwards. Paths
    // reach the script as parameters and aren't pasted into its text, so "$1" in quotes is enough
    // even for a path with blanks.
    std::vector<std::string> argv = {"/bin/sh", "-c", script, MORVANIK_CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv, 120);
}

// Serves failure messages: one indented item to a line, so that a wrong order of paths is easy to
// see.
std::string Join(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items)
        text += "  " + item + "\n";
    return text;
}

/* A folder of .sav files in cases and scripts that sort differently by bytes than by
   letters, with files that aren't analysed and subfolders among them. */
std::string MakeDelivery()
{
    std::string root = MakeTempDirectory("delivery");
    // Parents stand before their children, since mkdir makes one level at a time. /empty gets no
    // entries, and /other.sav is a folder with the name of a file, so a tool that judged by the
    // name alone would try to analyse it.
    const char *const folders[] = {"/sub", "/sub/deeper", "/nested", "/nested/inner", "/empty", "/other.sav"};
    for (const char *folder : folders)
        mkdir((root + folder).c_str(), 0700);
    // notes.txt and b.sav.bak get the content of a good .sav like the others, so only their names
    // can be the ground for leaving them out.
    const char *const files[] = {"/b.sav", "/B.SAV", "/a.zsav", "/z.Sav", "/\xC3\xA4.sav", "/notes.txt",
                                 "/b.sav.bak", "/sub/c.sav", "/sub/deeper/d.sav", "/sub-e.sav",
                                 "/nested/inner/e.sav"};
    int seed = 1;
    for (const char *file : files)
        WriteFileAt(root + file, SeededSav(seed++));
    // A relative target is looked up from the folder the link stands in, so both links work
    // wherever root is. The link to a file is reported under its own name; the link to a folder
    // isn't entered, or the recursive lists would hold link-to-sub/c.sav.
    symlink("b.sav", (root + "/link.sav").c_str());
    symlink("sub", (root + "/link-to-sub").c_str());
    return root;
}

TEST(CliFolders, AFolderGivesItsSavFilesSortedByTheirPathsBytes)
{
    // The expected order is that of unsigned bytes over the whole path: B is 42, a is 61, z is 7A,
    // and C3, the first byte of the last name, comes after them. sub-e.sav stands before sub/c.sav
    // because "-" is 2D and "/" is 2F; sorting one folder at a time would put the contents of sub
    // first.
    std::string root = MakeDelivery();
    const struct {
        const char *name;
        std::vector<std::string> options;
        std::vector<std::string> relative;
    } rows[] = {
        {"folder", {}, {"B.SAV", "a.zsav", "b.sav", "link.sav", "sub-e.sav", "z.Sav", "\xC3\xA4.sav"}},
        {"recursive",
         {"-r"},
         {"B.SAV", "a.zsav", "b.sav", "link.sav", "nested/inner/e.sav", "sub-e.sav", "sub/c.sav", "sub/deeper/d.sav",
          "z.Sav", "\xC3\xA4.sav"}},
        {"recursive, long option",
         {"--recursive"},
         {"B.SAV", "a.zsav", "b.sav", "link.sav", "nested/inner/e.sav", "sub-e.sav", "sub/c.sav", "sub/deeper/d.sav",
          "z.Sav", "\xC3\xA4.sav"}},
    };
    for (const auto &row : rows) {
        std::vector<std::string> arguments = row.options;
        arguments.push_back("--json");
        // The folder is given with a slash at its end, while the expected paths have a single one
        // there: the tool must not double it when it joins folder and name.
        arguments.push_back(root + "/");
        CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 0) << row.name << ": " << run.err;
        // Standard error stays empty although subfolders go unread without -r and an empty one is
        // met with it: a folder that yields some file gives no remark.
        EXPECT_EQ(run.err, "") << row.name;
        std::vector<std::string> expected;
        for (const std::string &relative : row.relative)
            expected.push_back(root + "/" + relative);
        EXPECT_EQ(JsonArguments(run.out), expected) << row.name << ", expected:\n" << Join(expected);
    }
}

TEST(CliFolders, AFolderWithoutSavFilesIsNamedAndCountsAsAFailure)
{
    std::string root = MakeDelivery();
    std::string good = root + "/b.sav";
    // The hint about -r belongs to a folder whose subfolders weren't read: nested has inner to
    // name, empty and other.sav have none. A failed folder leaves the status at 1 even when a good
    // file after it is reported.
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> reported;
        std::string err;
    } rows[] = {
        {"empty folder", {root + "/empty"}, 1, {}, "No .sav or .zsav file in the folder: " + root + "/empty\n"},
        {"empty, recursive", {"-r", root + "/empty"}, 1, {},
         "No .sav or .zsav file in the folder or its subfolders: " + root + "/empty\n"},
        {"files only below, not recursive", {root + "/nested"}, 1, {},
         "No .sav or .zsav file in the folder: " + root + "/nested\nsubfolders not read (give -r): inner\n"},
        {"files only below, recursive", {"-r", root + "/nested"}, 0, {root + "/nested/inner/e.sav"}, ""},
        {"a file goes on after the folder", {root + "/empty", good}, 1, {good},
         "No .sav or .zsav file in the folder: " + root + "/empty\n"},
        {"a folder named .sav is a folder", {root + "/other.sav"}, 1, {},
         "No .sav or .zsav file in the folder: " + root + "/other.sav\n"},
    };
    for (const auto &row : rows) {
        std::vector<std::string> arguments = row.arguments;
        // With --json in front there is a document to parse even when no file was reported; its
        // list of files is then empty.
        arguments.insert(arguments.begin(), "--json");
        CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, row.status) << row.name;
        EXPECT_EQ(run.err, row.err) << row.name;
        EXPECT_EQ(JsonArguments(run.out), row.reported) << row.name;
    }
}

/* A folder with a .sav file, a subfolder with one, and far below a folder whose path is
   too long to open, even for root: the last level the walk reads, read by whichever job
   gets it. Returns that folder's path. */
std::string MakeTreeWithAFolderTooDeep(const std::string &root)
{
    mkdir((root + "/shallow").c_str(), 0700);
    WriteFileAt(root + "/top.sav", SeededSav(50));
    WriteFileAt(root + "/shallow/a.sav", SeededSav(51));
    // 250 bytes fit the limit of 255 that Linux file systems commonly set for one name, so it is
    // the length of the whole path, and not of a name, that fails.
    const std::string name(250, 'd');
    std::string path = root + "/shallow";
    // Each level is made and opened relative to its parent's descriptor, because a call that took
    // the full path would itself fail once the path reaches PATH_MAX.
    int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    // A pass adds 251 bytes. With a PATH_MAX of 4096 and a start of 28, sixteen passes give 4044,
    // which can still be opened, and the seventeenth gives 4295, which can't. The parent of the
    // last folder is thus short enough to be read, and only the last one is refused.
    while (folder >= 0 && path.size() < PATH_MAX) {
        path += "/" + name;
        // Stays -1 when the folder can't be made, which ends the loop through folder.
        int inner = -1;
        if (mkdirat(folder, name.c_str(), 0700) == 0)
            inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
        // The parent is closed as soon as the child is open, so the depth of the tree doesn't use
        // up descriptors.
        close(folder);
        folder = inner;
    }
    if (folder >= 0)
        close(folder);
    return path;
}

TEST(CliFolders, AFolderThatCantBeReadLeavesItsTreeOutWhereverTheWalkMeetsIt)
{
    std::string root = MakeTempDirectory("too-deep");
    std::string deep = MakeTreeWithAFolderTooDeep(root);
    // If making the tree broke off early, the path is still short and could be read; the rows
    // would then fail for a reason that has nothing to do with the walk.
    ASSERT_GE(deep.size(), (size_t)PATH_MAX);
    std::string good = root + "/shallow/a.sav";
    std::string refused = "Cannot read the folder (" + std::string(strerror(ENAMETOOLONG)) + "): " + deep + "\n";
    // One folder that can't be read drops all that its argument would have given, top.sav and
    // shallow/a.sav included. The same a.sav named as an argument of its own is still reported.
    // Without -r the walk doesn't get down there, so top.sav is reported with status 0.
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> reported;
        std::string err;
    } rows[] = {
        {"one job", {"-j", "1", "-r", root}, 1, {}, refused},
        {"many jobs", {"-j", "8", "-r", root}, 1, {}, refused},
        {"a file after the tree goes on", {"-j", "8", "-r", root, good}, 1, {good}, refused},
        {"not recursive, nothing below is read", {"-j", "8", root}, 0, {root + "/top.sav"}, ""},
    };
    for (const auto &row : rows) {
        std::vector<std::string> arguments = row.arguments;
        arguments.insert(arguments.begin(), "--json");
        CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, row.status) << row.name;
        EXPECT_EQ(run.err, row.err) << row.name;
        EXPECT_EQ(JsonArguments(run.out), row.reported) << row.name;
        /* The report's warnings about the files come after what is said of the folders. */
        CliRun report = RunCli(row.arguments);
        EXPECT_EQ(report.status, row.status) << row.name << ", report";
        // Only the start is compared, as long as the row's text. For the last row that is nothing,
        // so its report may carry any warnings.
        EXPECT_EQ(report.err.substr(0, row.err.size()), row.err) << row.name << ", report";
    }
}

TEST(CliFilesFrom, ListedPathsFollowTheArgumentsInOrder)
{
    std::string root = MakeDelivery();
    std::string list = root + "/list.txt";
    /* CR LF and LF lines, blank lines, a folder among the files, a path with a blank. */
    WriteFileAt(root + "/with blank.sav", SeededSav(40));
    WriteText(list, root + "/z.Sav\r\n\r\n" + root + "/sub\n" + root + "/with blank.sav\n\n" + root + "/a.zsav");
    // sub gives c.sav but not deeper/d.sav, since a listed folder is read without its subfolders
    // unless -r is given. Blank lines give no entry, and the last path counts although no line end
    // follows it.
    std::vector<std::string> listed = {root + "/z.Sav", root + "/sub/c.sav", root + "/with blank.sav",
                                       root + "/a.zsav"};
    std::vector<std::string> with_argument = listed;
    with_argument.insert(with_argument.begin(), root + "/b.sav");

    CliRun run = RunCli({"--json", "--files-from", list});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(JsonArguments(run.out), listed);

    // The argument stands after the option here, yet its file comes first: arguments go before
    // listed paths wherever --files-from is placed.
    run = RunCli({"--json", "--files-from=" + list, root + "/b.sav"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(JsonArguments(run.out), with_argument);

    // shift takes the list's path off the parameters, so "$@" holds just the files. exec puts the
    // tool in the shell's place, and the status is the tool's own.
    run = RunShell("list=$1; shift; exec \"$0\" --json --files-from - \"$@\" < \"$list\"", {list, root + "/b.sav"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(JsonArguments(run.out), with_argument) << "list from standard input";
}

TEST(CliFilesFrom, ListsThatCantServeAreUsageErrors)
{
    std::string root = MakeDelivery();
    std::string list = root + "/dash.txt";
    // The "-" stands after a good path, so the clash shows only once the list has been read; the
    // empty output checked below means that b.sav wasn't reported before it.
    WriteText(list, root + "/b.sav\n-\n");
    const struct {
        const char *name;
        std::string script;
        std::string err;
    } rows[] = {
        {"missing list", "exec \"$0\" --files-from \"$1/none.txt\"",
         "morvanik-cli: cannot read the list of files " + root + "/none.txt: No such file or directory\n"},
        {"standard input as list and file", "exec \"$0\" --files-from - - < \"$1/b.sav\"",
         "morvanik-cli: standard input can't be both the list of files and a file (-).\n"},
        {"standard input as list and as its entry", "exec \"$0\" --files-from - < \"$1/dash.txt\"",
         "morvanik-cli: standard input can't be both the list of files and a file (-).\n"},
    };
    for (const auto &row : rows) {
        CliRun run = RunShell(row.script, {root});
        EXPECT_EQ(run.status, 2) << row.name;
        EXPECT_EQ(run.err, row.err) << row.name;
        EXPECT_EQ(run.out, "") << row.name;
    }
}

TEST(CliStandardInput, ADashIsReadFromAPipeOrARedirectAndNamedDash)
{
    std::string path = WriteTempFile("stdin-file.sav", SeededSav(7));
    std::string report = WithLf(CoresReport(path));
    // Swaps the path in the report for "-". For "\n/t/a.sav\n\n..." the search finds the blank
    // line at 9, and the text from 11 on is kept.
    std::string expected = "\n-\n\n" + report.substr(report.find("\n\n", 1) + 2);
    const struct {
        const char *name;
        const char *script;
    } rows[] = {
        {"redirect", "exec \"$0\" - < \"$1\""},
        {"pipe", "cat \"$1\" | \"$0\" -"},
        {"between files", "exec \"$0\" --lf \"$1\" - \"$1\" < \"$1\""},
    };
    for (const auto &row : rows) {
        CliRun run = RunShell(row.script, {path});
        EXPECT_EQ(run.status, 0) << row.name << ": " << run.err;
        // The row is recognised by its name, so renaming it in the table means changing it here
        // too.
        std::string want = std::string(row.name) == "between files" ? report + expected + report : expected;
        EXPECT_EQ(run.out, want) << row.name << ":\n" << run.out;
    }

    // Standard input that ends at once is a failed file, status 1, and not a usage error, status
    // 2; the message calls it "-".
    CliRun empty = RunShell("exec \"$0\" - < /dev/null", {});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "ERROR 2  Not a SPSS file: -\n");

    CliRun as_json = RunShell("exec \"$0\" --json - < \"$1\"", {path});
    ASSERT_EQ(as_json.status, 0) << as_json.err;
    json document = json::parse(as_json.out);
    EXPECT_EQ(document["files"][0]["argument"], "-");
    EXPECT_EQ(document["files"][0]["path"], "-");
}

/* Files of every outcome, and duplicates, so that the order shows in both streams. */
std::vector<std::string> MixedFiles()
{
    std::string root = MakeTempDirectory("parallel");
    std::vector<std::string> files;
    for (int i = 0; i < 60; i++) {
        std::string path = root + "/f" + std::to_string(i) + ".sav";
        // The first test wins: 3 gives 200 equal bytes, which is no .sav; 5 is listed but not
        // written, so it is missing; 38 meets both conditions and gets the equal bytes.
        if (i % 7 == 3)
            WriteFileAt(path, Bytes(200, (unsigned char)i));
        else if (i % 11 != 5)
            WriteFileAt(path, SeededSav(i));
        files.push_back(path);
        // The index counts entries and not files, and earlier duplicates have shifted them: at 13,
        // entry 6 is f5, a missing file, and at 39, entry 19 is f17, one of equal bytes. Failures
        // are thus doubled as well as good files. The index is in range, as the list holds more
        // than i entries by then.
        if (i % 13 == 0)
            files.push_back(files[i / 2]);
    }
    return files;
}

TEST(CliParallel, AnyNumberOfJobsGivesTheOutputOfOne)
{
    std::vector<std::string> files = MixedFiles();
    const std::vector<std::string> outputs[] = {{}, {"--json"}, {"--csv"}};
    for (const std::vector<std::string> &output : outputs) {
        std::string name = output.empty() ? "report" : output[0];
        std::vector<std::string> one = output;
        one.push_back("-j1");
        one.insert(one.end(), files.begin(), files.end());
        CliRun reference = RunCli(one);
        EXPECT_EQ(reference.status, 1) << name;
        // Without messages in the reference, comparing standard error below would say nothing
        // about their order.
        ASSERT_NE(reference.err, "") << name;
        // The last entry gives no option at all, so the default number of jobs is held to the same
        // output.
        const std::vector<std::string> jobs[] = {{"-j", "2"}, {"-j", "7"}, {"--jobs=64"}, {}};
        for (const std::vector<std::string> &job : jobs) {
            std::vector<std::string> arguments = output;
            arguments.insert(arguments.end(), job.begin(), job.end());
            arguments.insert(arguments.end(), files.begin(), files.end());
            std::string label = name + (job.empty() ? " default" : " " + job.back());
            CliRun run = RunCli(arguments);
            EXPECT_EQ(run.status, reference.status) << label;
            EXPECT_EQ(run.out, reference.out) << label;
            EXPECT_EQ(run.err, reference.err) << label;
        }
    }
}

TEST(CliOutput, AFailedWriteIsNamedAndAClosedPipeEndsQuietly)
{
    std::string path = WriteTempFile("write-failure.sav", SeededSav(3));
    const char *const outputs[] = {"", "--json", "--csv"};
    for (const char *output : outputs) {
        // On Linux a write to /dev/full fails with ENOSPC, as on a full disk. The empty output
        // option is left unquoted by the script, so it vanishes instead of becoming an empty
        // argument.
        CliRun full = RunShell(std::string("exec \"$0\" ") + output + " \"$1\" > /dev/full", {path});
        EXPECT_EQ(full.status, 2) << output;
        EXPECT_EQ(WithoutDataWarnings(full.err), "morvanik-cli: could not write to standard output: No space left on device\n")
            << output;
    }
    /* Far more than a pipe holds, so that writes meet the closed pipe. */
    std::vector<std::string> many(2000, path);
    for (const char *output : outputs) {
        // head leaves after 10 bytes and its output is thrown away, so "done" from the shell is
        // all that standard output can hold. There is no exec here, because the shell has to go on
        // to echo.
        CliRun closed = RunShell(std::string("\"$0\" ") + output + " \"$@\" | head -c 10 > /dev/null; echo done",
                                 many);
        EXPECT_EQ(closed.out, "done\n") << output;
        EXPECT_EQ(WithoutDataWarnings(closed.err), "") << output;
    }
}

}  // namespace
