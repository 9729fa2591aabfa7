/* The Windows build of the analysis over a file that shrinks once mapped. Windows itself
   refuses to cut a mapped file, but under Wine the Linux kernel does it for us, and the
   lost page reaches the program as Wine's exception for it. */
#include <windows.h>

#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "sav/sav_analysis.h"
#include "sav_fixture.h"
#include "sav/test_seams.h"

namespace {

typedef char *(CDECL *WineUnixFileName)(LPCWSTR dos_name);

const long kLinuxTruncate = 76;   /* x86-64 system call number */
const long kPage = 4096;

WineUnixFileName FindWine()
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel == NULL ? NULL : (WineUnixFileName)(void *)GetProcAddress(kernel, "wine_get_unix_file_name");
}

/* truncate(2) of the host, below Wine: no Windows call can cut a mapped file. */
long HostTruncate(const char *unix_path, long length)
{
    long result;
    asm volatile("syscall" : "=a"(result) : "a"(kLinuxTruncate), "D"(unix_path), "S"(length) : "rcx", "r11", "memory");
    return result;
}

long g_truncate_to = -1;

void TruncateAfterMap(const char *path)
{
    WCHAR wide[MAX_PATH];
    if (g_truncate_to < 0 || MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) == 0)
        return;
    char *unix_path = FindWine()(wide);
    if (unix_path == NULL || HostTruncate(unix_path, g_truncate_to) != 0)
        ADD_FAILURE() << "could not truncate " << path;
    HeapFree(GetProcessHeap(), 0, unix_path);
}

TEST(WineTruncation, LostPagesGiveTheCrcReadErrorAndReleaseTheFile)
{
    if (FindWine() == NULL)
        GTEST_SKIP() << "not under Wine: Windows gives no way of cutting a mapped file";
    struct Row {
        const char *name;
        int32_t compression;
        long truncate_to;
        int expected;
    };
    const Row rows[] = {
        {"left alone", 0, -1, SAV_OK},
        {"uncompressed, data pages gone", 0, kPage, SAV_ERROR_CRC},
        {"compressed, end-of-data search meets the lost page", 1, kPage, SAV_ERROR_CRC},
        {"emptied", 0, 0, SAV_ERROR_CRC},
    };
    g_after_map_seam = TruncateAfterMap;
    for (const Row &row : rows) {
        std::string path = WriteTempFile("wine_truncated.sav", SeveralPages(row.compression));
        g_truncate_to = row.truncate_to;
        SavAnalysis analysis;
        int code = AnalyzePathMapped(path.c_str(), &analysis);
        EXPECT_EQ(code, row.expected) << row.name << ": " << SavResultMessage(code);
        /* Not shared: opening succeeds only once the analysis has closed the file and
           its mapping. */
        HANDLE alone = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, NULL);
        EXPECT_NE(alone, INVALID_HANDLE_VALUE) << row.name << ": the file is still held";
        if (alone != INVALID_HANDLE_VALUE)
            CloseHandle(alone);
        EXPECT_NE(DeleteFileA(path.c_str()), 0) << row.name << ": the file can't be deleted";
    }
    g_after_map_seam = NULL;
}

}  // namespace
