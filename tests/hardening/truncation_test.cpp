/* Files that shrink after the analysis has mapped them: the reads of the lost pages
   must end in the CRC read error, with the file and its view released. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "data/batch_starts.h"
#include "data/data_check.h"
#include "data/values_compare.h"
#include "data/values_fingerprint.h"
#include "data/values_source.h"
#include "dictionary/record_reader.h"
#include "report/report.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"
#include "sav/test_seams.h"

namespace {

const size_t kPage = 4096;

/* What the seam does to the file once it is mapped. */
off_t g_truncate_to = -1;

void TruncateAfterMap(const char *path)
{
    if (g_truncate_to >= 0 && truncate(path, g_truncate_to) != 0)
        ADD_FAILURE() << "truncate " << path << " failed";
}

int CountOpenDescriptors()
{
    DIR *dir = opendir("/proc/self/fd");
    if (dir == NULL)
        return -1;
    int count = 0;
    while (readdir(dir) != NULL)
        count++;
    closedir(dir);
    return count;
}

bool IsMapped(const std::string &path)
{
    FILE *maps = fopen("/proc/self/maps", "r");
    if (maps == NULL)
        return false;
    char line[4096 + 256];
    bool found = false;
    while (!found && fgets(line, sizeof line, maps) != NULL)
        found = strstr(line, path.c_str()) != NULL;
    fclose(maps);
    return found;
}

struct TruncationCase {
    const char *name;
    Bytes bytes;
    off_t truncate_to;   /* -1: left alone */
    int expected;
};

class TruncationTest : public testing::Test {
protected:
    void SetUp() override { g_after_map_seam = TruncateAfterMap; }
    void TearDown() override
    {
        g_after_map_seam = NULL;
        g_truncate_to = -1;
    }
};

TEST_F(TruncationTest, LostPagesGiveTheCrcReadErrorAndReleaseEverything)
{
    const TruncationCase cases[] = {
        {"left alone", SeveralPages(0), -1, SAV_OK},
        {"uncompressed, data pages gone", SeveralPages(0), (off_t)kPage, SAV_ERROR_CRC},
        {"uncompressed, cut inside a page", SeveralPages(0), (off_t)(kPage + 100), SAV_ERROR_CRC},
        {"compressed, end-of-data search meets the lost page", SeveralPages(1), (off_t)kPage, SAV_ERROR_CRC},
        {"emptied, the termination scan meets the lost page", SeveralPages(0), 0, SAV_ERROR_CRC},
        {"last page gone", SeveralPages(0), (off_t)(3 * kPage), SAV_ERROR_CRC},
    };
    for (const TruncationCase &c : cases) {
        std::string path = WriteTempFile(std::string("truncated_") + std::to_string(getpid()) + ".sav", c.bytes);
        g_truncate_to = c.truncate_to;
        int descriptors = CountOpenDescriptors();
        SavAnalysis analysis;
        int code = AnalyzePathMapped(path.c_str(), &analysis);
        EXPECT_EQ(code, c.expected) << c.name << ": " << SavResultMessage(code);
        EXPECT_EQ(CountOpenDescriptors(), descriptors) << c.name << ": a descriptor stayed open";
        EXPECT_FALSE(IsMapped(path)) << c.name << ": the view stayed mapped";
        remove(path.c_str());
    }
}

/* The record reader copies the dictionary out of the mapping under the guard and walks
   the copy; a page lost under that copy is the same read error as under the CRC. */
TEST_F(TruncationTest, RecordReaderCopyMeetsTheLostPage)
{
    const TruncationCase cases[] = {
        {"left alone", SeveralPages(0), -1, SAV_OK},
        {"emptied, the first copy meets the lost page", SeveralPages(0), 0, SAV_ERROR_CRC},
        {"cut inside the first page", SeveralPages(0), 100, SAV_ERROR_CRC},
    };
    for (const TruncationCase &c : cases) {
        std::string path = WriteTempFile(std::string("dictionary_") + std::to_string(getpid()) + ".sav", c.bytes);
        g_truncate_to = c.truncate_to;
        int descriptors = CountOpenDescriptors();
        SavDictionary dictionary;
        int code = ReadDictionaryFile(path.c_str(), &dictionary);
        EXPECT_EQ(code, c.expected) << c.name << ": " << SavResultMessage(code);
        EXPECT_EQ(dictionary.stop == DICTIONARY_READ_FAULT, c.expected == SAV_ERROR_CRC) << c.name << ": " << dictionary.stop_reason;
        EXPECT_EQ(CountOpenDescriptors(), descriptors) << c.name << ": a descriptor stayed open";
        EXPECT_FALSE(IsMapped(path)) << c.name << ": the view stayed mapped";
        remove(path.c_str());
    }
}

/* A mapping another reading holds, read for its values: its dictionary and data read
   under the guard as a mapping of the values' own, so lost pages are a fault, no crash. */
TEST_F(TruncationTest, ValuesOfAMappingHeldElsewhereMeetTheLostPage)
{
    struct Case {
        const char *name;
        off_t truncate_to;
        bool readable;
    };
    const Case cases[] = {
        {"left alone", -1, true},
        {"emptied, the dictionary's page lost", 0, false},
        {"data pages gone, under the dictionary's copy", (off_t)kPage, false},
        {"last page gone", (off_t)(3 * kPage), false},
    };
    for (const Case &c : cases) {
        std::string path = WriteTempFile(std::string("held_") + std::to_string(getpid()) + ".sav", SeveralPages(0));
        g_truncate_to = c.truncate_to;
        SavFile file = {};
        ASSERT_EQ(OpenSavFile(path.c_str(), UINT64_MAX, &file), SAV_OK) << c.name;
        ASSERT_EQ(MapSavFile(path.c_str(), &file), SAV_OK) << c.name;
        ValuesSource source;
        OpenValuesMapping(&file, &source);
        EXPECT_EQ(source.readable, c.readable) << c.name << ": " << source.problem;
        if (source.readable) {
            ValuesFingerprint fingerprint;
            FingerprintValues(&source, &fingerprint);
            EXPECT_EQ(fingerprint.fault.kind, DATA_FAULT_NONE) << c.name << ": " << fingerprint.problem;
        }
        CloseValuesSource(&source);
        EXPECT_TRUE(IsMapped(path)) << c.name << ": the holder's mapping is the holder's to release";
        SavFileRelease(&file);
        remove(path.c_str());
    }
}

/* After a fault the process goes on as before: the next analysis of an intact file
   succeeds, and a bus error elsewhere still kills as it always did. */
TEST_F(TruncationTest, AnalysisAfterAFaultIsUnaffected)
{
    Bytes bytes = SeveralPages(0);
    std::string path = WriteTempFile(std::string("refault_") + std::to_string(getpid()) + ".sav", bytes);
    SavAnalysis analysis;
    for (int round = 0; round < 3; round++) {
        g_truncate_to = (off_t)kPage;
        EXPECT_EQ(AnalyzePathMapped(path.c_str(), &analysis), SAV_ERROR_CRC) << "round " << round;
        g_truncate_to = -1;
        WriteTempFile(std::string("refault_") + std::to_string(getpid()) + ".sav", bytes);
        ASSERT_EQ(AnalyzePathMapped(path.c_str(), &analysis), SAV_OK) << "round " << round;
        EXPECT_EQ(analysis.file_size, (uint32_t)bytes.size()) << "round " << round;
    }
    remove(path.c_str());
}

/* One numeric variable, every case 1: uncompressed, or bytecode (the fixture's bias
   is 0, so command 1) in groups of eight commands. */
Bytes OnesFile(int32_t compression, int64_t cases)
{
    SavFixture fixture;
    fixture.compression = compression;
    fixture.records = {SavVariableRecord()};
    const unsigned char one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    for (int64_t c = 0; c < cases; c++) {
        if (compression == 0)
            fixture.data.insert(fixture.data.end(), one, one + sizeof one);
        else
            fixture.data.push_back(1);
    }
    return BuildSav(fixture);
}

/* The values compare decodes each file on a thread of its own, ahead of the compare: a
   page lost under that thread ends the file's cases at the fault, which is reported as
   on any other, and the cases before it are compared. */
TEST_F(TruncationTest, ValuesCompareMeetsTheLostPageWhileDecodingAhead)
{
    const int64_t kCases = 1 << 22;   /* 32 MiB uncompressed, 4 MiB of bytecode: several batches */
    for (int32_t compression : {0, 1}) {
        Bytes intact = OnesFile(0, kCases), cut = OnesFile(compression, kCases);
        std::string paths[2] = {WriteTempFile("intact.sav", intact), WriteTempFile("cut.sav", cut)};
        ValuesSource sources[2];
        for (int i = 0; i < 2; i++)
            ASSERT_EQ(OpenValuesSource(paths[i].c_str(), &sources[i]), SAV_OK) << paths[i];
        off_t cut_at = (off_t)(cut.size() / 2 / kPage * kPage);
        ASSERT_EQ(truncate(paths[1].c_str(), cut_at), 0);
        ValuesComparison comparison;
        CompareValues(&sources[0], &sources[1], &comparison);
        const DataFault &fault = comparison.fault[1];
        std::string where = std::string(compression == 0 ? "uncompressed" : "bytecode") + ": " + fault.text;
        EXPECT_TRUE(comparison.compared) << where;
        EXPECT_EQ(fault.kind, DATA_FAULT_READ) << where;
        EXPECT_GE(fault.offset, (uint64_t)cut_at) << where;
        EXPECT_LT(fault.offset, (uint64_t)cut.size()) << where;
        EXPECT_GT(comparison.cases[1], 0) << where;
        EXPECT_LT(comparison.cases[1], kCases) << where;
        EXPECT_EQ(fault.case_number, comparison.cases[1] + 1) << where;
        EXPECT_EQ(comparison.cases[0], kCases) << where;
        EXPECT_EQ(comparison.difference_count, 0) << where;
        EXPECT_FALSE(comparison.equal) << where;
        for (int i = 0; i < 2; i++) {
            CloseValuesSource(&sources[i]);
            remove(paths[i].c_str());
        }
    }
}

/* Killed by the signal, or stopped by the sanitizers' own report of it. */
bool DiedOfBusError(int status)
{
    return (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

TEST_F(TruncationTest, BusErrorOutsideTheAnalysisStillKills)
{
    Bytes bytes(2 * kPage, 1);
    std::string path = WriteTempFile(std::string("outside_") + std::to_string(getpid()) + ".bin", bytes);
    SavAnalysis analysis;
    g_truncate_to = -1;
    AnalyzePathMapped(path.c_str(), &analysis);
    EXPECT_EXIT(
        {
            int fd = open(path.c_str(), O_RDONLY);
            void *view = mmap(NULL, bytes.size(), PROT_READ, MAP_SHARED, fd, 0);
            if (ftruncate(fd, 0) != 0 && truncate(path.c_str(), 0) != 0)
                _exit(0);
            volatile unsigned char byte = ((const unsigned char *)view)[kPage];
            (void)byte;
            _exit(0);
        },
        DiedOfBusError, "");
    remove(path.c_str());
}

/* The walk of bytecode split into parts, each guessed from its start on a thread and
   under a guard of its own. The file, three pages mapped and then cut to one, holds 500
   groups of eight units; after them the end code's group (three more) or, cut short, a
   twelfth group; the rest of the bytes all raw codes. Guesses past the end code meet
   the lost pages and leave the count as the walk in one makes it; a walk that meets
   them itself can't count. */
TEST_F(TruncationTest, SplitBytecodeWalkMeetsTheLostPage)
{
    enum { GROUPS = 500, PAGES = 3 };
    struct Row {
        const char *name;
        bool end_code;
        BytecodeWalkPlan plan;
        bool counted;
        uint64_t units;
    } rows[] = {
        {"end code, in one", true, {PAGES * kPage, 1, true}, true, GROUPS * 8 + 3},
        {"end code, a part a page", true, {kPage, 3, true}, true, GROUPS * 8 + 3},
        {"end code, parts across the cut", true, {kPage / 2 + 8, 2, true}, true, GROUPS * 8 + 3},
        {"the walk meets the cut, in one", false, {PAGES * kPage, 1, true}, false, 0},
        {"the walk meets the cut, a part a page", false, {kPage, 3, true}, false, 0},
    };
    for (const Row &row : rows) {
        Bytes bytes(PAGES * kPage, 253);
        for (size_t at = 0; at < GROUPS * 8; at++)
            bytes[at] = 1;
        const unsigned char last[8] = {1, 1, 1, 252, 0, 0, 0, 0};
        if (row.end_code)
            std::copy(last, last + sizeof last, bytes.begin() + GROUPS * 8);
        else
            std::fill(bytes.begin() + GROUPS * 8, bytes.begin() + kPage, 1);
        std::string path = WriteTempFile(std::string("split_walk_") + std::to_string(getpid()) + ".bin", bytes);
        int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << row.name;
        void *view = mmap(NULL, bytes.size(), PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        ASSERT_NE(view, MAP_FAILED) << row.name;
        ASSERT_EQ(truncate(path.c_str(), (off_t)kPage), 0) << row.name;
        BytecodeUnits counted = {0, false};
        bool read = CountBytecodeUnits((const unsigned char *)view, bytes.size(), 0, &row.plan, &counted);
        EXPECT_EQ(read, row.counted) << row.name;
        if (row.counted) {
            EXPECT_EQ(counted.units, row.units) << row.name;
            EXPECT_FALSE(counted.cut) << row.name;
        }
        munmap(view, bytes.size());
        remove(path.c_str());
    }
}

/* The batch starts of bytecode walked by parts side by side, on a mapping cut to half its
   pages after mapping: the walkers that meet the lost pages leave their parts, and the
   starts found are those of the whole file up to before the cut, and no more. */
TEST_F(TruncationTest, BatchStartsWalkedSideBySideStopBeforeTheLostPages)
{
    const size_t kGroups = 600000;   /* 24 bytes a group: past the size the walk is split from */
    const unsigned char group[24] = {1, 253, 1, 1, 253, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 253, 253, 253, 253, 253, 253, 253, 253};
    Bytes bytes;
    for (size_t g = 0; g < kGroups; g++)
        bytes.insert(bytes.end(), group, group + sizeof group);
    const unsigned char last[8] = {1, 252, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), last, last + sizeof last);
    DataLayout layout = {};
    layout.compression = DATA_BYTECODE;
    layout.file_size = bytes.size();
    layout.case_units = 3;
    layout.case_count = -1;
    const uint64_t kBatchUnits = 3 * 1000;
    std::vector<GroupStart> whole;
    GroupStart start = FirstGroupStart(&layout), next;
    whole.push_back(start);
    while (SkipUnits(bytes.data(), bytes.size(), &layout, &start, kBatchUnits, &next)) {
        whole.push_back(next);
        start = next;
    }
    std::string path = WriteTempFile(std::string("batch_starts_") + std::to_string(getpid()) + ".bin", bytes);
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    void *view = mmap(NULL, bytes.size(), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(view, MAP_FAILED);
    uint64_t cut_at = bytes.size() / 2 / kPage * kPage;
    ASSERT_EQ(truncate(path.c_str(), (off_t)cut_at), 0);
    BatchStarts finder;
    BatchStartsPlan plan;
    plan.walkers = 4;
    OpenBatchStarts((const unsigned char *)view, bytes.size(), &layout, kBatchUnits, &plan, &finder);
    EXPECT_TRUE(finder.split);
    size_t found = 0;
    while (NextBatchStart(&finder, &start)) {
        ASSERT_LT(found, whole.size());
        EXPECT_EQ(start.group_offset, whole[found].group_offset) << "start " << found;
        EXPECT_EQ(start.index, whole[found].index) << "start " << found;
        EXPECT_LT(start.group_offset, cut_at) << "start " << found;
        found++;
    }
    CloseBatchStarts(&finder);
    EXPECT_GT(found, 1u);
    EXPECT_LT(found, whole.size());
    munmap(view, bytes.size());
    remove(path.c_str());
}

}  // namespace
