// The CSV writer and reader: RFC 4180 quoting, cells made inert for spreadsheets, and
// what the reader refuses. No process is run, so these run in the Windows tree too.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "csv.h"
#include "sav_fixture.h"

namespace {

// Writes rows with AppendCsvRow and reads them back, then gives the reader texts it has to split
// or refuse. The reader tests follow one protocol: StartCsv gets the address and length of a text
// that outlives the reader, and ReadCsvRow is called until it returns something other than
// CSV_ROW. What it returned last, or the error text, then tells a normal end from a refusal.
typedef std::vector<std::string> Cells;

// The brackets keep the cell bounds visible, so in a failure message {"a", ""} doesn't look like
// {"a"}.
std::string Show(const Cells &cells)
{
    std::string text;
    for (const std::string &cell : cells)
        text += "[" + HexBytes(cell) + "]";
    return text;
}

TEST(Csv, RowsAreQuotedWhereNeededAndFormulasMadeInert)
{
    const struct {
        Cells cells;
        const char *row;
    } rows[] = {
        {{"a", "b c", ""}, "a,b c,\r\n"},
        {{"with,comma"}, "\"with,comma\"\r\n"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
        {{"two\nlines", "cr\rin"}, "\"two\nlines\",\"cr\rin\"\r\n"},
        {{"=1+2", "+3", "-1", "@SUM(A1)"}, "'=1+2,'+3,'-1,'@SUM(A1)\r\n"},
        {{"'quoted", "it's"}, "''quoted,it's\r\n"},
        {{"=\"x\",y"}, "\"'=\"\"x\"\",y\"\r\n"},
        {{"caf\xC3\xA9", " =not first"}, "caf\xC3\xA9, =not first\r\n"},
        {{""}, "\r\n"},
    };
    for (const auto &row : rows) {
        std::string out;
        AppendCsvRow(row.cells, "\r\n", &out);
        EXPECT_EQ(out, row.row) << Show(row.cells) << "\ngot:      " << HexBytes(out)
                                << "\nexpected: " << HexBytes(row.row);

        /* Read back, with either line end, the cells are what was written. */
        std::string lf = out.substr(0, out.size() - 2) + "\n";
        // The third text begins with the byte order mark and holds the row twice: the mark must
        // not end up in the first cell, and the second row must start cleanly after the first.
        const std::string texts[] = {out, lf, std::string(kCsvByteOrderMark) + out + out};
        for (const std::string &text : texts) {
            CsvReader reader = StartCsv(text.data(), text.size());
            Cells back;
            std::string error;
            while (ReadCsvRow(&reader, &back, &error) == CSV_ROW)
                EXPECT_EQ(back, row.cells) << HexBytes(text) << "\ngot: " << Show(back);
            // The loop ends on CSV_END and on CSV_ERROR alike; the empty error text is what tells
            // them apart.
            EXPECT_EQ(error, "") << HexBytes(text);
        }
    }
}

TEST(Csv, ReaderCountsRowsAndLinesAndEndsAtTheEnd)
{
    std::string text = "a,\"b\nc\"\r\nd\ne,f";
    CsvReader reader = StartCsv(text.data(), text.size());
    const Cells expected[] = {{"a", "b\nc"}, {"d"}, {"e", "f"}};
    const size_t lines_after[] = {3, 4, 4};
    Cells cells;
    std::string error;
    for (size_t i = 0; i < 3; i++) {
        ASSERT_EQ(ReadCsvRow(&reader, &cells, &error), CSV_ROW) << "row " << i << ": " << error;
        EXPECT_EQ(cells, expected[i]) << "row " << i;
        EXPECT_EQ(reader.line, lines_after[i]) << "row " << i;
    }
    EXPECT_EQ(ReadCsvRow(&reader, &cells, &error), CSV_END);
}

TEST(Csv, ReaderRefusesBrokenRowsWithTheirLineNumber)
{
    const struct {
        const char *name;
        std::string text;
        const char *error;
    } rows[] = {
        {"quote inside a cell", "ok\nab\"c\n", "line 2: a quote inside a cell that doesn't begin with one"},
        {"text after a closing quote", "\"ab\"c,d\n", "line 1: text after the closing quote of a cell"},
        {"quoted cell never closed", "a\nb\n\"open,\nstill\n", "line 3: a quoted cell is not closed"},
        {"enormous row", std::string(kCsvLongestRow + 10, 'x'), "line 1: the row is longer than any row"},
        {"enormous quoted row", "a\n\"" + std::string(kCsvLongestRow + 10, 'x') + "\"",
         "line 2: the row is longer than any row"},
    };
    for (const auto &row : rows) {
        CsvReader reader = StartCsv(row.text.data(), row.text.size());
        Cells cells;
        std::string error;
        CsvReadResult result;
        // Good rows ahead of the broken one, such as "ok", are read and passed over.
        while ((result = ReadCsvRow(&reader, &cells, &error)) == CSV_ROW) {
        }
        EXPECT_EQ(result, CSV_ERROR) << row.name;
        // Only the beginning is compared, so a message may say more after these words.
        EXPECT_EQ(error.compare(0, strlen(row.error), row.error), 0) << row.name << ": " << error;
        // An error also ends the reading, so a caller can't go on from the middle of a broken row.
        EXPECT_EQ(ReadCsvRow(&reader, &cells, &error), CSV_END) << row.name << ": nothing read after an error";
    }
}

}  // namespace
