// --compare DIR_A DIR_B: a line per path, the summary, the exit status as for two files,
// and the same as CSV and JSON. The matching by relative path: tests/many_files.
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "folder_compare.h"
#include "commands/folder_compare_command.h"
#include "run_cli.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

namespace {

// Tests the comparison of two folders at two levels: FolderCompareStatus gets rows made by Row,
// and the command line tool is run on real folders a and b. For the second, MakeDeliveredFiles
// derives variants of one survey, MakeDeliveryFolders makes the folder tree, and MakeDeliveries
// and MakeYearOfDeliveries write the variants into it. The tool then runs with the new root as its
// working directory, once for each job count in kJobs, and must give the same text, CSV or JSON
// each time.
FolderCompareRow Row(PairStatus status, int header, int dictionary, int data, int content)
{
    FolderCompareRow row;
    row.relative = "x.sav";
    row.status = status;
    row.header = header;
    row.dictionary = dictionary;
    row.data = data;
    row.content = content;
    return row;
}

/* The exit status as for two files: the header doesn't count, a file in one folder only does. */
TEST(FolderCompare, ExitStatusAsForTwoFiles)
{
    // Each Row below lists its marks in the order header, dictionary, data, content. Without the
    // content flag the dictionary and the data decide. With it the content mark decides: N, N, N,
    // Y gives 0, while U gives 2, because a comparison that was asked for couldn't be made.
    const int Y = SAME_YES, N = SAME_NO, U = SAME_UNKNOWN;
    struct StatusRow {
        const char *name;
        std::vector<FolderCompareRow> rows;
        bool content;
        int status;
    } rows[] = {
        {"no files at all: nothing compared", {}, false, 1},
        {"no files at all, by content", {}, true, 1},
        {"all equal", {Row(PAIR_EQUAL, Y, Y, Y, U)}, false, 0},
        {"only the header differs", {Row(PAIR_DIFFERENT, N, Y, Y, U)}, false, 0},
        {"data differs", {Row(PAIR_EQUAL, Y, Y, Y, U), Row(PAIR_DIFFERENT, Y, Y, N, U)}, false, 1},
        {"only in B", {Row(PAIR_ONLY_IN_B, U, U, U, U)}, false, 1},
        {"a failure outweighs a difference", {Row(PAIR_DIFFERENT, Y, N, Y, U), Row(PAIR_FAILED, U, U, U, U)}, false, 2},
        {"content equal though the bytes differ", {Row(PAIR_DIFFERENT, N, N, N, Y)}, true, 0},
        {"content differs", {Row(PAIR_DIFFERENT, Y, N, Y, N)}, true, 1},
        {"content unreadable", {Row(PAIR_DIFFERENT, Y, N, Y, U)}, true, 2},
    };
    for (const StatusRow &row : rows)
        EXPECT_EQ(FolderCompareStatus(row.rows, row.content), row.status) << row.name;
}

/* The survey as delivered, and as it may come again: saved once more (only the creation
   time differs), one value edited, or damaged past reading. */
struct DeliveredFiles {
    // One member for each kind of delivery, all in memory; nothing is on disk until a caller
    // passes them through BuildSav and WriteFileAt.
    SavFixture base, resaved, edited, broken;
};

// Each variant starts as a copy of base and gets one change, so a reported difference can come
// from that change only.
DeliveredFiles MakeDeliveredFiles()
{
    DeliveredFiles files;
    files.base = Survey();
    files.resaved = files.base;
    files.resaved.creation_time = "08:00:00";
    files.edited = files.base;
    // Flipping a bit changes the byte whatever its value was, which storing a fixed value wouldn't
    // guarantee. The survey must have at least three data bytes.
    files.edited.data[2] ^= 0x10;
    files.broken = files.base;
    // The file keeps its full size and is wrong only in its first bytes, which the tool reports as
    // ERROR 4.
    files.broken.magic = "$FL9";
    return files;
}

/* A temporary folder with the two deliveries' folders a and b in it, each with sub. */
std::string MakeDeliveryFolders(const char *name)
{
    std::string root = MakeTempDirectory(name);
    // mkdir makes one level at a time, so a and b must come before their subfolders.
    for (const char *folder : {"/a", "/b", "/a/sub", "/b/sub"})
        mkdir((root + folder).c_str(), 0755);
    return root;
}

/* Last month's delivery against this month's. */
std::string MakeDeliveries()
{
    // Four files go into each folder under five different paths: three paths in both, gone.sav
    // only in a and new.sav only in b.
    std::string root = MakeDeliveryFolders("deliveries");
    DeliveredFiles delivered = MakeDeliveredFiles();
    const SavFixture &base = delivered.base, &resaved = delivered.resaved, &edited = delivered.edited;
    WriteFileAt(root + "/a/same.sav", BuildSav(base));
    WriteFileAt(root + "/b/same.sav", BuildSav(base));
    WriteFileAt(root + "/a/resaved.sav", BuildSav(base));
    WriteFileAt(root + "/b/resaved.sav", BuildSav(resaved));
    // The edited file lies in sub, so its line shows whether the subfolders were searched.
    WriteFileAt(root + "/a/sub/edited.sav", BuildSav(base));
    WriteFileAt(root + "/b/sub/edited.sav", BuildSav(edited));
    WriteFileAt(root + "/a/gone.sav", BuildSav(base));
    WriteFileAt(root + "/b/new.sav", BuildSav(base));
    return root;
}

/* The pairs are compared side by side; what the tool writes is the same for any number of jobs. */
const char *const kJobs[] = {"1", "2", "4", "16"};

// The list is taken by value, so the insertion leaves the caller's arguments as they were and a
// table row can be used again for the next job count.
std::vector<std::string> WithJobs(const char *jobs, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"-j", jobs});
    return arguments;
}

TEST(CliFolderCompare, OneLinePerFileThenTheSummary)
{
    for (const char *jobs : kJobs) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        // Written anew in each round, because the end of the round replaces b/same.sav with a
        // broken file. Made once before the loop, the second round would find ERROR 4 where
        // "equal" is expected.
        std::string root = MakeDeliveries();
        CliRun run = RunCli(WithJobs(jobs, {"-r", "--compare", "a", "b"}), root);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, "");
        // Lines are in order of relative path, whichever folder has the file. The summary counts
        // paths, not files on disk: 1 equal + 2 differ + 1 + 1 = 5, though the folders hold eight
        // files.
        EXPECT_EQ(run.out, "A  " + root + "/a\n"
                           "B  " + root + "/b\n"
                           "gone.sav: only in A\n"
                           "new.sav: only in B\n"
                           "resaved.sav: differs: header (only the creation date and time)\n"
                           "same.sav: equal\n"
                           "sub/edited.sav: differs: data\n"
                           "5 files: 1 equal, 2 differ, 1 only in A, 1 only in B, 0 failed\n");

        // The status stays 1 although resaved.sav has equal content: the edited file differs in
        // content too, and two files have no partner.
        CliRun content = RunCli(WithJobs(jobs, {"-r", "--compare", "a", "b", "--content"}), root);
        EXPECT_EQ(content.status, 1) << content.err;
        EXPECT_NE(content.out.find("resaved.sav: differs: header (only the creation date and time); content equal\n"),
                  std::string::npos) << content.out;
        EXPECT_NE(content.out.find("sub/edited.sav: differs: data; content differs\n"), std::string::npos)
            << content.out;
        // The line end right after "equal" shows that a file equal in every byte gets no remark
        // about its content.
        EXPECT_NE(content.out.find("same.sav: equal\n"), std::string::npos) << content.out;

        /* Without -r the subfolders are left out, as for a folder of files to report. */
        CliRun top = RunCli(WithJobs(jobs, {"--compare", "a", "b"}), root);
        EXPECT_EQ(top.out.find("sub/edited.sav"), std::string::npos) << top.out;

        // From here on the folder no longer holds what MakeDeliveries wrote, so runs that need the
        // intact files belong above.
        SavFixture broken = Survey();
        broken.magic = "$FL9";
        WriteFileAt(root + "/b/same.sav", BuildSav(broken));
        CliRun failed = RunCli(WithJobs(jobs, {"--compare", "a", "b"}), root);
        // gone.sav and new.sav alone would give 1; the file that can't be read raises it to 2.
        EXPECT_EQ(failed.status, 2);
        // The letter in brackets names the folder whose file failed.
        EXPECT_NE(failed.out.find("same.sav: ERROR 4  Seems not to be a SPSS file (B)\n"), std::string::npos)
            << failed.out;
    }
}

TEST(CliFolderCompare, TheSameAsCsvAndJson)
{
    // Once is enough here, since the runs only read the folders.
    std::string root = MakeDeliveries();
    for (const char *jobs : kJobs) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        CliRun csv = RunCli(WithJobs(jobs, {"-r", "--csv", "--compare", "a", "b"}), root);
        EXPECT_EQ(csv.status, 1);
        // A file without a partner has nothing compared, so its cells after the status are empty,
        // not "no" or "differs". The content column is empty in every row because --content isn't
        // given, and path_hex because these names are plain ASCII.
        EXPECT_EQ(csv.out,
                  "\xEF\xBB\xBF"
                  "path,path_hex,status,header,only_creation_differs,dictionary,data,content,message_a,message_b\n"
                  "gone.sav,,only in A,,,,,,,\n"
                  "new.sav,,only in B,,,,,,,\n"
                  "resaved.sav,,differs,differs,yes,equal,equal,,,\n"
                  "same.sav,,equal,equal,no,equal,equal,,,\n"
                  "sub/edited.sav,,differs,equal,no,equal,differs,,,\n");

        CliRun json = RunCli(WithJobs(jobs, {"-r", "--json", "--compare", "a", "b"}), root);
        EXPECT_EQ(json.status, 1);
        nlohmann::json document = nlohmann::json::parse(json.out);
        // The argument was just "a"; the document gives the full path.
        EXPECT_EQ(document["a"], root + "/a");
        ASSERT_EQ(document["files"].size(), 5u);
        // Index 2 follows from the order by path: gone.sav and new.sav come first.
        EXPECT_EQ(document["files"][2]["path"], "resaved.sav");
        EXPECT_EQ(document["files"][2]["status"], "differs");
        EXPECT_EQ(document["files"][2]["header_equal"], false);
        EXPECT_EQ(document["files"][2]["only_creation_differs"], true);
        EXPECT_EQ(document["files"][2]["data_equal"], true);
        // gone.sav is only in A, so the answer is null: false would claim that the data were
        // compared and found different.
        EXPECT_TRUE(document["files"][0]["data_equal"].is_null());
        EXPECT_EQ(document["summary"]["differ"], 2);
        EXPECT_EQ(document["summary"]["only_in_b"], 1);
    }
}

/* A year's delivery against the next: two or three files of each kind, their names in an
   order that mixes the kinds, so that a line in the wrong place shows. */
std::string MakeYearOfDeliveries()
{
    std::string root = MakeDeliveryFolders("year");
    DeliveredFiles delivered = MakeDeliveredFiles();
    const SavFixture &base = delivered.base, &resaved = delivered.resaved, &edited = delivered.edited,
                     &broken = delivered.broken;
    // Only a label changes and the data stay the same, so nov.sav has to differ in the dictionary
    // alone.
    SavFixture relabelled = base;
    relabelled.records[1].label = "income (net)";
    Bytes cut = BuildSav(base);
    // Half a header is too short to be read as one and gives ERROR 2, unlike the broken file,
    // which is long enough but begins wrongly and gives ERROR 4.
    cut.resize(SAV_HEADER_SIZE / 2);
    // An empty Bytes means that no file is written, so this table can't describe a file of zero
    // length.
    const struct {
        const char *relative;
        Bytes a, b;   /* empty: not in that folder */
    } files[] = {
        {"apr.sav", BuildSav(base), BuildSav(base)},         {"aug.sav", BuildSav(base), {}},
        {"dec.sav", BuildSav(base), BuildSav(edited)},       {"feb.sav", BuildSav(base), BuildSav(broken)},
        {"jan.sav", BuildSav(base), BuildSav(base)},         {"jul.sav", {}, BuildSav(base)},
        {"jun.sav", BuildSav(base), BuildSav(resaved)},      {"mar.sav", BuildSav(base), {}},
        {"may.sav", cut, BuildSav(base)},                    {"nov.sav", BuildSav(base), BuildSav(relabelled)},
        {"oct.sav", {}, BuildSav(base)},                     {"sub/sep.sav", BuildSav(base), BuildSav(base)},
    };
    for (const auto &file : files) {
        if (!file.a.empty())
            WriteFileAt(root + "/a/" + file.relative, file.a);
        if (!file.b.empty())
            WriteFileAt(root + "/b/" + file.relative, file.b);
    }
    return root;
}

TEST(CliFolderCompare, EveryKindInItsPlaceAtAnyJobs)
{
    std::string root = MakeYearOfDeliveries();
    // These two lines open the text output only; the CSV row below is expected without them.
    std::string folders = "A  " + root + "/a\n" + "B  " + root + "/b\n";
    // Every run ends with 2 because feb.sav and may.sav fail, one on each side, whatever the other
    // files give. The counts cover all paths: 3 equal + 3 differ + 2 only in A + 2 only in B + 2
    // failed = 12.
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        int status;
        std::string out;
    } rows[] = {
        {"regions", {"-r", "--compare", "a", "b"}, 2, folders +
            "apr.sav: equal\n"
            "aug.sav: only in A\n"
            "dec.sav: differs: data\n"
            "feb.sav: ERROR 4  Seems not to be a SPSS file (B)\n"
            "jan.sav: equal\n"
            "jul.sav: only in B\n"
            "jun.sav: differs: header (only the creation date and time)\n"
            "mar.sav: only in A\n"
            "may.sav: ERROR 2  Not a SPSS file (A)\n"
            "nov.sav: differs: dictionary\n"
            "oct.sav: only in B\n"
            "sub/sep.sav: equal\n"
            "12 files: 3 equal, 3 differ, 2 only in A, 2 only in B, 2 failed\n"},
        {"content", {"-r", "--content", "--compare", "a", "b"}, 2, folders +
            "apr.sav: equal\n"
            "aug.sav: only in A\n"
            "dec.sav: differs: data; content differs\n"
            "feb.sav: ERROR 4  Seems not to be a SPSS file (B)\n"
            "jan.sav: equal\n"
            "jul.sav: only in B\n"
            "jun.sav: differs: header (only the creation date and time); content equal\n"
            "mar.sav: only in A\n"
            "may.sav: ERROR 2  Not a SPSS file (A)\n"
            "nov.sav: differs: dictionary; content differs\n"
            "oct.sav: only in B\n"
            "sub/sep.sav: equal\n"
            "12 files: 3 equal, 3 differ, 2 only in A, 2 only in B, 2 failed\n"},
        {"csv", {"-r", "--csv", "--content", "--compare", "a", "b"}, 2,
            "\xEF\xBB\xBF"
            "path,path_hex,status,header,only_creation_differs,dictionary,data,content,message_a,message_b\n"
            "apr.sav,,equal,equal,no,equal,equal,equal,,\n"
            "aug.sav,,only in A,,,,,,,\n"
            "dec.sav,,differs,equal,no,equal,differs,differs,,\n"
            "feb.sav,,failed,,,,,,,ERROR 4  Seems not to be a SPSS file\n"
            "jan.sav,,equal,equal,no,equal,equal,equal,,\n"
            "jul.sav,,only in B,,,,,,,\n"
            "jun.sav,,differs,differs,yes,equal,equal,equal,,\n"
            "mar.sav,,only in A,,,,,,,\n"
            "may.sav,,failed,,,,,,ERROR 2  Not a SPSS file,\n"
            "nov.sav,,differs,equal,no,differs,equal,differs,,\n"
            "oct.sav,,only in B,,,,,,,\n"
            "sub/sep.sav,,equal,equal,no,equal,equal,equal,,\n"},
    };
    // Three kinds of output at four job counts make twelve runs on the same folders, each held to
    // the full expected text, so a line that is lost, doubled or out of order fails.
    for (const auto &row : rows) {
        for (const char *jobs : kJobs) {
            CliRun run = RunCli(WithJobs(jobs, row.arguments), root);
            EXPECT_EQ(run.status, row.status) << row.name << " -j " << jobs;
            EXPECT_EQ(run.err, "") << row.name << " -j " << jobs;
            EXPECT_EQ(run.out, row.out) << row.name << " -j " << jobs;
        }
    }
}

}  // namespace
