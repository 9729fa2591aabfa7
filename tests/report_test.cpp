/*
 * Checks the report text that FormatReport builds from a SavAnalysis, together with the decimal
 * and hexadecimal helpers. The report tests hand an analysis and a path to Pieces, which gathers
 * the emitted pieces in order, and Joined turns them into one text for comparison. Most analyses
 * are filled in by hand through Sample, so they exercise formatting without parsing; the last test
 * instead builds file bytes and runs the analysis first. No state is shared between tests.
 */
#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/report.h"
#include "sav/sav_analysis.h"
#include "sav_fixture.h"

namespace {

// FormatReport hands its text to a callback piece by piece. The lambda captures nothing, so it
// converts to a plain function pointer, and the destination vector has to travel through the
// context argument.
std::vector<std::string> Pieces(const SavAnalysis &analysis, const char *path)
{
    std::vector<std::string> pieces;
    FormatReport(&analysis, path, [](const char *text, void *context) {
        // push_back builds a std::string from the text, so each piece is copied before the
        // callback returns and its buffer may be reused afterwards.
        static_cast<std::vector<std::string> *>(context)->push_back(text);
    }, &pieces);
    return pieces;
}

std::string Joined(const std::vector<std::string> &pieces)
{
    std::string text;
    for (const std::string &piece : pieces)
        text += piece;
    return text;
}

#ifdef _WIN32
const char kPath[] = "C:\\data\\study.sav";
#else
const char kPath[] = "/data/study.sav";
#endif

// The sizes agree with one another: the 176-byte header plus the 288-byte dictionary gives
// data_start 464, and 464 + 3630 data bytes + 2 tail bytes gives file_size 4096. Tests change
// single fields afterwards without restoring this balance.
SavAnalysis Sample()
{
    SavAnalysis analysis;
    // Fields not assigned below stay zero; this leaves header.zlib false, which the compression
    // cases rely on.
    memset(&analysis, 0, sizeof analysis);
    // The 35 characters are copied without a terminator and the rest of the field is filled with
    // spaces, so the padding shows up in the expected product line.
    memcpy(analysis.header.product_name, "@(#) SPSS DATA FILE MS Windows 12.0", 35);
    memset(analysis.header.product_name + 35, ' ', sizeof analysis.header.product_name - 35);
    // Counted in units of 8 bytes: 9 units are reported as 72 bytes.
    analysis.header.case_units = 9;
    analysis.header.compression = 1;
    analysis.header.weight_index = 0;
    analysis.header.case_count = 1234;
    memcpy(analysis.header.creation_date, "18 Dec 26", 9);
    memcpy(analysis.header.creation_time, "09:30:00", 8);
    analysis.file_size = 4096;
    analysis.dictionary_length = 288;
    analysis.data_start = 464;
    analysis.data_length = 3630;
    analysis.tail_distance = 2;
    analysis.crc_header = 0xDEADBEEFu;
    // Zero here, and the small value below, show that CRCs keep their leading zeros: 00000000 and
    // 0000ABCD.
    analysis.crc_dictionary = 0;
    analysis.crc_data = 0x0000ABCDu;
    analysis.variable_count = 7;
    return analysis;
}

TEST(FormatReport, WholeReportByteForByte)
{
    std::vector<std::string> pieces = Pieces(Sample(), kPath);
    // An assertion that ends the test, because pieces[0] and pieces[3] are indexed below.
    ASSERT_EQ(pieces.size(), 4u);
    const std::string expected = std::string("\r\n") + kPath + "\r\n\r\n"
        "@(#) SPSS DATA FILE MS Windows 12.0                         \r\n"
        "creation date        18 Dec 26\r\n"
        "creation time        09:30:00\r\n"
        "number of cases      1234\r\n"
        "number of variables  7\r\n"
        "case size            72 bytes\r\n"
        "file size            4096 bytes\r\n"
        "data are unweighted\r\n"
        "data are compressed\r\n"
        "\r\n"
        "CRC32 of header      DEADBEEF (length: 176 bytes)\r\n"
        "CRC32 of dictionary  00000000 (length: 288 bytes)\r\n"
        "CRC32 of data        0000ABCD (length: 3630 bytes)\r\n"
        "\r\n"
        "file offset of begin data        000001D0\r\n"
        "distance end data from end file  2 bytes\r\n";
    EXPECT_EQ(Joined(pieces), expected);
    EXPECT_EQ(pieces[0], std::string("\r\n") + kPath + "\r\n\r\n");
    // The joined text cannot show where one piece ends and the next starts, so this pins a line
    // break to the front of the last piece.
    EXPECT_EQ(pieces[3].substr(0, 2), "\r\n");
}

// One altered field set and its effect on the report: present must occur in the joined text and
// absent must not. A NULL absent skips the second check.
struct LineCase {
    const char *name;
    void (*change)(SavAnalysis *);
    const char *present;
    const char *absent;
};

TEST(FormatReport, LinesThatDependOnTheValues)
{
    // Many of the present strings start and end with \r\n so that they match a whole line. The
    // absent text for uncompressed data is "are compressed", since "compressed" alone also occurs
    // inside "uncompressed". Only a case count of -1 reads "no information"; -2 is printed as a
    // number. For the wrapping case, 0x20000000 * 8 is 2^32, which leaves 0 in 32 bits.
    const LineCase cases[] = {
        {"case count -1", [](SavAnalysis *a) { a->header.case_count = -1; }, "\r\nnumber of cases      no information\r\n", NULL},
        {"case count -2", [](SavAnalysis *a) { a->header.case_count = -2; }, "\r\nnumber of cases      -2\r\n", "no information"},
        {"weight 0", [](SavAnalysis *a) { a->header.weight_index = 0; }, "\r\ndata are unweighted\r\n", "index of weight"},
        {"weight 5", [](SavAnalysis *a) { a->header.weight_index = 5; }, "\r\nindex of weight variable  5\r\n", "unweighted"},
        {"compression 1", [](SavAnalysis *a) { a->header.compression = 1; }, "\r\ndata are compressed\r\n", "uncompressed"},
        {"compression 0", [](SavAnalysis *a) { a->header.compression = 0; }, "\r\ndata are uncompressed\r\n", "are compressed"},
        {"compression 2 in a $FL2 file", [](SavAnalysis *a) { a->header.compression = 2; a->header.zlib = false; },
         "\r\ndata are uncompressed\r\n", "are compressed"},
        {"compression 2 in a $FL3 file", [](SavAnalysis *a) { a->header.compression = 2; a->header.zlib = true; },
         "\r\ndata are compressed\r\n", "uncompressed"},
        {"compression 0 in a $FL3 file", [](SavAnalysis *a) { a->header.compression = 0; a->header.zlib = true; },
         "\r\ndata are uncompressed\r\n", "are compressed"},
        {"product with a zero byte", [](SavAnalysis *a) { a->header.product_name[10] = 0; }, "\r\n\r\n@(#) SPSS \r\ncreation date", NULL},
        {"date and time with zero bytes", [](SavAnalysis *a) { a->header.creation_date[2] = 0; a->header.creation_time[0] = 0; },
         "creation date        18\r\ncreation time        \r\n", NULL},
        {"empty data", [](SavAnalysis *a) { a->data_length = 0; a->crc_data = 0xFFFFFFFFu; },
         "CRC32 of data        FFFFFFFF (length: 0 bytes)", NULL},
        {"largest unsigned sizes", [](SavAnalysis *a) { a->file_size = UINT32_MAX; a->data_length = UINT32_MAX - 184; },
         "file size            4294967295 bytes", NULL},
        {"case size wraps like a 32-bit product", [](SavAnalysis *a) { a->header.case_units = 0x20000000; },
         "case size            0 bytes", NULL},
        {"case size negative", [](SavAnalysis *a) { a->header.case_units = -1; }, "case size            -8 bytes", NULL},
    };
    for (const LineCase &c : cases) {
        // A fresh sample for each case keeps one change from leaking into the next.
        SavAnalysis analysis = Sample();
        c.change(&analysis);
        std::string text = Joined(Pieces(analysis, kPath));
        EXPECT_NE(text.find(c.present), std::string::npos) << c.name << "\n" << text;
        if (c.absent != NULL) {
            EXPECT_EQ(text.find(c.absent), std::string::npos) << c.name << "\n" << text;
        }
    }
}

// Fills the fields with long or extreme values and checks that every piece is still shorter than
// REPORT_PIECE_SIZE, leaving room for a terminator.
TEST(FormatReport, PiecesStayUnderTheBuffer)
{
    SavAnalysis analysis = Sample();
    // With no zero byte in the field, the formatter has to stop at the field's size, not at a
    // terminator.
    memset(analysis.header.product_name, 0xFF, sizeof analysis.header.product_name);
    memset(analysis.header.creation_date, '9', sizeof analysis.header.creation_date);
    memset(analysis.header.creation_time, '9', sizeof analysis.header.creation_time);
    // INT_MIN gives the longest signed text, 11 characters with its minus sign.
    analysis.header.case_count = INT_MIN;
    analysis.variable_count = INT_MIN;
    analysis.header.weight_index = INT_MIN;
    analysis.header.case_units = INT_MIN + 1;
    analysis.tail_distance = INT_MIN;
    analysis.file_size = analysis.dictionary_length = analysis.data_length = UINT32_MAX;
#ifdef _WIN32
    std::string long_path = "C:\\" + std::string(252, 'p') + ".sav";
#else
    std::string long_path = "/" + std::string(254, 'p') + ".sav";
#endif
    // Both platform forms must reach the same length: 3 + 252 + 4 on Windows and 1 + 254 + 4
    // elsewhere.
    ASSERT_EQ(long_path.size(), 259u);
    std::vector<std::string> pieces = Pieces(analysis, long_path.c_str());
    ASSERT_EQ(pieces.size(), 4u);
    for (size_t i = 0; i < pieces.size(); i++)
        EXPECT_LT(pieces[i].size(), (size_t)REPORT_PIECE_SIZE) << "piece " << i + 1;
    /* Longer than 255 characters in full: shown as given. */
    EXPECT_EQ(pieces[0], "\r\n" + long_path + "\r\n\r\n");
    // All 60 product bytes must come through unchanged, including values outside ASCII.
    EXPECT_EQ(pieces[1].substr(0, 60), std::string(60, '\xFF'));
}

struct DecimalCase {
    int32_t value;
    const char *expected;
};

TEST(FormatDecimal, WholeRange)
{
    // INT_MIN is the delicate entry, since its magnitude does not fit in a signed 32-bit integer
    // and plain negation would overflow.
    const DecimalCase cases[] = {
        {0, "0"}, {7, "7"}, {-2, "-2"}, {10, "10"}, {1073741829, "1073741829"},
        {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}, {-1, "-1"},
    };
    for (const DecimalCase &c : cases) {
        char text[DECIMAL_TEXT_SIZE];
        EXPECT_STREQ(FormatDecimal(c.value, text, sizeof text), c.expected) << "value " << Hex((uint32_t)c.value);
    }
    const struct {
        // 2147483648 is one above INT_MAX, so it would come out negative if the value were handled
        // as signed.
        uint32_t value;
        const char *expected;
    } unsigned_cases[] = {{0, "0"}, {UINT32_MAX, "4294967295"}, {2147483648u, "2147483648"}, {184, "184"}};
    for (const auto &c : unsigned_cases) {
        char text[DECIMAL_TEXT_SIZE];
        EXPECT_STREQ(FormatDecimalUnsigned(c.value, text, sizeof text), c.expected) << "value " << Hex(c.value);
    }
}

// The width is fixed at eight digits: 464 is 1D0 in hexadecimal and must appear as 000001D0.
TEST(FormatHex8, EightUpperCaseDigits)
{
    const struct {
        uint32_t value;
        const char *expected;
    } cases[] = {{0, "00000000"}, {464, "000001D0"}, {0xCBF43926u, "CBF43926"}, {UINT32_MAX, "FFFFFFFF"}, {0x0A0B0C0Du, "0A0B0C0D"}};
    for (const auto &c : cases) {
        char text[HEX8_TEXT_SIZE];
        EXPECT_STREQ(FormatHex8(c.value, text, sizeof text), c.expected) << "value " << Hex(c.value);
    }
}

// The size argument counts the terminator, and text that does not fit is cut at the end. The calls
// share one buffer, so their order matters.
TEST(FormatNumbers, SmallBuffersAreNeverOverrun)
{
    char text[4];
    memset(text, 'x', sizeof text);
    // Size 3 holds two characters and the terminator, so "-2147483648" becomes "-2" and the fourth
    // byte keeps its 'x'.
    EXPECT_STREQ(FormatDecimal(INT_MIN, text, 3), "-2");
    EXPECT_EQ(text[3], 'x');
    EXPECT_STREQ(FormatHex8(0xABCDEF12u, text, 4), "ABC");
    FormatDecimalUnsigned(5, text, 0);
    // Size 0 must write nothing, so the 'A' left by the preceding hexadecimal call is still there.
    EXPECT_EQ(text[0], 'A');
}

/* A known file from end to end: bytes, analysis and the report with independently computed CRCs. */
TEST(FormatReport, KnownFile)
{
    SavFixture fixture;
    fixture.product = "@(#) SPSS DATA FILE MORVANIK";
    fixture.case_count = 3;
    fixture.weight_index = 1;
    fixture.records.resize(1);
    fixture.records[0].label_flag = 1;
    fixture.records[0].label = "Age";
    fixture.records[0].missing_count = 1;
    // A 12-byte string needs two 8-byte units. With the numeric variable that makes three units,
    // hence a case size of 24 bytes, while the report counts only 2 variables.
    std::vector<SavVariableRecord> name = StringVariable(12);
    fixture.records.insert(fixture.records.end(), name.begin(), name.end());
    // Code 252 marks the end of compressed data. It is the ninth byte and counts as data, so the
    // data length is 9 and the two zeros after it become the tail distance of 2.
    fixture.data = {1, 2, 3, 4, 5, 6, 7, 8, 252, 0, 0};
    Bytes bytes = BuildSav(fixture);
    SavAnalysis analysis;
    // Stops the test on failure, as analysis has no initial value and is only worth formatting
    // after SAV_OK. The expected dictionary length of 120 is three 32-byte variable records, 8
    // bytes of label, 8 of missing value and an 8-byte end record; 176 + 120 = 296 gives the data
    // offset 00000128.
    ASSERT_EQ(AnalyzeHeldBytes(bytes.data(), bytes.size(), &analysis), SAV_OK);
    const std::string expected = std::string("\r\n") + kPath + "\r\n\r\n"
        "@(#) SPSS DATA FILE MORVANIK                                \r\n"
        "creation date        18 Dec 26\r\n"
        "creation time        12:34:56\r\n"
        "number of cases      3\r\n"
        "number of variables  2\r\n"
        "case size            24 bytes\r\n"
        "file size            " + std::to_string(bytes.size()) + " bytes\r\n"
        "index of weight variable  1\r\n"
        "data are compressed\r\n"
        "\r\n"
        "CRC32 of header      DA78657C (length: 176 bytes)\r\n"
        "CRC32 of dictionary  CE3ACCEE (length: 120 bytes)\r\n"
        "CRC32 of data        8D38AD0D (length: 9 bytes)\r\n"
        "\r\n"
        "file offset of begin data        00000128\r\n"
        "distance end data from end file  2 bytes\r\n";
    EXPECT_EQ(Joined(Pieces(analysis, kPath)), expected);
}

}  // namespace
