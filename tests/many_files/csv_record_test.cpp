// The CSV writer and reader: RFC 4180 quoting, cells made inert for spreadsheets, and
// what the reader refuses. No process is run, so these run in the Windows tree too.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "csv_record.h"
#include "csv_rows.h"
#include "sav_fixture.h"

namespace {

typedef std::vector<std::string> Cells;

// The text expected for the enormous row spells this limit out as 65536, so the two must change
// together.
enum { RECORD_LIMIT = 1 << 16 };

// Brackets and hex make cell borders, line ends and empty cells visible in a failure message.
std::string Show(const Cells &cells)
{
    std::string text;
    for (const std::string &cell : cells)
        text += "[" + HexBytes(cell) + "]";
    return text;
}

std::string Row(const Cells &cells, const char *line_end)
{
    std::string row;
    for (size_t i = 0; i < cells.size(); i++) {
        if (i > 0)
            row += ',';
        // The apostrophe goes in before the quoting, so it lands inside the quotes: ="x",y becomes
        // '="x",y and then "'=""x"",y".
        AppendCsvCell(&row, InertCell(cells[i]));
    }
    return row + line_end;
}

TEST(Csv, RowsAreQuotedWhereNeededAndFormulasMadeInert)
{
    // A cell that already starts with an apostrophe gets a second one, so that reading back can
    // drop one without loss. An equals sign after a space is left alone, and a single empty cell
    // is written as a bare line end.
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
        std::string out = Row(row.cells, "\r\n");
        EXPECT_EQ(out, row.row) << Show(row.cells) << "\ngot:      " << HexBytes(out)
                                << "\nexpected: " << HexBytes(row.row);

        /* Read back, with either line end and after a byte-order mark, the cells are what was written. */
        const std::string texts[] = {out, Row(row.cells, "\n"), std::string(kUtf8ByteOrderMark) + out + out};
        for (const std::string &text : texts) {
            std::string problem;
            long line = 0;
            std::vector<Cells> back = ReadCsvRows(text, RECORD_LIMIT, &problem, &line);
            EXPECT_EQ(problem, "") << HexBytes(text);
            // Without this, a reader that returned no rows would pass, as the loop below would
            // have nothing to compare.
            ASSERT_FALSE(back.empty()) << HexBytes(text);
            for (const Cells &cells : back)
                EXPECT_EQ(cells, row.cells) << HexBytes(text) << "\ngot: " << Show(cells);
        }
    }
}

TEST(Csv, ReaderRefusesBrokenRowsWithTheirLineNumber)
{
    const struct {
        const char *name;
        std::string text;
        const char *problem;
        long line;
    } rows[] = {
        {"quote inside a cell", "ok\nab\"c\n", "a quote inside a cell that is not quoted", 2},
        {"text after a closing quote", "\"ab\"c,d\n", "text after a closing quote", 1},
        {"quoted cell never closed", "a\nb\n\"open,\nstill\n", "a quoted cell is not closed", 3},
        {"lone carriage return", "a\rb\n", "a carriage return without a line feed", 1},
        {"enormous row", "a\n" + std::string(RECORD_LIMIT + 10, 'x'), "the row is longer than 65536 bytes", 2},
    };
    for (const auto &row : rows) {
        std::string problem;
        long line = 0;
        // The returned rows are ignored; only the problem and its line are checked.
        ReadCsvRows(row.text, RECORD_LIMIT, &problem, &line);
        EXPECT_EQ(problem, row.problem) << row.name;
        EXPECT_EQ(line, row.line) << row.name;
    }
}

}  // namespace
