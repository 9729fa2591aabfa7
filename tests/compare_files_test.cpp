// The comparison text as the window takes it: every line ends in the line end asked for.
#include <stdint.h>

#include <string>
#include <vector>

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

/* The figures a compare tells, and when it asks to stop. */
struct Told {
    std::vector<uint64_t> done;
    uint64_t size = 0;
    bool stop = false;
};

static bool RecordTold(uint64_t done, uint64_t size, void *context)
{
    Told *told = (Told *)context;
    told->done.push_back(done);
    told->size = size;
    return !told->stop;
}

/* By position or by key, told of both files' bytes together, never going back; stopped,
   it gives no text and says so in A's result. */
TEST(CompareFiles, ProgressTellsBothFilesAndStops)
{
    SavFixture fixture;
    fixture.records = {SavVariableRecord()};
    fixture.data = {1, 2, 3, 252};
    fixture.case_count = 3;
    Bytes bytes_a = BuildSav(fixture);
    std::string a = WriteTempFile("compare-told-a.sav", bytes_a);
    fixture.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 252};
    fixture.case_count = 9;
    Bytes bytes_b = BuildSav(fixture);
    std::string b = WriteTempFile("compare-told-b.sav", bytes_b);
    const struct {
        const char *name;
        const char *key;   /* NULL: by position */
    } rows[] = {{"by position", NULL}, {"by key", "V0"}};
    for (const auto &row : rows) {
        ValuesOptions values;
        if (row.key != NULL)
            values.key = {row.key};
        std::string plain_text;
        FileComparison plain;
        CompareSavFilesWith(a.c_str(), b.c_str(), &values, "\n", &plain_text, &plain);
        ASSERT_EQ(plain.result[0], SAV_OK) << row.name;
        ASSERT_EQ(plain.values.by_key, row.key != NULL) << row.name << ": " << plain.values.refusal;

        Told told;
        SavProgress progress = {RecordTold, &told};
        std::string text;
        FileComparison comparison;
        CompareSavFilesWith(a.c_str(), b.c_str(), &values, "\n", &text, &comparison, &progress);
        EXPECT_EQ(comparison.result[0], SAV_OK) << row.name;
        EXPECT_EQ(text, plain_text) << row.name << ": the same text with a progress hook";
        ASSERT_FALSE(told.done.empty()) << row.name;
        EXPECT_EQ(told.size, bytes_a.size() + bytes_b.size()) << row.name;
        for (size_t i = 0; i < told.done.size(); i++) {
            EXPECT_LE(told.done[i], told.size) << row.name << ", figure " << i << ": 0x" << std::hex << told.done[i];
            if (i > 0) {
                EXPECT_LE(told.done[i - 1], told.done[i])
                    << row.name << ", figure " << i << ": 0x" << std::hex << told.done[i];
            }
        }

        Told stopping;
        stopping.stop = true;
        SavProgress asked = {RecordTold, &stopping};
        std::string stopped_text;
        FileComparison stopped;
        CompareSavFilesWith(a.c_str(), b.c_str(), &values, "\n", &stopped_text, &stopped, &asked);
        EXPECT_EQ(stopped.result[0], SAV_CANCELLED) << row.name;
        EXPECT_EQ(stopped_text, "") << row.name;
        EXPECT_EQ(stopping.done.size(), 1u) << row.name << ": nothing told after the stop";
    }
}

}  // namespace
