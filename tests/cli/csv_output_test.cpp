// --csv: the rows the tool writes, read back by its own reader and checked cell by cell.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "csv_record.h"
#include "csv_rows.h"
#include "run_cli.h"
#include "sav_fixture.h"

namespace {

// The cells of one row, in the order of the columns.
typedef std::vector<std::string> Cells;

/* The rows of the tool's CSV, read as --check reads a manifest. */
std::vector<Cells> ReadRows(const std::string &text, std::string *problem)
{
    // The reader needs a place for a line number; these tests look only at the problem text.
    long line = 0;
    return ReadCsvRows(text, text.size() + 1, problem, &line);
}

// A file that can't be opened still gets its row, with the error in its cells, and also a message
// on the error output; the exit status is then 1.
TEST(CliCsv, AHeaderRowAndOneRowPerFileWithTheByteOrderMark)
{
    SavFixture fixture;
    // Begins with "=" and holds quotes, so one cell tests both the spreadsheet mark and the
    // doubling of quotes.
    fixture.product = "=HYPERLINK(\"x\")";
    fixture.case_count = -1;
    Bytes bytes = BuildSav(fixture);
    std::string path = WriteTempFile("csv-one.sav", bytes);
    std::string missing = testing::TempDir() + "csv-missing.sav";
    CliRun run = RunCli({"--csv", path, missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ERROR 1  File open error: " + missing + ": no such file\n");
    ASSERT_EQ(run.out.compare(0, 3, "\xEF\xBB\xBF"), 0) << HexBytes(run.out.substr(0, 3));

    std::string problem;
    std::vector<Cells> rows = ReadRows(run.out, &problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(rows.size(), 3u);
    const Cells &names = rows[0], &good = rows[1], &failed = rows[2];
    // Both rows must be as wide as the header row, since cell() uses a column's index from there
    // on the other rows.
    ASSERT_EQ(good.size(), names.size());
    ASSERT_EQ(failed.size(), names.size());

    // Finds a cell by its column's name, so the test doesn't depend on the order of the columns.
    // An unknown name gives a text that no expected value equals, and the failure shows it.
    auto cell = [&names](const Cells &row, const char *name) {
        for (size_t i = 0; i < names.size(); i++)
            if (names[i] == name)
                return row[i];
        return std::string("(no column ") + name + ")";
    };
    // The product name is padded to 60 characters: 15 of text and 45 blanks. The data start at 184
    // because this fixture has no variables, which leaves 8 bytes of dictionary after the 176 of
    // the header. For the missing file the cells that describe its content stay empty.
    const struct {
        const char *column;
        std::string good;
        std::string failed;
    } columns[] = {
        {"argument", path, missing},
        {"argument_hex", "", ""},
        {"path", path, missing},
        {"result", "0", "1"},
        {"message", "", "ERROR 1  File open error"},
        {"file_size", std::to_string(bytes.size()), ""},
        {"product_name", "=HYPERLINK(\"x\")" + std::string(60 - 15, ' '), ""},
        {"compression", "1", ""},
        {"compression_name", "bytecode", ""},
        {"case_count", "-1", ""},
        {"creation_date", "18 Dec 26", ""},
        {"creation_date_hex", "313820446563203236", ""},
        {"data_start", std::to_string(176 + 8), ""},
        {"tail_distance", "0", ""},
    };
    for (const auto &column : columns) {
        EXPECT_EQ(cell(good, column.column), column.good) << column.column;
        EXPECT_EQ(cell(failed, column.column), column.failed) << column.column;
    }
    /* In the file itself, the cells a spreadsheet would run carry their mark. */
    EXPECT_NE(run.out.find(",\"'=HYPERLINK(\"\"x\"\")"), std::string::npos) << run.out;
    // The file holds '-1 while the reader gave back -1 above: the mark is only in the written
    // text.
    EXPECT_NE(run.out.find(",'-1,"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << "CR in the default (Linux) output";
}

/* A Linux name that isn't UTF-8: readable text in path, its exact bytes in path_hex. */
TEST(CliCsv, APathThatIsNotUtf8HasItsBytesBeside)
{
    std::string directory = MakeTempDirectory("csv-bytes");
    ASSERT_FALSE(directory.empty());
    // A hexadecimal escape runs on as long as hexadecimal digits follow; "t" and "." aren't such
    // digits, so each E9 stays one byte.
    std::string name = "\xE9t\xE9.sav";
    Bytes bytes = BuildSav(SavFixture());
    WriteFileAt(directory + "/" + name, bytes);
    // Run in that directory with bare names, so argument holds the name as typed and path the full
    // one. ok.sav isn't created here and still must get its row.
    CliRun run = RunCli({"--csv", name, "ok.sav"}, directory);
    std::string problem;
    std::vector<Cells> rows = ReadRows(run.out, &problem);
    ASSERT_EQ(rows.size(), 3u) << problem;
    // Each byte E9 becomes the two bytes C3 A9 in the readable cells. The hexadecimal cells are
    // filled only for the name that isn't UTF-8, and path_hex then covers the whole path,
    // directory included.
    const struct {
        size_t row;
        std::string argument, argument_hex, path, path_hex;
    } expected[] = {
        {1, "\xC3\xA9t\xC3\xA9.sav", "E974E92E736176", directory + "/\xC3\xA9t\xC3\xA9.sav",
         PlainHex(directory + "/") + "E974E92E736176"},
        {2, "ok.sav", "", directory + "/ok.sav", ""},
    };
    for (const auto &row : expected) {
        const Cells &cells = rows[row.row];
        // The cells are taken by position here, so the row must have at least these four.
        ASSERT_GE(cells.size(), 4u);
        EXPECT_EQ(cells[0], row.argument) << "row " << row.row;
        EXPECT_EQ(cells[1], row.argument_hex) << "row " << row.row;
        EXPECT_EQ(cells[2], row.path) << "row " << row.row;
        EXPECT_EQ(cells[3], row.path_hex) << "row " << row.row;
    }
}

}  // namespace
