// A file cut short: the report stays the window's, a warning on standard error says
// what is missing.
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

TEST(CliDataWarning, ACutFileKeepsItsReportAndGetsAWarning)
{
    /* bytecode of the 8 units: a group of 8 commands, then the raw units 0.5, 3.5, 6.5 */
    struct Row {
        const char *name;
        Bytes file;
        const char *warning;   /* after "warning: PATH: cut short: ", or "" for none */
    } rows[] = {
        {"uncompressed, whole", FileOf(0, 4, 0), ""},
        {"uncompressed, no count, cut at a case", FileOf(0, -1, 16), ""},
        {"uncompressed, cut inside case 4", FileOf(0, 4, 3),
         "the data end inside case 4 of the 4 the file says it holds"},
        {"uncompressed, cut at a case, 4 said", FileOf(0, 4, 16),
         "the data end after 3 cases, though the file says it holds 4"},
        {"bytecode, whole", FileOf(1, 4, 0), ""},
        {"bytecode, last raw unit cut", FileOf(1, -1, 5), "the data end inside case 4, after 3 whole cases"},
        {"bytecode, a raw unit missing", FileOf(1, 4, 8),
         "the data end inside case 4 of the 4 the file says it holds"},
    };
    for (const Row &row : rows) {
        std::string path = WriteTempFile(std::string("cut-") + row.name + ".sav", row.file);
        CliRun run = RunCli({path});
        EXPECT_EQ(run.status, 0) << row.name;
        EXPECT_EQ(run.out, WithLf(CoresReport(path))) << row.name;
        std::string expected = row.warning[0] == '\0' ? "" : "warning: " + path + ": cut short: " + row.warning + "\n";
        EXPECT_EQ(run.err, expected) << row.name;
    }
}

}  // namespace
