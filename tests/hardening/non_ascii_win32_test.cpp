/* Under Windows (and Wine), the core's paths are UTF-8 whatever the ANSI code page:
   names in any script reach the file and the report, with the header texts' bytes
   beside them unchanged. */
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "report/report.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

namespace {

struct NameRow {
    const char *script;
    const wchar_t *wide;   /* the name as the system holds it */
    const char *utf8;      /* and as the core is given it */
};

const NameRow kNames[] = {
    {"cp1252", L"donn\u00E9es \u00FC", "donn\xC3\xA9" "es \xC3\xBC"},
    {"Greek", L"\u0394\u03B5\u03B4\u03BF\u03BC\u03AD\u03BD\u03B1", "\xCE\x94\xCE\xB5\xCE\xB4\xCE\xBF\xCE\xBC\xCE\xAD\xCE\xBD\xCE\xB1"},
    {"Chinese", L"\u6570\u636E", "\xE6\x95\xB0\xE6\x8D\xAE"},
    {"emoji", L"\U0001F4CA", "\xF0\x9F\x93\x8A"},
};

std::string TempFolder()
{
    char temp[MAX_PATH];
    DWORD length = GetTempPathA(sizeof temp, temp);
    return length > 0 && length < sizeof temp ? std::string(temp, length) : std::string();
}

bool WriteWideFile(const std::wstring &path, const Bytes &bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool complete = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, NULL) && written == bytes.size();
    CloseHandle(file);
    return complete;
}

TEST(NonAsciiWin32, Utf8PathsInEveryScriptAndHeaderBytesArriveUnchanged)
{
    std::string temp = TempFolder();
    ASSERT_FALSE(temp.empty());
    std::wstring wide_temp(temp.begin(), temp.end());  /* the temporary folder is ASCII */
    SavFixture fixture;
    fixture.product = "@(#) SPSS DATA FILE \xE9\xE8\xEA \x80\x9F\xFF";
    fixture.creation_date = "18 D\xE9" "c 26";
    Bytes bytes = BuildSav(fixture);
    std::string product = fixture.product + std::string(SAV_PRODUCT_NAME_SIZE - fixture.product.size(), ' ');

    for (const NameRow &row : kNames) {
        std::wstring folder = wide_temp + row.wide;
        CreateDirectoryW(folder.c_str(), NULL);
        std::wstring file = folder + L"\\" + row.wide + L".sav";
        ASSERT_TRUE(WriteWideFile(file, bytes)) << row.script;
        /* Relative to the temporary folder, so that the report's full form is made. */
        SetCurrentDirectoryW(wide_temp.c_str());
        std::string relative = std::string(row.utf8) + "\\" + row.utf8 + ".sav";
        std::string expected_start = "\r\n" + temp + relative + "\r\n\r\n" + product + "\r\ncreation date        " +
                                     fixture.creation_date + "\r\n";

        SavAnalysis analysis;
        EXPECT_EQ(AnalyzePathMapped(relative.c_str(), &analysis), SAV_OK) << row.script << ": " << HexBytes(relative);
        std::string report;
        FormatReport(&analysis, relative.c_str(), AppendToString, &report);
        EXPECT_EQ(report.substr(0, expected_start.size()), expected_start)
            << row.script << "\ngot:      " << HexBytes(report.substr(0, expected_start.size()))
            << "\nexpected: " << HexBytes(expected_start);
        DeleteFileW(file.c_str());
        RemoveDirectoryW(folder.c_str());
    }
}

/* Through the ANSI functions "\xFC" named a file, and a name outside the code page a
   different one by best fit; as UTF-8 neither is taken for a name it doesn't spell. */
TEST(NonAsciiWin32, CodePageBytesOpenNoFile)
{
    std::string temp = TempFolder();
    ASSERT_FALSE(temp.empty());
    std::wstring wide_temp(temp.begin(), temp.end());
    SavFixture fixture;
    Bytes bytes = BuildSav(fixture);
    const std::wstring names[] = {L"M\u00FCller.sav", L"L\u00F3dz.sav"};
    for (const std::wstring &name : names)
        ASSERT_TRUE(WriteWideFile(wide_temp + name, bytes));
    SavAnalysis analysis;
    EXPECT_EQ(AnalyzePathMapped((temp + "M\xFCller.sav").c_str(), &analysis), SAV_ERROR_OPEN) << "cp1252 bytes";
    EXPECT_EQ(AnalyzePathMapped((temp + "M\xC3\xBCller.sav").c_str(), &analysis), SAV_OK) << "the same name in UTF-8";
    EXPECT_EQ(AnalyzePathMapped((temp + "\xC5\x81\xC3\xB3" "d\xC5\xBA.sav").c_str(), &analysis), SAV_ERROR_OPEN)
        << "\xC5\x81\xC3\xB3" "d\xC5\xBA.sav opened L\xC3\xB3" "dz.sav";
    for (const std::wstring &name : names)
        DeleteFileW((wide_temp + name).c_str());
}

}  // namespace
