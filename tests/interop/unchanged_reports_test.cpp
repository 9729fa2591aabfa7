/* The plain report of files that every release before read right, byte for byte as the
   program before the counts of very long strings, zlib files and big-endian files were
   mended printed it: the mends change no other file's report. The files are the sample
   and seeds kept in the source tree, and a file Debian ships, so the reports hold still
   from run to run. */
#include <string>

#include <gtest/gtest.h>

#include "cli_process.h"

namespace {

// Runs the program with --crlf on each file of a fixed table and compares the complete output with
// the text stored for it. A table row holds only what follows the path, because the path depends
// on where the source tree lies; the test builds the full path, runs the program on it and puts
// the same path in front of the stored body. The checks don't stop at the first mismatch, so one
// run names every file whose report has changed.
const int kToolSeconds = 60;

// The numbers in a body hang together, which helps when adding or checking a row. Header and
// dictionary lengths add up to the offset where the data begin, and that offset, the data length
// and the distance to the end add up to the file size. For samples/example.sav, 176 + 684 = 860,
// which is 35C in hex, and 860 + 176 + 0 = 1036. For fixture1, 176 + 188 = 364, or 16C, and 364 +
// 9 + 2 = 375.
struct UnchangedReport {
    // The first character decides: a leading slash means the path is used as it stands, anything
    // else is taken from the source tree. The one absolute row needs the R package's file
    // installed on the machine, as the loop has no skip for an absent file.
    const char *path;     /* in the source tree, or absolute */
    // Starts at the "@(#)" line, whose trailing blanks are part of the expected text, and runs to
    // the line end after the distance, so output beyond that fails as well. Weighted files have an
    // "index of weight variable" line where the others say "data are unweighted". That index isn't
    // a count of variables: the sample has 5 variables and index 7, which fits its case size of 56
    // bytes, or 7 pieces of 8.
    const char *body;     /* the report after its path piece */
};

/* As the program before printed them (morvanik-cli --crlf). */
const UnchangedReport kReports[] = {
        {"samples/example.sav",
         "@(#) SPSS DATA FILE GNU pspp 1.6.2 - x86_64-pc-linux-gnu    \r\n"
         "creation date        18 Dec 26\r\n"
         "creation time        15:55:21\r\n"
         "number of cases      5\r\n"
         "number of variables  5\r\n"
         "case size            56 bytes\r\n"
         "file size            1036 bytes\r\n"
         "index of weight variable  7\r\n"
         "data are compressed\r\n"
         "\r\n"
         "CRC32 of header      B373B4D6 (length: 176 bytes)\r\n"
         "CRC32 of dictionary  895643C2 (length: 684 bytes)\r\n"
         "CRC32 of data        145304E6 (length: 176 bytes)\r\n"
         "\r\n"
         "file offset of begin data        0000035C\r\n"
         "distance end data from end file  0 bytes\r\n"},
        {"tests/fuzz/corpus/analysis/fixture0",
         "@(#) SPSS DATA FILE MORVANIK TEST FIXTURE                   \r\n"
         "creation date        18 Dec 26\r\n"
         "creation time        12:34:56\r\n"
         "number of cases      no information\r\n"
         "number of variables  0\r\n"
         "case size            0 bytes\r\n"
         "file size            184 bytes\r\n"
         "data are unweighted\r\n"
         "data are compressed\r\n"
         "\r\n"
         "CRC32 of header      56433177 (length: 176 bytes)\r\n"
         "CRC32 of dictionary  DDDFE98C (length: 8 bytes)\r\n"
         "CRC32 of data        FFFFFFFF (length: 0 bytes)\r\n"
         "\r\n"
         "file offset of begin data        000000B8\r\n"
         "distance end data from end file  0 bytes\r\n"},
        {"tests/fuzz/corpus/analysis/fixture1",
         "@(#) SPSS DATA FILE MORVANIK TEST FIXTURE                   \r\n"
         "creation date        18 Dec 26\r\n"
         "creation time        12:34:56\r\n"
         "number of cases      2\r\n"
         "number of variables  2\r\n"
         "case size            32 bytes\r\n"
         "file size            375 bytes\r\n"
         "index of weight variable  4\r\n"
         "data are compressed\r\n"
         "\r\n"
         "CRC32 of header      D4F3A4B4 (length: 176 bytes)\r\n"
         "CRC32 of dictionary  A3AF4EB9 (length: 188 bytes)\r\n"
         "CRC32 of data        8D38AD0D (length: 9 bytes)\r\n"
         "\r\n"
         "file offset of begin data        0000016C\r\n"
         "distance end data from end file  2 bytes\r\n"},
        {"tests/fuzz/corpus/analysis/fixture3",
         "@(#) SPSS DATA FILE MORVANIK TEST FIXTURE                   \r\n"
         "creation date        18 Dec 26\r\n"
         "creation time        12:34:56\r\n"
         "number of cases      2\r\n"
         "number of variables  0\r\n"
         "case size            8000 bytes\r\n"
         "file size            375 bytes\r\n"
         "index of weight variable  4\r\n"
         "data are compressed\r\n"
         "\r\n"
         "CRC32 of header      94DF8A79 (length: 176 bytes)\r\n"
         "CRC32 of dictionary  A3AF4EB9 (length: 188 bytes)\r\n"
         "CRC32 of data        8D38AD0D (length: 9 bytes)\r\n"
         "\r\n"
         "file offset of begin data        0000016C\r\n"
         "distance end data from end file  2 bytes\r\n"},
        {"tests/fuzz/corpus/analysis/fixture4",
         "@(#) SPSS DATA FILE MORVANIK TEST FIXTURE                   \r\n"
         "creation date        18 Dec 26\r\n"
         "creation time        12:34:56\r\n"
         "number of cases      no information\r\n"
         "number of variables  0\r\n"
         "case size            8 bytes\r\n"
         "file size            224 bytes\r\n"
         "data are unweighted\r\n"
         "data are compressed\r\n"
         "\r\n"
         "CRC32 of header      9009F1CF (length: 176 bytes)\r\n"
         "CRC32 of dictionary  1699F25F (length: 48 bytes)\r\n"
         "CRC32 of data        FFFFFFFF (length: 0 bytes)\r\n"
         "\r\n"
         "file offset of begin data        000000E0\r\n"
         "distance end data from end file  0 bytes\r\n"},
        {"tests/fuzz/corpus/records/pspp_999_cases.sav",
         "@(#) SPSS DATA FILE GNU pspp 1.6.2 - x86_64-pc-linux-gnu    \r\n"
         "creation date        18 Dec 26\r\n"
         "creation time        20:44:36\r\n"
         "number of cases      999\r\n"
         "number of variables  1\r\n"
         "case size            8 bytes\r\n"
         "file size            8186 bytes\r\n"
         "data are unweighted\r\n"
         "data are compressed\r\n"
         "\r\n"
         "CRC32 of header      8E012F72 (length: 176 bytes)\r\n"
         "CRC32 of dictionary  08EC52CA (length: 226 bytes)\r\n"
         "CRC32 of data        F01A6E3C (length: 7784 bytes)\r\n"
         "\r\n"
         "file offset of begin data        00000192\r\n"
         "distance end data from end file  0 bytes\r\n"},
        {"tests/fuzz/corpus/records/pspp_display_width_999.sav",
         "@(#) SPSS DATA FILE GNU pspp 1.6.2 - x86_64-pc-linux-gnu    \r\n"
         "creation date        18 Dec 26\r\n"
         "creation time        20:44:36\r\n"
         "number of cases      2\r\n"
         "number of variables  2\r\n"
         "case size            16 bytes\r\n"
         "file size            498 bytes\r\n"
         "data are unweighted\r\n"
         "data are compressed\r\n"
         "\r\n"
         "CRC32 of header      6B2A9FEF (length: 176 bytes)\r\n"
         "CRC32 of dictionary  8D58EE28 (length: 180 bytes)\r\n"
         "CRC32 of data        B2B422B2 (length: 142 bytes)\r\n"
         "\r\n"
         "file offset of begin data        00000164\r\n"
         "distance end data from end file  0 bytes\r\n"},
        {"tests/fuzz/corpus/records/pspp_from_csv.sav",
         "@(#) SPSS DATA FILE GNU pspp 1.6.2 - x86_64-pc-linux-gnu    \r\n"
         "creation date        18 Dec 26\r\n"
         "creation time        20:44:36\r\n"
         "number of cases      5\r\n"
         "number of variables  5\r\n"
         "case size            80 bytes\r\n"
         "file size            1247 bytes\r\n"
         "data are unweighted\r\n"
         "data are compressed\r\n"
         "\r\n"
         "CRC32 of header      9F4B2EE7 (length: 176 bytes)\r\n"
         "CRC32 of dictionary  77DDEB85 (length: 847 bytes)\r\n"
         "CRC32 of data        E2777254 (length: 224 bytes)\r\n"
         "\r\n"
         "file offset of begin data        000003FF\r\n"
         "distance end data from end file  0 bytes\r\n"},
        {"tests/fuzz/corpus/records/readstat_999_cases.sav",
         "@(#) SPSS DATA FILE - https://github.com/WizardMac/ReadStat \r\n"
         "creation date        18 Dec 26\r\n"
         "creation time        20:44:36\r\n"
         "number of cases      999\r\n"
         "number of variables  1\r\n"
         "case size            8 bytes\r\n"
         "file size            15159 bytes\r\n"
         "data are unweighted\r\n"
         "data are compressed\r\n"
         "\r\n"
         "CRC32 of header      D98AFC15 (length: 176 bytes)\r\n"
         "CRC32 of dictionary  70E547AC (length: 199 bytes)\r\n"
         "CRC32 of data        1E0E865D (length: 14784 bytes)\r\n"
         "\r\n"
         "file offset of begin data        00000177\r\n"
         "distance end data from end file  0 bytes\r\n"},
        {"tests/fuzz/corpus/records/readstat_from_csv.sav",
         "@(#) SPSS DATA FILE - https://github.com/WizardMac/ReadStat \r\n"
         "creation date        18 Dec 26\r\n"
         "creation time        20:44:36\r\n"
         "number of cases      5\r\n"
         "number of variables  5\r\n"
         "case size            80 bytes\r\n"
         "file size            1177 bytes\r\n"
         "data are unweighted\r\n"
         "data are compressed\r\n"
         "\r\n"
         "CRC32 of header      9CADAB35 (length: 176 bytes)\r\n"
         "CRC32 of dictionary  74E9ACCA (length: 753 bytes)\r\n"
         "CRC32 of data        D3973EF5 (length: 243 bytes)\r\n"
         "\r\n"
         "file offset of begin data        000003A1\r\n"
         "distance end data from end file  5 bytes\r\n"},
        /* Debian's r-cran-foreign: SPSS 6.1 for Windows. */
        {"/usr/lib/R/library/foreign/files/electric.sav",
         "@(#) SPSS DATA FILE MS WINDOWS Release 6.1                  \r\n"
         "creation date        30 Apr 96\r\n"
         "creation time        15:55:19\r\n"
         "number of cases      240\r\n"
         "number of variables  13\r\n"
         "case size            104 bytes\r\n"
         "file size            12388 bytes\r\n"
         "data are unweighted\r\n"
         "data are compressed\r\n"
         "\r\n"
         "CRC32 of header      C1AB2631 (length: 176 bytes)\r\n"
         "CRC32 of dictionary  9D6D9CF1 (length: 1308 bytes)\r\n"
         "CRC32 of data        810358D6 (length: 10904 bytes)\r\n"
         "\r\n"
         "file offset of begin data        000005CC\r\n"
         "distance end data from end file  0 bytes\r\n"},
};

// The stored texts hold checksums, sizes and creation times of the very bytes on disk. Writing one
// of these files anew, even with the same cases, can therefore change its report, and its row must
// then change with it. Rows with no data bytes, fixture0 and fixture4, expect FFFFFFFF as the data
// checksum. Fixture1 and fixture3 share their dictionary and data checksums and differ in the
// header's, with case sizes of 32 and 8000 bytes.
TEST(UnchangedReports, FilesReadRightBeforeKeepTheirReportsByteForByte)
{
    // Each row is a separate run of the program, so no state passes from one file to the next and
    // the order of the table doesn't matter.
    for (const UnchangedReport &row : kReports) {
        // For example, "samples/example.sav" becomes the source directory, a slash and that name,
        // while "/usr/lib/R/..." is left alone. The result doesn't depend on the directory the
        // test is started from, provided MORVANIK_SOURCE_DIR is absolute.
        std::string path = row.path[0] == '/' ? row.path : std::string(MORVANIK_SOURCE_DIR) + "/" + row.path;
        // The bodies spell every line end as \r\n, so the option has to stay for the texts to
        // match.
        ProcessRun run = RunMorvanikCli({"--crlf", path}, kToolSeconds);
        // A failed status doesn't end the row: the output is still compared below, and the message
        // here adds what the program wrote to its error stream.
        EXPECT_EQ(run.status, 0) << row.path << ": " << run.err;
        // The report opens with an empty line, the path and another empty line. The path has to be
        // the very string passed to the program, not row.path, since for files in the source tree
        // the two differ.
        std::string expected = "\r\n" + path + "\r\n\r\n" + row.body;
        // Both sides go through the same function, so what is compared, and shown on a mismatch,
        // has the same form on each side. Keep them paired if one is changed.
        EXPECT_EQ(ShowLineEnds(run.out), ShowLineEnds(expected)) << row.path;
    }
}

}  // namespace
