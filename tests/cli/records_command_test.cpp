// --records: the table of records, the variables and the two ends, as text and JSON,
// and what a damaged or foreign file gives.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_cli.h"
#include "sav_fixture.h"

namespace {

SavFixture TwoVariables()
{
    SavFixture fixture;
    fixture.records = StringVariable(12);
    fixture.records.push_back(SavVariableRecord());
    fixture.records.back().label_flag = 1;
    fixture.records.back().label = "income";
    fixture.data = {1, 2, 3, 252};
    return fixture;
}

TEST(CliRecords, TheTableTheVariablesAndBothEnds)
{
    std::string path = WriteTempFile("records.sav", BuildSav(TwoVariables()));
    CliRun run = RunCli({"--records", path});
    ASSERT_EQ(run.status, 0) << run.err;
    /* The fixture's records: the string's and its continuation, then the number with its
       8-byte label; the termination record after them ends the dictionary at 292. */
    std::string expected_records =
        "offset      length  CRC32     kind\n"
        "000000B0        32  ";
    EXPECT_NE(run.out.find(expected_records), std::string::npos) << run.out;
    const char *lines[] = {
        "\n000000D0        32  ",
        "\n000000F0        44  ",
        "\n0000011C         8  DDDFE98C  termination\n",
        "\nvariables 2, encoding none stated\n",
        "\n       1  V0  string 12\n",
        "\n       2  V2  numeric    income\n",
        "\nrecords end at offset 00000124\ntermination scan ends the dictionary at offset 00000124 too\n",
    };
    for (const char *line : lines)
        EXPECT_NE(run.out.find(line), std::string::npos) << "lacks \"" << line << "\"\n" << run.out;
}

void PutExtension(Bytes *bytes, int32_t subtype, const std::string &text)
{
    PutWord(bytes, 7);
    PutWord(bytes, subtype);
    PutWord(bytes, 1);
    PutWord(bytes, (int32_t)text.size());
    bytes->insert(bytes->end(), text.begin(), text.end());
}

/* Names line up by the columns a terminal gives them, a wide character taking two, and
   a byte the file's encoding doesn't explain is written \xHH, so each line is UTF-8. */
TEST(CliRecords, ColumnsAsATerminalShowsThemInValidUtf8)
{
    SavFixture fixture;
    fixture.records = {SavVariableRecord(), SavVariableRecord(), SavVariableRecord()};
    fixture.records[2].label_flag = 1;
    fixture.records[2].label = "aut\xF3noma";   /* windows-1252 bytes in a UTF-8 file */
    PutExtension(&fixture.other, 13, "V0=\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\tV1=\xC3\xBC\tV2=id");
    PutExtension(&fixture.other, 20, "UTF-8");
    fixture.data = {};
    CliRun run = RunCli({"--records", WriteTempFile("records-wide.sav", BuildSav(fixture))});
    ASSERT_EQ(run.status, 0) << run.err;
    const char *lines[] = {
        "\n       1  \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E  numeric\n",   /* 日本語, six columns */
        "\n       2  \xC3\xBC       numeric\n",
        "\n       3  id      numeric  aut\\xF3noma\n",
    };
    for (const char *line : lines)
        EXPECT_NE(run.out.find(line), std::string::npos) << "lacks \"" << HexBytes(line) << "\"\n" << run.out;
}

TEST(CliRecords, JsonHoldsTheSame)
{
    std::string path = WriteTempFile("records-json.sav", BuildSav(TwoVariables()));
    CliRun run = RunCli({"--records", path, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json document = nlohmann::json::parse(run.out);
    const nlohmann::json &file = document["files"][0];
    EXPECT_EQ(file["records"].size(), 4u);
    EXPECT_EQ(file["records"][2]["offset"], 240);
    EXPECT_EQ(file["records"][3]["kind"], "termination");
    EXPECT_EQ(file["variables"].size(), 2u);
    EXPECT_EQ(file["variables"][0]["width"], 12);
    EXPECT_EQ(file["variables"][0]["units"], 2);
    EXPECT_EQ(file["variables"][1]["first_unit"], 2);
    EXPECT_EQ(file["variables"][1]["label"], "income");
    EXPECT_EQ(file["records_end"], 292);
    EXPECT_EQ(file["termination_scan_end"], 292);
    EXPECT_EQ(file["complete"], true);
}

TEST(CliRecords, AWalkThatStopsAndAForeignFile)
{
    SavFixture unknown = TwoVariables();
    PutWord(&unknown.other, 5);   /* no dictionary record has type 5 */
    std::string stopped = WriteTempFile("records-stopped.sav", BuildSav(unknown));
    SavFixture foreign = TwoVariables();
    foreign.magic = "$FL1";
    std::string other = WriteTempFile("records-foreign.sav", BuildSav(foreign));
    struct Row {
        const char *name;
        std::string path;
        int status;
        std::string out_part, err;
    } rows[] = {
        {"unknown record", stopped, 1, "records stop at offset 0000011C: unknown record type 5 at offset 0000011C\n", ""},
        {"foreign file", other, 1, "", "ERROR 4  Seems not to be a SPSS file: " + other + "\n"},
    };
    for (const Row &row : rows) {
        CliRun run = RunCli({"--records", row.path});
        EXPECT_EQ(run.status, row.status) << row.name;
        EXPECT_NE(run.out.find(row.out_part), std::string::npos) << row.name << "\n" << run.out;
        EXPECT_EQ(run.err, row.err) << row.name;
    }
}

}  // namespace
