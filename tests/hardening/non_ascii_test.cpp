/* Bytes above 127, in the path and in the header texts, reach the report as they are. */
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "cli_process.h"
#include "report/report.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

namespace {

const int kSeconds = 20;

/* The first report piece for path, a physical absolute path without "." or "..". */
std::string PathPiece(const std::string &path) { return "\r\n" + path + "\r\n\r\n"; }

struct HeaderTextCase {
    const char *name;
    std::string product;
    std::string date;
    std::string time;
};

TEST(NonAscii, HeaderTextsAndPathArriveByteForByte)
{
    /* UTF-8 names in the folder and the file; Latin-1 and raw high bytes in the header. */
    std::string dir = MakeFreshDirectory("non_ascii");
    std::string folder = dir + "/donn\xC3\xA9" "es \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);

    const HeaderTextCase cases[] = {
        {"Latin-1 letters", "@(#) SPSS DATA FILE Fran\xE7" "ais \xE9\xE8\xEA \xFC\xDF", "18 D\xE9" "c 26", "12:34:56"},
        {"UTF-8 sequences", "@(#) \xC3\xA9\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9t\xC3\xA9 26", "\xE2\x80\x93:00"},
        {"every byte from 0x80 to 0xBB", std::string("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
                                                      "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"
                                                      "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
                                                      "\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB"),
         "\xBC\xBD\xBE\xBF\xC0\xC1\xC2\xC3\xC4", "\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"},
        {"0xFE and 0xFF, which the argument scan once used", "\xFE\xFE\xFF\xFF", "\xFE\xFF", "\xFF\xFE"},
    };
    int index = 0;
    for (const HeaderTextCase &c : cases) {
        SavFixture fixture;
        fixture.product = c.product;
        fixture.creation_date = c.date;
        fixture.creation_time = c.time;
        std::string path = folder + "/\xC3\xBC" "ber " + std::to_string(index++) + " \xC3\xA7" "a.sav";
        Bytes bytes = BuildSav(fixture);
        FILE *file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, (FILE *)NULL) << c.name;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);

        /* The fixture pads each text with blanks to the full width of its field. */
        std::string product = c.product + std::string(SAV_PRODUCT_NAME_SIZE - c.product.size(), ' ');
        std::string date = c.date + std::string(SAV_CREATION_DATE_SIZE - c.date.size(), ' ');
        std::string time = c.time + std::string(SAV_CREATION_TIME_SIZE - c.time.size(), ' ');
        std::string expected_start = PathPiece(path) + product + "\r\ncreation date        " + date +
                                     "\r\ncreation time        " + time + "\r\n";

        SavAnalysis analysis;
        ASSERT_EQ(AnalyzePathMapped(path.c_str(), &analysis), SAV_OK) << c.name;
        std::string report;
        FormatReport(&analysis, path.c_str(), AppendToString, &report);
        EXPECT_EQ(report.substr(0, expected_start.size()), expected_start)
            << c.name << "\ngot:      " << HexBytes(report.substr(0, expected_start.size()))
            << "\nexpected: " << HexBytes(expected_start);

        /* With --crlf the tool writes the window's bytes. */
        ProcessRun run = RunMorvanikCli({"--crlf", path}, kSeconds);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, report) << c.name << "\ngot:\n" << ShowLineEnds(run.out);

        /* Relative to the folder, the tool joins the same bytes to its working directory. */
        std::string name = path.substr(folder.size() + 1);
        ProcessRun relative = RunProcess({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" --crlf \"$3\"", "sh", folder,
                                          MORVANIK_CLI_PATH, name},
                                         kSeconds);
        EXPECT_EQ(relative.status, 0) << c.name << ": " << relative.err;
        EXPECT_EQ(relative.out, report) << c.name << " relative\ngot:\n" << ShowLineEnds(relative.out);
    }
}

/* A failure names the path as given, UTF-8 and all. */
TEST(NonAscii, FailureMessageKeepsThePath)
{
    std::string dir = MakeFreshDirectory("non_ascii_failure");
    std::string path = dir + "/\xE2\x82\xAC\xC3\xA9\xFE\xFF.sav";
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, (FILE *)NULL);
    /* Large enough for the size test, so that the magic test is the one that fails. */
    std::string text(2 * SAV_MINIMUM_FILE_SIZE, 'x');
    fputs(text.c_str(), file);
    fclose(file);
    ProcessRun run = RunMorvanikCli({path}, kSeconds);
    EXPECT_EQ(run.status, 1);
    std::string expected = std::string(SavResultMessage(SAV_ERROR_MAGIC)) + ": " + path + "\n";
    EXPECT_EQ(run.err, expected) << "got:      " << HexBytes(run.err) << "\nexpected: " << HexBytes(expected);
}

}  // namespace
