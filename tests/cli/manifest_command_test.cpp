// --manifest, --check and --merge run as a user runs them: on files in folders that move,
// change, go missing, and on manifests that lie.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "run_cli.h"
#include "sav_fixture.h"

namespace {

std::string ReadAll(const std::string &path)
{
    std::string text;
    FILE *file = fopen(path.c_str(), "rb");
    if (file == NULL)
        return "(none)";
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    fclose(file);
    return text;
}

/* A delivery: files in the folder and in a subfolder, and the relative paths to list. */
std::vector<std::string> MakeDelivery(const std::string &root)
{
    const std::vector<std::string> names = {"a.sav", "sub/b.sav", "sub/c.sav", "d.sav", "e.sav", "f.sav", "g.sav"};
    mkdir((root + "/sub").c_str(), 0755);
    for (size_t i = 0; i < names.size(); i++) {
        SavFixture fixture = Survey();
        fixture.data[0] = (unsigned char)(20 + i);   /* a command of its own: 0 would be padding */
        WriteFileAt(root + "/" + names[i], BuildSav(fixture));
    }
    return names;
}

struct FileChange {
    const char *path;
    void (*change)(SavFixture *fixture);
    const char *line;
};

void NewCreationTime(SavFixture *f) { f->creation_time = "23:00:00"; }
void NewProduct(SavFixture *f) { f->product = "@(#) SPSS DATA FILE another writer"; }
void NewLabel(SavFixture *f) { f->records[1].label = "salary"; }
void NewDataByte(SavFixture *f) { f->data[5] ^= 1; }
void NotSpss(SavFixture *f) { f->magic = "$FL9"; }

TEST(CliManifest, CheckNamesWhatChangedInEachFile)
{
    std::string root = MakeTempDirectory("check-delivery");
    std::vector<std::string> names = MakeDelivery(root);
    CliRun made = RunCli([&] {
        std::vector<std::string> arguments = {"--manifest", "manifest.csv"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        return arguments;
    }(), root);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "manifest.csv: 7 files recorded, 0 of them failed\n");

    /* The archive moves; its manifest goes with it and is checked from elsewhere. */
    std::string moved = root + "-moved";
    ASSERT_EQ(rename(root.c_str(), moved.c_str()), 0);
    CliRun unchanged = RunCli({"--check", moved + "/manifest.csv"});
    EXPECT_EQ(unchanged.status, 0) << unchanged.err;
    EXPECT_EQ(unchanged.out, "a.sav: OK\nd.sav: OK\ne.sav: OK\nf.sav: OK\ng.sav: OK\nsub/b.sav: OK\n"
                             "sub/c.sav: OK\n7 files: 7 OK, 0 changed, 0 missing, 0 failed\n");

    const FileChange changes[] = {
        {"a.sav", NewCreationTime, "a.sav: changed: header (only the creation date and time)"},
        {"sub/b.sav", NewProduct, "sub/b.sav: changed: header"},
        {"sub/c.sav", NewLabel, "sub/c.sav: changed: dictionary"},
        {"d.sav", NewDataByte, "d.sav: changed: data"},
        {"f.sav", NotSpss, "f.sav: ERROR 4  Seems not to be a SPSS file"},
    };
    for (const FileChange &change : changes) {
        SavFixture fixture = Survey();
        fixture.data[0] = (unsigned char)(20 + (std::find(names.begin(), names.end(), change.path) - names.begin()));
        change.change(&fixture);
        WriteFileAt(moved + "/" + change.path, BuildSav(fixture));
    }
    unlink((moved + "/e.sav").c_str());
    CliRun changed = RunCli({"--check", "manifest.csv"}, moved);
    EXPECT_EQ(changed.status, 1) << changed.err;
    EXPECT_EQ(changed.out, "a.sav: changed: header (only the creation date and time)\n"
                           "d.sav: changed: data\n"
                           "e.sav: missing\n"
                           "f.sav: ERROR 4  Seems not to be a SPSS file\n"
                           "g.sav: OK\n"
                           "sub/b.sav: changed: header\n"
                           "sub/c.sav: changed: dictionary\n"
                           "7 files: 1 OK, 4 changed, 1 missing, 1 failed\n");
}

TEST(CliManifest, FilesOutsideTheManifestsFolderAreRefused)
{
    std::string root = MakeTempDirectory("outside");
    mkdir((root + "/archive").c_str(), 0755);
    WriteFileAt(root + "/archive/in.sav", BuildSav(Survey()));
    WriteFileAt(root + "/out.sav", BuildSav(Survey()));
    CliRun run = RunCli({"--manifest", "archive/m.csv", "archive/in.sav", "out.sav"}, root);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "out.sav: the file lies outside the manifest's folder (" + root + "/archive/)\n");
    EXPECT_EQ(run.out, "archive/m.csv: 1 file recorded, 0 of them failed, 1 refused\n");
    std::string manifest = ReadAll(root + "/archive/m.csv");
    EXPECT_NE(manifest.find("\r\n2,in.sav,"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("out.sav"), std::string::npos) << manifest;

    CliRun piped = RunCli({"--force", "--manifest", "archive/m.csv", "archive/in.sav", "-"}, root);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "-: standard input has no path in the manifest's folder (" + root + "/archive/)\n");

    /* Every file refused: a manifest of nothing would pass every check, so none is written. */
    CliRun none = RunCli({"--manifest", "archive/none.csv", "out.sav"}, root);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "out.sav: the file lies outside the manifest's folder (" + root +
                            "/archive/)\nno file recorded: the manifest archive/none.csv is not written\n");
    EXPECT_EQ(ReadAll(root + "/archive/none.csv"), "(none)");
}

/* Each row's path and its root cells, "path root,recursive" a line. */
std::string PathsAndRoots(const std::string &manifest)
{
    std::string listed;
    for (size_t start = manifest.find("\r\n") + 2, end; (end = manifest.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        std::string row = manifest.substr(start, end - start);
        size_t path = row.find(',') + 1, root = row.rfind(',', row.rfind(',') - 1) + 1;
        listed += row.substr(path, row.find(',', path) - path) + " " + row.substr(root) + "\n";
    }
    return listed;
}

/* A recording of one file given by several paths, and what its check then sees. */
struct RepeatRow {
    const char *name;
    std::vector<std::string> arguments;
    std::string listed;       /* PathsAndRoots of the manifest */
    const char *new_file;     /* written after the recording */
    bool new_file_seen;       /* by the check, as not in the manifest */
};

/* The manifest lists each file once and passes its own check; a file written afterwards is
   then seen as new exactly where a root of the manifest still covers it. */
void ExpectRecordedOnce(const std::string &root, const RepeatRow &row)
{
    std::vector<std::string> arguments = {"--force", "--manifest", "m.csv"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    CliRun made = RunCli(arguments, root);
    EXPECT_EQ(made.status, 0) << row.name << ": " << made.err;
    EXPECT_EQ(made.err, "") << row.name;
    size_t listed = (size_t)std::count(row.listed.begin(), row.listed.end(), '\n');
    EXPECT_EQ(made.out, "m.csv: " + std::to_string(listed) + (listed == 1 ? " file" : " files") +
                            " recorded, 0 of them failed\n")
        << row.name;
    EXPECT_EQ(PathsAndRoots(ReadAll(root + "/m.csv")), row.listed) << row.name;
    CliRun check = RunCli({"--check", "m.csv"}, root);
    EXPECT_EQ(check.status, 0) << row.name << ": " << check.err << check.out;

    WriteFileAt(root + "/" + row.new_file, BuildSav(Survey()));
    CliRun added = RunCli({"--check", "m.csv"}, root);
    EXPECT_EQ(added.status, row.new_file_seen ? 1 : 0) << row.name << "\n" << added.out;
    EXPECT_EQ(added.out.find(std::string(row.new_file) + ": not in the manifest\n") != std::string::npos,
              row.new_file_seen)
        << row.name << "\n" << added.out;
    unlink((root + "/" + row.new_file).c_str());
}

/* One file named twice is one file: a second row of its path would make every later
   check refuse the manifest. Its row keeps the outer root, so that the check still sees
   a file that is new there. */
TEST(CliManifest, AFileGivenTwiceIsRecordedOnce)
{
    std::string root = MakeTempDirectory("given-twice");
    for (const char *folder : {"/d", "/d/sub", "/e", "/e/sub", "/x"})
        mkdir((root + folder).c_str(), 0755);
    const char *const names[] = {"d/a.sav", "d/sub/b.sav", "e/sub/c.sav"};
    for (size_t i = 0; i < 3; i++) {
        SavFixture fixture = Survey();
        fixture.data[0] = (unsigned char)(20 + i);
        WriteFileAt(root + "/" + names[i], BuildSav(fixture));
    }
    const RepeatRow rows[] = {
        {"one spelling twice", {"d/a.sav", "d/a.sav"}, "d/a.sav d/a.sav,0\n", "d/new.sav", false},
        {"two spellings", {"d/a.sav", root + "/x/../d/a.sav"}, "d/a.sav d/a.sav,0\n", "d/new.sav", false},
        {"a file, then its folder", {"d/a.sav", "d"}, "d/a.sav d,0\n", "d/new.sav", true},
        {"a folder, then a file in it", {"d", "./d/a.sav"}, "d/a.sav d,0\n", "d/new.sav", true},
        {"-r: a folder inside another, then that one", {"-r", "e/sub", "e"}, "e/sub/c.sav e,1\n", "e/new.sav", true},
        {"-r: the manifest's folder and one in it", {"-r", "e", "."},
         "d/a.sav .,1\nd/sub/b.sav .,1\ne/sub/c.sav .,1\n", "d/new.sav", true},
    };
    for (const RepeatRow &row : rows)
        ExpectRecordedOnce(root, row);
}

/* A tree where one file has several paths: a link or a hard link beside it, a link in a
   subfolder, and links from folders apart, one of them holding nothing else. */
void MakeLinkedTree(const std::string &root)
{
    for (const char *folder : {"/s", "/h", "/t", "/n", "/n/sub", "/p", "/q", "/r"})
        mkdir((root + folder).c_str(), 0755);
    const char *const names[] = {"s/a.sav", "h/a.sav", "t/a.sav", "n/a.sav", "p/a.sav", "q/b.sav"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; i++) {
        SavFixture fixture = Survey();
        fixture.data[0] = (unsigned char)(20 + i);
        WriteFileAt(root + "/" + names[i], BuildSav(fixture));
    }
    const char *const symbolic[][2] = {{"a.sav", "s/link.sav"},
                                       {"t/a.sav", "t_link.sav"},
                                       {"../a.sav", "n/sub/link.sav"},
                                       {"../p/a.sav", "q/p_link.sav"},
                                       {"../p/a.sav", "r/only_link.sav"}};
    for (const auto &link : symbolic)
        ASSERT_EQ(symlink(link[0], (root + "/" + link[1]).c_str()), 0) << link[1];
    ASSERT_EQ(link((root + "/h/a.sav").c_str(), (root + "/h/hard.sav").c_str()), 0);
}

/* One file by two paths is one file too, found by what the system knows it as, not by its
   path's bytes: its row is the one of its outer root, and a check of the manifest then
   takes the other paths under its roots for that file, not for new ones. A root that only
   such a path came from keeps a row of its own, so the check still looks under it. */
TEST(CliManifest, OneFileByTwoPathsIsRecordedOnce)
{
    std::string root = MakeTempDirectory("linked");
    MakeLinkedTree(root);
    const RepeatRow rows[] = {
        {"a symbolic link beside its target", {"s"}, "s/a.sav s,0\n", "s/new.sav", true},
        {"a hard link beside its target", {"h"}, "h/a.sav h,0\n", "h/new.sav", true},
        {"a link given, then its target's folder", {"t_link.sav", "t"}, "t/a.sav t,0\n", "t/new.sav", true},
        {"the target's folder, then a link given", {"t", "t_link.sav"}, "t/a.sav t,0\n", "t/new.sav", true},
        {"-r: a link in a subfolder", {"-r", "n"}, "n/a.sav n,1\n", "n/sub/new.sav", true},
        {"-r: the subfolder with the link, then the target's folder", {"-r", "n/sub", "n"},
         "n/sub/link.sav n,1\n", "n/new.sav", true},
        {"folders apart, the link's with a file of its own", {"p", "q"}, "p/a.sav p,0\nq/b.sav q,0\n", "q/new.sav", true},
        {"folders apart, the link's with nothing else", {"p", "r"}, "p/a.sav p,0\nr/only_link.sav r,0\n",
         "r/new.sav", true},
    };
    for (const RepeatRow &row : rows)
        ExpectRecordedOnce(root, row);
}

/* A file that fails, or whose data are cut short, by two paths: once it is one row, its
   note is told once too, by the path of the row kept, and it counts once; where a later
   path's row takes its place, that path's. The notes keep the rows' order. */
TEST(CliManifest, OneFileByTwoPathsFailsOnce)
{
    std::string root = MakeTempDirectory("linked-failing");
    for (const char *folder : {"/f", "/g"})
        mkdir((root + folder).c_str(), 0755);
    SavFixture damaged = Survey();
    damaged.magic = "$FL9";
    WriteFileAt(root + "/f/bad.sav", BuildSav(damaged));
    ASSERT_EQ(symlink("bad.sav", (root + "/f/bad_link.sav").c_str()), 0);
    ASSERT_EQ(link((root + "/f/bad.sav").c_str(), (root + "/f/hard.sav").c_str()), 0);
    Bytes cut = BuildSav(Survey());
    cut.resize(cut.size() - 4);
    WriteFileAt(root + "/g/cut.sav", cut);
    WriteFileAt(root + "/g/late.sav", cut);
    ASSERT_EQ(symlink("g/cut.sav", (root + "/cut_link.sav").c_str()), 0);
    const std::string bad = "ERROR 4  Seems not to be a SPSS file: f/bad.sav\n";
    const std::string cuts = "warning: g/cut.sav: cut short: the data end inside case 4, after 3 whole cases\n"
                             "warning: g/late.sav: cut short: the data end inside case 4, after 3 whole cases\n";
    struct Row {
        const char *name;
        std::vector<std::string> arguments;
        std::string listed;   /* PathsAndRoots of the manifest */
        std::string out;
        std::string err;
    } rows[] = {
        {"a damaged file, its link and a hard link", {"f"}, "f/bad.sav f,\n",
         "m.csv: 1 file recorded, 1 of them failed\n", bad},
        {"a link to a file cut short, then its folder", {"cut_link.sav", "g"}, "g/cut.sav g,0\ng/late.sav g,0\n",
         "m.csv: 2 files recorded, 2 of them failed (2 cut short)\n", cuts},
        {"the folder, then the link", {"g", "cut_link.sav"}, "g/cut.sav g,0\ng/late.sav g,0\n",
         "m.csv: 2 files recorded, 2 of them failed (2 cut short)\n", cuts},
        {"the link, then the damaged file's folder, then the folder cut short", {"cut_link.sav", "f", "g"},
         "f/bad.sav f,\ng/cut.sav g,0\ng/late.sav g,0\n",
         "m.csv: 3 files recorded, 3 of them failed (2 cut short)\n", bad + cuts},
    };
    for (const char *jobs : {"1", "3"}) {
        for (const Row &row : rows) {
            std::vector<std::string> arguments = {"--force", "-j", jobs, "--manifest", "m.csv"};
            arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
            CliRun made = RunCli(arguments, root);
            EXPECT_EQ(made.status, 1) << row.name << ", -j " << jobs;
            EXPECT_EQ(made.out, row.out) << row.name << ", -j " << jobs;
            EXPECT_EQ(made.err, row.err) << row.name << ", -j " << jobs;
            EXPECT_EQ(PathsAndRoots(ReadAll(root + "/m.csv")), row.listed) << row.name << ", -j " << jobs;
        }
    }
}

/* The row of m.csv for path, with its path cell (and the root cell of a file given) set to
   another path. */
std::string RowAs(const std::string &manifest, const std::string &path, const std::string &other)
{
    size_t start = manifest.find("\r\n2," + path + ",") + 2;
    std::string row = manifest.substr(start, manifest.find("\r\n", start) + 2 - start);
    for (size_t at = 0; (at = row.find("," + path + ",", at)) != std::string::npos; at += other.size() + 1)
        row.replace(at + 1, path.size(), other);
    return row;
}

/* The check of manifests where one file has two paths: those that list both (as earlier
   builds recorded them) still pass; a path that is another of a file listed is no new
   file, but once the listed path is gone, what is left is a file of its own. */
TEST(CliManifest, CheckOfOneFileByTwoPaths)
{
    std::string root = MakeTempDirectory("linked-check");
    MakeLinkedTree(root);
    ASSERT_EQ(RunCli({"--manifest", "h.csv", "h"}, root).status, 0);
    ASSERT_EQ(RunCli({"--manifest", "s.csv", "s"}, root).status, 0);
    const std::string h = ReadAll(root + "/h.csv"), s = ReadAll(root + "/s.csv");
    const std::string header = h.substr(0, h.find("\r\n") + 2);
    struct Row {
        const char *name;
        std::string manifest;
        const char *removed;    /* before the check */
        int status;
        std::string out;
    } rows[] = {
        {"the target and its link, both listed", header + RowAs(s, "s/a.sav", "s/a.sav") +
                                                     RowAs(s, "s/a.sav", "s/link.sav"),
         NULL, 0, "s/a.sav: OK\ns/link.sav: OK\n2 files: 2 OK, 0 changed, 0 missing, 0 failed\n"},
        {"both hard links, both listed", header + RowAs(h, "h/a.sav", "h/a.sav") + RowAs(h, "h/a.sav", "h/hard.sav"),
         NULL, 0, "h/a.sav: OK\nh/hard.sav: OK\n2 files: 2 OK, 0 changed, 0 missing, 0 failed\n"},
        {"the link listed, not its target", header + RowAs(s, "s/a.sav", "s/link.sav"), NULL, 0,
         "s/link.sav: OK\n1 file: 1 OK, 0 changed, 0 missing, 0 failed\n"},
        {"a hard link listed, the other one gone", header + RowAs(h, "h/a.sav", "h/a.sav"), "h/a.sav", 1,
         "h/a.sav: missing\nh/hard.sav: not in the manifest\n"
         "1 file: 0 OK, 0 changed, 1 missing, 0 failed, 1 not in the manifest\n"},
    };
    for (const Row &row : rows) {
        WriteFileAt(root + "/m.csv", Bytes(row.manifest.begin(), row.manifest.end()));
        if (row.removed != NULL) {
            ASSERT_EQ(rename((root + "/" + row.removed).c_str(), (root + "/kept.bin").c_str()), 0) << row.name;
        }
        CliRun check = RunCli({"--check", "m.csv"}, root);
        EXPECT_EQ(check.status, row.status) << row.name << ": " << check.err;
        EXPECT_EQ(check.out, row.out) << row.name;
        if (row.removed != NULL)
            rename((root + "/kept.bin").c_str(), (root + "/" + row.removed).c_str());
    }
}

/* A manifest is the evidence of the checks against it: typing --manifest for --check, or
   merging again over the merged one, must not replace it unasked. */
TEST(CliManifest, AnExistingManifestIsReplacedOnlyWithForce)
{
    std::string root = MakeTempDirectory("never-lost");
    WriteFileAt(root + "/a.sav", BuildSav(Survey()));
    mkdir((root + "/empty").c_str(), 0755);
    ASSERT_EQ(RunCli({"--manifest", "m.csv", "a.sav"}, root).status, 0);
    ASSERT_EQ(RunCli({"--manifest", "shard.csv", "a.sav"}, root).status, 0);
    const std::string kept = "a record of checks\r\n";
    const std::string refusal = " exists already: give --force to replace it (--check checks the files against it).\n";
    struct Row {
        const char *name;
        std::vector<std::string> arguments;
        int status;
        std::string err;
        bool replaced;
    } rows[] = {
        {"--manifest over it", {"--manifest", "m.csv", "a.sav"}, 2, "morvanik-cli: the manifest m.csv" + refusal, false},
        {"--merge -o over it", {"--merge", "shard.csv", "-o", "m.csv"}, 2, "morvanik-cli: the manifest m.csv" + refusal,
         false},
        {"--manifest --force", {"--force", "--manifest", "m.csv", "a.sav"}, 0, "", true},
        {"--merge -o --force", {"--merge", "shard.csv", "-o", "m.csv", "--force"}, 0, "", true},
        {"--force, every file refused", {"--force", "--manifest", "m.csv", "-"}, 1,
         "-: standard input has no path in the manifest's folder (" + root +
             "/)\nno file recorded: the manifest m.csv is not replaced\n",
         false},
        {"--force, a folder of no file", {"--force", "--manifest", "m.csv", "empty"}, 1,
         "No .sav or .zsav file in the folder: empty\nno file recorded: the manifest m.csv is not replaced\n", false},
    };
    for (const Row &row : rows) {
        WriteFileAt(root + "/m.csv", Bytes(kept.begin(), kept.end()));
        CliRun run = RunCli(row.arguments, root);
        EXPECT_EQ(run.status, row.status) << row.name;
        EXPECT_EQ(run.err, row.err) << row.name;
        EXPECT_EQ(ReadAll(root + "/m.csv") != kept, row.replaced) << row.name;
    }
}

/* A manifest that can't be used whole is not used at all: nothing is opened, status 2.
   One that lists no file records no roots either, so it vouches for nothing: status 1. */
TEST(CliManifest, AnUnreadableManifestStopsTheCheckBeforeAnyFile)
{
    std::string root = MakeTempDirectory("hostile");
    mkdir((root + "/archive").c_str(), 0755);
    WriteFileAt(root + "/archive/in.sav", BuildSav(Survey()));
    WriteFileAt(root + "/secret.sav", BuildSav(Survey()));
    ASSERT_EQ(RunCli({"--manifest", "m.csv", "in.sav"}, root + "/archive").status, 0);
    std::string good = ReadAll(root + "/archive/m.csv");
    std::string good_row = good.substr(good.find("\r\n") + 2);
    std::string header = good.substr(0, good.find("\r\n") + 2);
    std::string up_row = good_row;
    up_row.replace(up_row.find("in.sav"), 6, "../secret.sav");
    const std::string nothing_checked = "0 files: 0 OK, 0 changed, 0 missing, 0 failed\n"
                                        "no file checked: the manifest lists no file\n";
    struct Row {
        const char *name;
        std::string text;
        int status;
        std::string out;
        std::string err;
    } rows[] = {
        {"a path out of the folder", header + good_row + up_row, 2, "",
         "m.csv: line 3: the path goes up with .. (out of the manifest's folder)\n"},
        {"bad quoting", header + "1,\"in.sav\r\n", 2, "", "m.csv: line 2: a quoted cell is not closed\n"},
        {"not a manifest", "hello\r\n", 2, "",
         "m.csv: line 1: not a MORVANIK manifest: its first line is not the header row\n"},
        {"a .sav given for one", "$FL2@(#) SPSS \"DATA\" FILE\r\n", 2, "",
         "m.csv: line 1: not a MORVANIK manifest: its first line is not the header row\n"},
        {"the header row alone", header, 1, nothing_checked, ""},
        {"the header row without its line end", header.substr(0, header.size() - 2), 1, nothing_checked, ""},
    };
    for (const Row &row : rows) {
        WriteFileAt(root + "/archive/m.csv", Bytes(row.text.begin(), row.text.end()));
        CliRun run = RunCli({"--check", "m.csv"}, root + "/archive");
        EXPECT_EQ(run.status, row.status) << row.name;
        EXPECT_EQ(run.out, row.out) << row.name;
        EXPECT_EQ(run.err, row.err) << row.name;
    }
    CliRun missing = RunCli({"--check", "none.csv"}, root);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "Can't open the manifest none.csv: no such file\n");
}

/* The unit of work of a large archive: one manifest per shard, merged, equals one
   manifest made over the whole tree, byte for byte. */
TEST(CliManifest, ShardsMergedGiveTheManifestOfTheWholeTree)
{
    std::string root = MakeTempDirectory("shards");
    const std::vector<std::string> names = {"2023/q4/x.sav", "2024/jan.sav", "2024/q1/a.sav", "2024/q1/b.sav",
                                            "top.sav"};
    for (const char *folder : {"/2023", "/2023/q4", "/2024", "/2024/q1"})
        mkdir((root + folder).c_str(), 0755);
    for (size_t i = 0; i < names.size(); i++) {
        SavFixture fixture = Survey();
        fixture.data[1] = (unsigned char)(20 + i * 3);   /* 0 would be padding, a case cut short */
        WriteFileAt(root + "/" + names[i], BuildSav(fixture));
    }
    ASSERT_EQ(RunCli({"--manifest", "whole.csv", "-r", "."}, root).status, 0);

    /* Shards of every kind: a manifest in its shard's folder, one deeper, one in the root;
       folders walked with -r, and files given one by one. */
    ASSERT_EQ(RunCli({"--manifest", "shard.csv", "x.sav"}, root + "/2023/q4").status, 0);
    ASSERT_EQ(RunCli({"--manifest", "2024/shard.csv", "-r", "2024"}, root).status, 0);
    ASSERT_EQ(RunCli({"--manifest", "q1.csv", "q1"}, root + "/2024").status, 0);
    ASSERT_EQ(RunCli({"--manifest", "jan.csv", "jan.sav"}, root + "/2024").status, 0);
    ASSERT_EQ(RunCli({"--manifest", "top-shard.csv", "top.sav"}, root).status, 0);
    CliRun merged = RunCli({"--merge", "2024/shard.csv", "2023/q4/shard.csv", "top-shard.csv", "-o", "merged.csv"},
                           root);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, "merged.csv: 5 files from 3 manifests\n");
    EXPECT_EQ(ShowLineEnds(ReadAll(root + "/merged.csv")), ShowLineEnds(ReadAll(root + "/whole.csv")));
    EXPECT_EQ(RunCli({"--check", "merged.csv"}, root).status, 0);

    /* The merge claims the nearest folder holding its inputs' roots, so that --check names
       a shard left out; a folder walked without -r claims no subfolders. */
    const struct {
        const char *name;
        std::vector<std::string> shards;
        const char *root_cells;   /* of every row: root,recursive */
        const char *not_listed;   /* --check's lines of files not in the manifest */
    } merges[] = {
        {"all shards", {"2024/shard.csv", "2023/q4/shard.csv", "top-shard.csv"}, ".,1", ""},
        {"top left out", {"2024/shard.csv", "2023/q4/shard.csv"}, ".,1", "top.sav: not in the manifest\n"},
        {"2023 left out", {"2024/shard.csv", "top-shard.csv"}, ".,1", "2023/q4/x.sav: not in the manifest\n"},
        {"one shard", {"2023/q4/shard.csv"}, "2023/q4,1", ""},
        {"a folder without -r", {"2024/q1.csv", "2024/jan.csv"}, "2024,0", ""},
        {"no subfolder claimed", {"2024/q1.csv", "2023/q4/shard.csv", "top-shard.csv"}, ".,0", ""},
    };
    for (const auto &row : merges) {
        std::vector<std::string> arguments = {"--force", "--merge"};
        arguments.insert(arguments.end(), row.shards.begin(), row.shards.end());
        arguments.insert(arguments.end(), {"-o", "part.csv"});
        ASSERT_EQ(RunCli(arguments, root).status, 0) << row.name;
        std::string text = ReadAll(root + "/part.csv"), cells = std::string(",") + row.root_cells;
        for (size_t start = text.find("\r\n") + 2, end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            EXPECT_EQ(text.compare(end - cells.size(), cells.size(), cells), 0)
                << row.name << ": " << text.substr(start, end - start);
        CliRun check = RunCli({"--check", "part.csv"}, root);
        EXPECT_EQ(check.status, *row.not_listed != 0 ? 1 : 0) << row.name << "\n" << check.out;
        std::string not_listed;
        for (size_t start = 0, end; (end = check.out.find('\n', start)) != std::string::npos; start = end + 1)
            if (end >= 21 && check.out.compare(end - 21, 21, ": not in the manifest") == 0)
                not_listed += check.out.substr(start, end + 1 - start);
        EXPECT_EQ(not_listed, row.not_listed) << row.name << "\n" << check.out;
    }

    CliRun overlap = RunCli({"--merge", "whole.csv", "top-shard.csv", "-o", "twice.csv"}, root);
    EXPECT_EQ(overlap.status, 2);
    EXPECT_EQ(overlap.err, "top.sav is listed in whole.csv and in top-shard.csv: the shards overlap\n");
    CliRun above = RunCli({"--merge", "../top-shard.csv", "-o", "inner.csv"}, root + "/2024");
    EXPECT_EQ(above.status, 2);
    EXPECT_EQ(above.err, "../top-shard.csv: its folder lies outside the folder of inner.csv (" + root + "/2024/)\n");
    EXPECT_EQ(ReadAll(root + "/2024/inner.csv"), "(none)");
}

}  // namespace

namespace {

/* Three cases of one number, stored as the given layout: raw doubles, or bytecode with a
   bias of 0 (the fixture's header holds zeros there). */
SavFixture ThreeNumbers(bool compressed, double last)
{
    SavFixture fixture;
    fixture.records = {SavVariableRecord()};
    fixture.case_count = 3;
    fixture.compression = compressed ? 1 : 0;
    if (compressed) {
        fixture.data = {1, 2, (unsigned char)last, 252, 0, 0, 0, 0};
        return fixture;
    }
    for (double value : {1.0, 2.0, last}) {
        unsigned char bytes[sizeof value];
        memcpy(bytes, &value, sizeof value);
        fixture.data.insert(fixture.data.end(), bytes, bytes + sizeof bytes);
    }
    return fixture;
}

TEST(CliManifest, ContentTellsTheSameValuesStoredDifferently)
{
    std::string root = MakeTempDirectory("content");
    WriteFileAt(root + "/a.sav", BuildSav(ThreeNumbers(false, 3)));
    WriteFileAt(root + "/b.sav", BuildSav(ThreeNumbers(false, 3)));
    ASSERT_EQ(RunCli({"--manifest", "m.csv", "--content", "a.sav", "b.sav"}, root).status, 0);
    std::string manifest = ReadAll(root + "/m.csv");
    EXPECT_NE(manifest.find(",CRC-32:"), std::string::npos) << manifest;

    WriteFileAt(root + "/a.sav", BuildSav(ThreeNumbers(true, 3)));
    WriteFileAt(root + "/b.sav", BuildSav(ThreeNumbers(true, 4)));
    CliRun bytes = RunCli({"--check", "m.csv"}, root);
    EXPECT_EQ(bytes.status, 1);
    EXPECT_EQ(bytes.out, "a.sav: changed: header, data\nb.sav: changed: header, data\n"
                         "2 files: 0 OK, 2 changed, 0 missing, 0 failed\n");
    CliRun content = RunCli({"--check", "m.csv", "--content"}, root);
    EXPECT_EQ(content.status, 1) << content.err;
    EXPECT_EQ(content.out, "a.sav: changed: header, data; same variables and values, stored differently\n"
                           "b.sav: changed: header, data; the values differ\n"
                           "2 files: 0 OK, 2 changed (1 of them with the same content), 0 missing, 0 failed\n");
    WriteFileAt(root + "/b.sav", BuildSav(ThreeNumbers(true, 3)));
    EXPECT_EQ(RunCli({"--check", "m.csv", "--content"}, root).status, 0);
}

/* The extra product info of 7.10: it names the writer, no definition. */
Bytes ProductInfo(const std::string &text)
{
    Bytes record;
    PutWord(&record, 7);
    PutWord(&record, 10);
    PutWord(&record, 1);
    PutWord(&record, (int32_t)text.size());
    record.insert(record.end(), text.begin(), text.end());
    return record;
}

/* --check --content tells the definitions of a file whose dictionary bytes changed by
   their fingerprint, apart from its values. */
TEST(CliManifest, ContentTellsTheDefinitionsByTheirFingerprint)
{
    std::string root = MakeTempDirectory("definitions");
    for (const char *name : {"a.sav", "b.sav", "c.sav"})
        WriteFileAt(root + "/" + name, BuildSav(ThreeNumbers(false, 3)));
    ASSERT_EQ(RunCli({"--manifest", "plain.csv", "a.sav", "b.sav", "c.sav"}, root).status, 0);
    ASSERT_EQ(RunCli({"--manifest", "m.csv", "--content", "a.sav", "b.sav", "c.sav"}, root).status, 0);
    std::string manifest = ReadAll(root + "/m.csv");
    EXPECT_NE(manifest.find(",CRC-32:"), std::string::npos) << manifest;

    SavFixture rewritten = ThreeNumbers(true, 3);
    rewritten.other = ProductInfo("saved again by another program");
    WriteFileAt(root + "/a.sav", BuildSav(rewritten));
    SavFixture labelled = ThreeNumbers(false, 3);
    labelled.records[0].label_flag = 1;
    labelled.records[0].label = "score";
    WriteFileAt(root + "/b.sav", BuildSav(labelled));
    labelled = ThreeNumbers(false, 4);
    labelled.records[0].label_flag = 1;
    labelled.records[0].label = "score";
    WriteFileAt(root + "/c.sav", BuildSav(labelled));
    CliRun content = RunCli({"--check", "m.csv", "--content"}, root);
    EXPECT_EQ(content.status, 1) << content.err;
    EXPECT_EQ(content.out, "a.sav: changed: header, dictionary, data; same variables and values, stored differently\n"
                           "b.sav: changed: dictionary; the definitions differ, the same values\n"
                           "c.sav: changed: dictionary, data; the definitions differ, the values differ\n"
                           "3 files: 0 OK, 3 changed (1 of them with the same content), 0 missing, 0 failed\n");
    CliRun plain = RunCli({"--check", "plain.csv", "--content"}, root);
    EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')),
              "a.sav: changed: header, dictionary, data; content not compared (no fingerprints in the manifest)");
}

}  // namespace
