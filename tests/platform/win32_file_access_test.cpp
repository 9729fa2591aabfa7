/* The Win32 file layer under the analysis: sharing with other handles, and paths
   that name something other than a plain file. */
#include <windows.h>

#include <gtest/gtest.h>

#include "sav/sav_analysis.h"
#include "sav_fixture.h"

namespace {

struct SharingRow {
    const char *name;
    DWORD access;     /* of the handle that another party holds open */
    DWORD share;
    int expected;
};

/* The analysis opens for reading and shares only reading, so it gets in wherever the
   other handle lets readers in and doesn't itself write. */
const SharingRow kSharingRows[] = {
    {"reader sharing nothing", GENERIC_READ, 0, SAV_ERROR_OPEN},
    {"writer sharing nothing", GENERIC_READ | GENERIC_WRITE, 0, SAV_ERROR_OPEN},
    {"reader sharing reading", GENERIC_READ, FILE_SHARE_READ, SAV_OK},
    {"reader sharing reading and writing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, SAV_OK},
    {"writer sharing reading", GENERIC_WRITE, FILE_SHARE_READ, SAV_ERROR_OPEN},
    {"writer sharing reading and writing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, SAV_ERROR_OPEN},
};

Bytes SmallSav()
{
    SavFixture fixture;
    fixture.records.resize(2);
    fixture.data = Bytes(16, 0x20);
    return BuildSav(fixture);
}

TEST(Win32FileAccess, FileHeldOpenByAnotherHandle)
{
    std::string path = WriteTempFile("win32_sharing.sav", SmallSav());
    SavAnalysis analysis;
    ASSERT_EQ(AnalyzePathMapped(path.c_str(), &analysis), SAV_OK) << "file on its own";
    for (const SharingRow &row : kSharingRows) {
        HANDLE other = CreateFileA(path.c_str(), row.access, row.share, NULL, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, NULL);
        ASSERT_NE(other, INVALID_HANDLE_VALUE) << row.name << ": the other handle";
        EXPECT_EQ(AnalyzePathMapped(path.c_str(), &analysis), row.expected) << row.name;
        CloseHandle(other);
    }
    /* Each refusal is of that moment only: once the other handle is gone, the file
       opens again, and nothing of the failed attempts stays held. */
    EXPECT_EQ(AnalyzePathMapped(path.c_str(), &analysis), SAV_OK) << "after the other handles closed";
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "the analysis left the file open";
}

TEST(Win32FileAccess, SharingViolationLeavesTheRecordAlone)
{
    std::string path = WriteTempFile("win32_untouched.sav", SmallSav());
    HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    SavAnalysis analysis;
    memset(&analysis, 0xA5, sizeof analysis);
    SavAnalysis before = analysis;
    EXPECT_EQ(AnalyzePathMapped(path.c_str(), &analysis), SAV_ERROR_OPEN);
    EXPECT_EQ(memcmp(&analysis, &before, sizeof analysis), 0) << "the record was written";
    CloseHandle(other);
    DeleteFileA(path.c_str());
}

struct PathRow {
    const char *name;
    std::string path;
    int expected;
};

TEST(Win32FileAccess, PathsThatAreNoPlainFile)
{
    char directory[MAX_PATH];
    DWORD length = GetTempPathA(sizeof directory, directory);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof directory);
    const PathRow rows[] = {
        {"a directory", directory, SAV_ERROR_OPEN},
        {"no such file", std::string(directory) + "morvanik_no_such_file.sav", SAV_ERROR_OPEN},
        {"the null device", "NUL", SAV_ERROR_SIZE},
    };
    for (const PathRow &row : rows) {
        SavAnalysis analysis;
        EXPECT_EQ(AnalyzePathMapped(row.path.c_str(), &analysis), row.expected)
            << row.name << " (" << row.path << ")";
    }
}

}  // namespace
