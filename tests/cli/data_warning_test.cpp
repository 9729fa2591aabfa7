// A file cut short: the report stays the window's, a warning on standard error says
// what is missing, and the file fails. Bytes after the cases a file says it holds get a
// warning and pass.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_fixture.h"
#include "run_cli.h"
#include "sav_fixture.h"

namespace {

/* Two numeric variables, four cases. */
Bytes FileOf(int32_t compression, int32_t case_count, size_t cut)
{
    std::vector<FixtureUnit> units;
    for (int i = 0; i < 8; i++)
        units.push_back(i % 3 == 0 ? Number(0.5 + i) : Number(i));
    SavFixture fixture;
    fixture.compression = compression;
    fixture.case_count = case_count;
    fixture.records = {SavVariableRecord(), SavVariableRecord()};
    fixture.data = compression == 0 ? EncodeUncompressed(units) : EncodeBytecode(units, 0, false).bytes;
    fixture.data.resize(fixture.data.size() - cut);
    return BuildSav(fixture);
}

TEST(CliDataWarning, ACutFileKeepsItsReportGetsAWarningAndFails)
{
    /* bytecode of the 8 units: a group of 8 commands, then the raw units 0.5, 3.5, 6.5 */
    struct Row {
        const char *name;
        Bytes file;
        const char *warning;   /* after "warning: PATH: ", or "" for none */
        int status;
    } rows[] = {
        {"uncompressed, whole", FileOf(0, 4, 0), "", 0},
        {"uncompressed, no count, cut at a case", FileOf(0, -1, 16), "", 0},
        {"uncompressed, cut inside case 4", FileOf(0, 4, 3),
         "cut short: the data end inside case 4 of the 4 the file says it holds", 1},
        {"uncompressed, cut at a case, 4 said", FileOf(0, 4, 16),
         "cut short: the data end after 3 cases, though the file says it holds 4", 1},
        {"uncompressed, 3 said, part of a fourth after", FileOf(0, 3, 3),
         "the data end inside case 4, beyond the 3 the file says it holds", 0},
        {"bytecode, whole", FileOf(1, 4, 0), "", 0},
        {"bytecode, last raw unit cut", FileOf(1, -1, 5), "cut short: the data end inside case 4, after 3 whole cases",
         1},
        {"bytecode, a raw unit missing", FileOf(1, 4, 8),
         "cut short: the data end inside case 4 of the 4 the file says it holds", 1},
    };
    for (const Row &row : rows) {
        std::string path = WriteTempFile(std::string("cut-") + row.name + ".sav", row.file);
        CliRun run = RunCli({path});
        EXPECT_EQ(run.status, row.status) << row.name;
        EXPECT_EQ(run.out, WithLf(CoresReport(path))) << row.name;
        std::string expected = row.warning[0] == '\0' ? "" : "warning: " + path + ": " + row.warning + "\n";
        EXPECT_EQ(run.err, expected) << row.name;
    }
}

}  // namespace
