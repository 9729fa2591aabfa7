// The comparison text as the window takes it: every line ends in the line end asked for.
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/compare_files.h"
#include "data/values_source.h"
#include "sav_fixture.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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

#if defined(__linux__)
/* The pages of the view from offset on that are in memory, by the system's word. */
static size_t ResidentPages(const SavFile &file, uint64_t offset)
{
    const uint64_t page = (uint64_t)sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident((size_t)((file.size - offset + page - 1) / page));
    EXPECT_EQ(mincore((void *)(file.view + offset), (size_t)(file.size - offset), resident.data()), 0);
    size_t count = 0;
    for (unsigned char in_memory : resident)
        count += in_memory & 1;
    return count;
}

/* A compare that tells its figures maps its files without reading them at once: a large
   file not yet in memory was read whole inside the mapping, seconds before the first
   figure. The file's far half is a hole never read, so nothing but the mapping reads it;
   mapped at once, it shows that this system tells a hole's pages read. */
TEST(CompareFiles, AToldReadingMapsTheFileWithoutReadingIt)
{
    const uint64_t size = 256u << 20;
    struct Row {
        const char *name;
        bool in_steps;
    } rows[] = {{"at once", false}, {"in steps", true}};
    for (const Row &row : rows) {
        uint64_t written = 0;
        std::string path = WriteFilledSav(std::string("mapped-") + (row.in_steps ? "steps" : "once") + ".sav", 800,
                                          &written);
        ASSERT_EQ(truncate(path.c_str(), (off_t)size), 0) << row.name;
        ValuesSource source;
        ASSERT_EQ(OpenValuesSource(path.c_str(), &source, row.in_steps), SAV_OK) << row.name;
        ASSERT_TRUE(source.readable) << row.name << ": " << source.problem;
        size_t resident = ResidentPages(source.file, size / 2);
        CloseValuesSource(&source);
        if (!row.in_steps && resident == 0)
            GTEST_SKIP() << "this file system reads no page of a hole at mapping";
        EXPECT_EQ(resident > 0, !row.in_steps) << row.name << ": 0x" << std::hex << resident << " pages";
    }
}
#endif

}  // namespace
