/* The UTF-8 paths of the core on the wide Win32 APIs: the extended-length forms that
   let CreateFileW past MAX_PATH, and a file that only such a form reaches. Wine opens
   long paths without the prefix too, so the forms themselves are checked here. */
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/full_path.h"
#include "platform/wide_path.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

namespace {

struct ExtendedRow {
    const char *name;
    std::wstring full;
    std::wstring expected;
};

TEST(ExtendedLengthPath, PrefixesOnlyFullPathsFromMaxPathOn)
{
    /* Each long path is the short head and a tail that takes it to the length named. */
    auto padded = [](const std::wstring &head, size_t length) { return head + std::wstring(length - head.size(), L'a'); };
    const std::wstring drive_259 = padded(L"C:\\data\\", MAX_PATH - 1);
    const std::wstring drive_260 = padded(L"C:\\data\\", MAX_PATH);
    const std::wstring unc_300 = padded(L"\\\\server\\share\\", 300);
    const ExtendedRow rows[] = {
        {"short drive path", L"C:\\data\\a.sav", L"C:\\data\\a.sav"},
        {"drive path of 259 characters", drive_259, drive_259},
        {"drive path of 260 characters", drive_260, L"\\\\?\\" + drive_260},
        {"lower-case drive letter", padded(L"d:\\", 300), L"\\\\?\\" + padded(L"d:\\", 300)},
        {"short UNC path", L"\\\\server\\share\\a.sav", L"\\\\server\\share\\a.sav"},
        {"long UNC path", unc_300, L"\\\\?\\UNC\\" + unc_300.substr(2)},
        {"already extended", L"\\\\?\\" + drive_260, L"\\\\?\\" + drive_260},
        {"already extended UNC", L"\\\\?\\UNC\\" + unc_300.substr(2), L"\\\\?\\UNC\\" + unc_300.substr(2)},
        {"device namespace", padded(L"\\\\.\\", 300), padded(L"\\\\.\\", 300)},
        {"object namespace", padded(L"\\??\\C:\\", 300), padded(L"\\??\\C:\\", 300)},
        {"not a full path", padded(L"data\\", 300), padded(L"data\\", 300)},
        {"drive without separator", padded(L"C:", 300), padded(L"C:", 300)},
    };
    for (const ExtendedRow &row : rows)
        EXPECT_EQ(ExtendedLengthPath(row.full), row.expected) << row.name << " (" << row.full.size() << " characters)";
}

struct Utf8Row {
    const char *name;
    const char *path;
    bool valid;
};

/* Bytes that are no UTF-8 are refused rather than read in some code page, where
   "M\xFC" would be a different name than the one meant. */
TEST(WidenPath, TakesUtf8AndNothingElse)
{
    const Utf8Row rows[] = {
        {"ASCII", "C:\\a.sav", true},
        {"two-byte sequence", "M\xC3\xBCller.sav", true},
        {"four-byte sequence (a surrogate pair)", "\xF0\x9F\x93\x8A.sav", true},
        {"cp1252 byte", "M\xFCller.sav", false},
        {"cut sequence", "\xE6\x95.sav", false},
        {"overlong slash", "\xC0\xAF.sav", false},
        {"encoded surrogate", "\xED\xA0\x80.sav", false},
    };
    for (const Utf8Row &row : rows) {
        std::wstring wide;
        EXPECT_EQ(WidenPath(row.path, &wide), row.valid) << row.name << ": " << HexBytes(row.path);
        if (!row.valid) {
            EXPECT_TRUE(wide.empty()) << row.name;
        }
    }
}

/* A folder chain whose full path passes MAX_PATH, made through the extended form. */
std::wstring MakeLongFolder(const std::wstring &base)
{
    std::wstring folder = base;
    CreateDirectoryW(folder.c_str(), NULL);
    const std::wstring part(60, L'd');
    while (folder.size() < MAX_PATH + 40) {
        folder += L"\\" + part;
        CreateDirectoryW((L"\\\\?\\" + folder).c_str(), NULL);
    }
    return folder;
}

void RemoveLongFolder(std::wstring folder, size_t base_length)
{
    while (folder.size() > base_length) {
        RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
        folder.erase(folder.rfind(L'\\'));
    }
}

TEST(Win32LongPath, FileBeyondMaxPathIsAnalysedAndNamedInFull)
{
    wchar_t temp[MAX_PATH];
    DWORD temp_length = GetTempPathW(MAX_PATH, temp);
    ASSERT_TRUE(temp_length > 0 && temp_length < MAX_PATH);
    std::wstring temp_folder(temp, temp_length - 1);  /* without its final separator */
    std::wstring base = temp_folder + L"\\morvanik_long";
    std::wstring folder = MakeLongFolder(base);
    std::wstring file = folder + L"\\long.sav";
    SavFixture fixture;
    fixture.records.resize(1);
    fixture.data = Bytes(8, 0x20);
    Bytes bytes = BuildSav(fixture);
    HANDLE handle = CreateFileW((L"\\\\?\\" + file).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), (DWORD)bytes.size(), &written, NULL);
    CloseHandle(handle);
    ASSERT_EQ(written, (DWORD)bytes.size());

    std::string path;
    ASSERT_TRUE(NarrowPath(file.c_str(), &path));
    ASSERT_GE(path.size(), (size_t)MAX_PATH);
    SavAnalysis analysis;
    EXPECT_EQ(AnalyzePathMapped(path.c_str(), &analysis), SAV_OK) << path.size() << " characters";
    EXPECT_EQ(analysis.file_size, (uint32_t)bytes.size());
    char full[MAX_PATH * 2];
    EXPECT_EQ(GetFullPath(path.c_str(), full, sizeof full), path.size());
    EXPECT_EQ(std::string(full), path) << "the full form is shown without the prefix";
    EXPECT_EQ(GetFullPath(path.c_str(), full, path.size()), 0u) << "a byte short for the terminator";

    DeleteFileW((L"\\\\?\\" + file).c_str());
    RemoveLongFolder(folder, temp_folder.size());
}

}  // namespace
