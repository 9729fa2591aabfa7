// The comparison text as the window takes it: every line ends in the line end asked for.
#include <string>

#include <gtest/gtest.h>

#include "compare/compare_files.h"
#include "sav_fixture.h"

namespace {

TEST(CompareFiles, EveryLineEndsInTheLineEndAskedFor)
{
    SavFixture fixture;
    fixture.records = {SavVariableRecord()};
    fixture.data = {1, 2, 3, 252};
    std::string a = WriteTempFile("compare-files-a.sav", BuildSav(fixture));
    fixture.creation_time = "23:59:59";
    fixture.data[0] = 9;
    std::string b = WriteTempFile("compare-files-b.sav", BuildSav(fixture));
    const char *const line_ends[] = {"\r\n", "\n"};
    for (const char *line_end : line_ends) {
        std::string text;
        FileComparison comparison;
        CompareSavFiles(a.c_str(), b.c_str(), line_end, &text, &comparison);
        ASSERT_EQ(comparison.result[0], SAV_OK);
        EXPECT_FALSE(comparison.header_equal);
        EXPECT_TRUE(comparison.dictionary_equal);
        EXPECT_FALSE(comparison.data_equal);
        /* Two paths, three regions, the header's note; the cases, the values verdict, the
           variable whose values differ, the count of variables and its one differing value. */
        std::string end = line_end;
        size_t lines = 0;
        for (size_t at = text.find(end); at != std::string::npos; at = text.find(end, at + end.size()))
            lines++;
        EXPECT_EQ(lines, 11u) << HexBytes(text);
        EXPECT_EQ(text.compare(text.size() - end.size(), end.size(), end), 0) << HexBytes(text);
        if (end == "\n") {
            EXPECT_EQ(text.find('\r'), std::string::npos) << HexBytes(text);
        }
    }
}

TEST(CompareFiles, AFileThatFailsGivesItsResultAndNoText)
{
    SavFixture fixture;
    fixture.records = {SavVariableRecord()};
    std::string good = WriteTempFile("compare-files-good.sav", BuildSav(fixture));
    fixture.magic = "$FL1";
    std::string bad = WriteTempFile("compare-files-bad.sav", BuildSav(fixture));
    std::string text;
    FileComparison comparison;
    CompareSavFiles(good.c_str(), bad.c_str(), "\r\n", &text, &comparison);
    EXPECT_EQ(comparison.result[0], SAV_OK);
    EXPECT_EQ(comparison.result[1], SAV_ERROR_MAGIC);
    EXPECT_EQ(text, "");
}

}  // namespace
