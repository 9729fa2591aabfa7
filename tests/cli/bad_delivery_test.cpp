// Bad deliveries, as a data manager archiving monthly deliveries meets them: each a small
// file or folder made here, and what every verdict the tool gives says of it, with its
// exit status. None of them may pass as good.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "csv_rows.h"
#include "data_fixture.h"
#include "run_cli.h"
#include "sav_fixture.h"

namespace {

using nlohmann::json;

enum { CASES = 4, VARIABLES = 2, BIAS = 100 };

std::vector<FixtureUnit> Units()
{
    std::vector<FixtureUnit> units;
    for (int i = 0; i < CASES * VARIABLES; i++)
        units.push_back(i % 3 == 0 ? Number(0.5 + i) : Number(i));
    return units;
}

/* Two numeric variables, four cases, in one of the three layouts; cut bytes taken off. */
Bytes Delivery(int32_t compression, int32_t case_count, size_t cut)
{
    SavFixture fixture;
    fixture.compression = compression;
    fixture.case_count = case_count;
    fixture.records = {SavVariableRecord(), SavVariableRecord()};
    if (compression == 0) {
        fixture.data = EncodeUncompressed(Units());
    } else if (compression == 1) {
        fixture.data = EncodeBytecode(Units(), BIAS, true).bytes;
    } else {
        fixture.magic = "$FL3";
        size_t data_start = BuildSav(fixture).size();
        fixture.data = EncodeZlib(EncodeBytecode(Units(), BIAS, true).bytes, data_start, 16, BIAS).bytes;
    }
    Bytes file = BuildSav(fixture);
    file.resize(file.size() - cut);
    return file;
}

/* What each verdict says of one file cut short: the warning's words, the same in all. */
struct CutRow {
    const char *name;
    const char *file_name;
    Bytes file;
    const char *words;
};

/* The last cell of the first row after the header, as the tool's own CSV reader reads it. */
std::string LastCsvCell(const std::string &out)
{
    std::string problem;
    long line = 0;
    std::vector<std::vector<std::string>> rows = ReadCsvRows(out, out.size() + 1, &problem, &line);
    return rows.size() > 1 && !rows[1].empty() ? rows[1].back() : "(no row: " + problem + ")";
}

TEST(BadDelivery, AFileCutShortFailsInEveryVerdict)
{
    const CutRow rows[] = {
        {"uncompressed, inside a case", "cut-inside.sav", Delivery(0, CASES, 3),
         "the data end inside case 4 of the 4 the file says it holds"},
        {"uncompressed, at a case", "cut-at-case.sav", Delivery(0, CASES, 16),
         "the data end after 3 cases, though the file says it holds 4"},
        {"bytecode, raw unit cut, no count", "cut-raw.sav", Delivery(1, -1, 13),
         "the data end inside case 4, after 3 whole cases"},
        {"zlib, trailer gone", "cut.zsav", Delivery(2, CASES, 30), ""},
    };
    for (const CutRow &row : rows) {
        std::string root = MakeTempDirectory(std::string("cut-") + row.file_name);
        std::string path = root + "/" + row.file_name;
        WriteFileAt(path, row.file);
        std::string whole = root + "/whole.sav";
        WriteFileAt(whole, Delivery(1, CASES, 0));

        CliRun plain = RunCli({path});
        EXPECT_EQ(plain.status, 1) << row.name;
        std::string prefix = "warning: " + path + ": cut short: ";
        ASSERT_EQ(plain.err.compare(0, prefix.size(), prefix), 0) << row.name << ": " << plain.err;
        std::string words = plain.err.substr(prefix.size(), plain.err.size() - prefix.size() - 1);
        if (row.words[0] != '\0') {
            EXPECT_EQ(words, row.words) << row.name;
        }

        CliRun csv = RunCli({"--csv", path});
        EXPECT_EQ(csv.status, 1) << row.name;
        EXPECT_EQ(LastCsvCell(csv.out), words) << row.name;

        CliRun json_run = RunCli({"--json", path});
        EXPECT_EQ(json_run.status, 1) << row.name;
        json document = json::parse(json_run.out);
        EXPECT_EQ(document["result"], 1) << row.name;
        EXPECT_EQ(document["files"][0]["cut_short"], true) << row.name;
        EXPECT_EQ(document["files"][0]["data_warning"], words) << row.name;

        CliRun made = RunCli({"--manifest", "m.csv", row.file_name}, root);
        EXPECT_EQ(made.status, 1) << row.name;
        EXPECT_EQ(made.out, "m.csv: 1 file recorded, 1 of them failed (1 cut short)\n") << row.name;
        CliRun check = RunCli({"--check", "m.csv"}, root);
        EXPECT_EQ(check.status, 1) << row.name;
        EXPECT_EQ(check.out, std::string(row.file_name) + ": cut short, as recorded: " + words +
                                 "\n1 file: 0 OK, 0 changed, 0 missing, 1 failed\n")
            << row.name;

        /* Cut after it was recorded whole: now cut short. */
        WriteFileAt(path, Delivery(1, CASES, 0));
        ASSERT_EQ(RunCli({"--force", "--manifest", "m.csv", row.file_name}, root).status, 0) << row.name;
        WriteFileAt(path, row.file);
        CliRun now = RunCli({"--check", "m.csv"}, root);
        EXPECT_EQ(now.status, 1) << row.name;
        EXPECT_EQ(now.out.compare(0, std::string(row.file_name).size() + 17,
                                  std::string(row.file_name) + ": now cut short: "),
                  0)
            << row.name << ": " << now.out;

        CliRun compared = RunCli({"--compare", whole, path});
        EXPECT_NE(compared.status, 0) << row.name << "\n" << compared.out;
        EXPECT_EQ(compared.out.find("values equal"), std::string::npos) << row.name << "\n" << compared.out;
        CliRun compared_json = RunCli({"--compare", whole, path, "--json"});
        EXPECT_EQ(json::parse(compared_json.out)["result"], compared_json.status) << row.name;
        EXPECT_EQ(compared_json.status, compared.status) << row.name;
    }
}

/* A delivery beside the one recorded, a folder of subfolders only, a file that can't be
   opened: each said so, none passed. (A variable renamed: CliCompare.ValuesOfRenamed...) */
TEST(BadDelivery, ExtraFilesSubfoldersOnlyAndUnreadableFilesAreSaidSo)
{
    std::string root = MakeTempDirectory("deliveries");
    mkdir((root + "/agencyB").c_str(), 0755);
    WriteFileAt(root + "/agencyB/wave1.sav", Delivery(1, CASES, 0));
    ASSERT_EQ(RunCli({"--manifest", "m.csv", "-r", "."}, root).status, 0);
    WriteFileAt(root + "/agencyB/wave200.sav", Delivery(0, CASES, 0));
    CliRun check = RunCli({"--check", "m.csv"}, root);
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "agencyB/wave1.sav: OK\nagencyB/wave200.sav: not in the manifest\n"
                         "1 file: 1 OK, 0 changed, 0 missing, 0 failed, 1 not in the manifest\n");

    /* Two folders whose files all lie in subfolders, compared without -r. */
    std::string a = root + "/a", b = root + "/b";
    for (const std::string &folder : {a, b, a + "/2024", b + "/2024", b + "/2025"})
        mkdir(folder.c_str(), 0755);
    WriteFileAt(a + "/2024/x.sav", Delivery(1, CASES, 0));
    WriteFileAt(b + "/2024/x.sav", Delivery(1, CASES, 0));
    CliRun folders = RunCli({"--compare", a, b});
    EXPECT_EQ(folders.status, 1);
    EXPECT_EQ(folders.out, "A  " + a + "\nB  " + b + "\n0 files: 0 equal, 0 differ, 0 only in A, 0 only in B, 0 failed\n"
                           "no file compared: neither folder holds a .sav or .zsav file\n"
                           "subfolders not compared (give -r): 2024, 2025\n");
    CliRun folder_report = RunCli({a});
    EXPECT_EQ(folder_report.status, 1);
    EXPECT_EQ(folder_report.err, "No .sav or .zsav file in the folder: " + a + "\nsubfolders not read (give -r): 2024\n");
    EXPECT_EQ(RunCli({"-r", "--compare", a, b}).status, 0);

    /* Standard input can't be compared. */
    EXPECT_EQ(RunCli({"--compare", "-", a + "/2024/x.sav"}).status, 2);

    /* A file that can't be opened says why. */
    std::string missing = root + "/gone.sav";
    CliRun gone = RunCli({missing});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, "ERROR 1  File open error: " + missing + ": no such file\n");
    CliRun folder_as_file = RunCli({"--compare", a, a + "/2024/x.sav"});
    EXPECT_EQ(folder_as_file.status, 2);
    EXPECT_EQ(folder_as_file.err, "ERROR 1  File open error: " + a + ": is a folder\n");
    std::string locked = root + "/locked.sav";
    WriteFileAt(locked, Delivery(1, CASES, 0));
    chmod(locked.c_str(), 0);
    if (geteuid() == 0) {
        /* root reads any file: NonRegularFiles.UnreadableFileGivesOpenError runs this as nobody */
        GTEST_SKIP() << "run as root, who may read a file of mode 0: the reason is checked as nobody elsewhere";
    }
    CliRun denied = RunCli({locked});
    EXPECT_EQ(denied.status, 1);
    EXPECT_EQ(denied.err, "ERROR 1  File open error: " + locked + ": permission denied\n");
}

}  // namespace
