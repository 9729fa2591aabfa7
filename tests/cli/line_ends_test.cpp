// Text made with one line end, changed to the output's in its own room: what moves down
// and what stays. No process is run, so these run in the Windows tree too.

#include <string>

#include <gtest/gtest.h>

#include "output/console_output.h"
#include "sav_fixture.h"

namespace {

TEST(LineEnds, TextIsChangedInPlaceToTheOutputsLineEnd)
{
    const struct {
        const char *name;
        LineEnd output;
        const char *from;
        std::string text;
        std::string expected;
    } rows[] = {
        {"CR LF lines to LF", LINE_END_LF, "\r\n", "a\r\nbc\r\n", "a\nbc\n"},
        {"text after the last line end", LINE_END_LF, "\r\n", "a\r\nbc", "a\nbc"},
        {"line ends one after another", LINE_END_LF, "\r\n", "\r\n\r\nx\r\n\r\n", "\n\nx\n\n"},
        {"a CR alone stays", LINE_END_LF, "\r\n", "a\rb\r\r\n", "a\rb\r\n"},
        {"no line end", LINE_END_LF, "\r\n", "abc", "abc"},
        {"empty", LINE_END_LF, "\r\n", "", ""},
        {"the same line end", LINE_END_CRLF, "\r\n", "a\r\nb\n", "a\r\nb\n"},
        {"LF lines to CR LF", LINE_END_CRLF, "\n", "a\nb\n\nc", "a\r\nb\r\n\r\nc"},
    };
    for (const auto &row : rows) {
        StartOutput(row.output);
        std::string text = row.text;
        ToOutputLineEnds(&text, row.from);
        EXPECT_EQ(HexBytes(text), HexBytes(row.expected)) << row.name;
    }
    StartOutput(PlatformLineEnd());
}

}  // namespace
