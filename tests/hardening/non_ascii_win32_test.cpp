/* Under Windows (and Wine), paths are bytes of the ANSI code page: those above 127
   reach the report unchanged, with the header texts beside them. */
#include <windows.h>

#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "report/report.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

namespace {

const UINT kWesternEuropean = 1252;
const UINT kUtf8 = 65001;

/* "données ü" in the code page that the A functions speak, or empty if it has none. */
std::string AccentedName(UINT code_page)
{
    if (code_page == kWesternEuropean)
        return "donn\xE9" "es \xFC";
    if (code_page == kUtf8)
        return "donn\xC3\xA9" "es \xC3\xBC";
    return "";
}

TEST(NonAsciiWin32, AnsiPathAndHeaderTextsArriveByteForByte)
{
    UINT code_page = GetACP();
    std::string accented = AccentedName(code_page);
    if (accented.empty())
        GTEST_SKIP() << "ANSI code page " << code_page << " has no test name here";

    char temp[MAX_PATH];
    DWORD length = GetTempPathA(sizeof temp, temp);
    ASSERT_TRUE(length > 0 && length < sizeof temp);
    std::string folder = std::string(temp) + accented;
    CreateDirectoryA(folder.c_str(), NULL);
    std::string path = folder + "\\" + accented + ".sav";

    SavFixture fixture;
    fixture.product = "@(#) SPSS DATA FILE \xE9\xE8\xEA \x80\x9F\xFF";
    fixture.creation_date = "18 D\xE9" "c 26";
    Bytes bytes = BuildSav(fixture);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, NULL);
    CloseHandle(file);
    ASSERT_EQ(written, (DWORD)bytes.size());

    char full[MAX_PATH];
    ASSERT_GT(GetFullPathNameA(path.c_str(), sizeof full, full, NULL), 0u);
    EXPECT_NE(std::string(full).find(accented + "\\" + accented + ".sav"), std::string::npos)
        << "the full form lost the accented bytes: " << HexBytes(full);
    std::string product = fixture.product + std::string(SAV_PRODUCT_NAME_SIZE - fixture.product.size(), ' ');
    std::string expected_start = "\r\n" + std::string(full) + "\r\n\r\n" + product + "\r\ncreation date        " +
                                 fixture.creation_date + "\r\n";

    SavAnalysis analysis;
    ASSERT_EQ(AnalyzeSavFile(path.c_str(), &analysis), SAV_OK) << "code page " << code_page;
    std::string report;
    FormatReport(&analysis, path.c_str(), AppendToString, &report);
    EXPECT_EQ(report.substr(0, expected_start.size()), expected_start)
        << "code page " << code_page << "\ngot:      " << HexBytes(report.substr(0, expected_start.size()))
        << "\nexpected: " << HexBytes(expected_start);
    DeleteFileA(path.c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
