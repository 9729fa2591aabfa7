// The texts of a file decoded from its encoding through the system's converter. The
// same table runs in the native tree (iconv) and in the Windows tree under Wine
// (MultiByteToWideChar), so it holds the two converters to the same answers.
#include <string>

#include <gtest/gtest.h>

#include "dictionary/text_encoding.h"
#include "platform/text_converter.h"
#include "sav_fixture.h"

namespace {

struct DecodingRow {
    int code_page;
    const char *bytes;
    const char *utf8;
};

TEST(TextDecoding, EveryCodePageSpssWritesDecodesItsCharacters)
{
    const DecodingRow rows[] = {
        {65001, "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
        {1250, "\x8A\x9A\xE8", "\xC5\xA0\xC5\xA1\xC4\x8D"},          /* Ššč */
        {1251, "\xC4\xE0", "\xD0\x94\xD0\xB0"},                      /* Да */
        {1252, "\x80\xE9", "\xE2\x82\xAC\xC3\xA9"},                  /* €é */
        {1253, "\xC1\xE1", "\xCE\x91\xCE\xB1"},                      /* Αα */
        {1254, "\xD0\xFD", "\xC4\x9E\xC4\xB1"},                      /* Ğı */
        {1255, "\xF9\xEC", "\xD7\xA9\xD7\x9C"},                      /* של */
        {1256, "\xC7", "\xD8\xA7"},                                  /* ا */
        {1257, "\xD0", "\xC5\xA0"},                                  /* Š */
        {1258, "\xD0", "\xC4\x90"},                                  /* Đ */
        {28591, "\xE9", "\xC3\xA9"},                                 /* ISO-8859-1 é */
        {28592, "\xB1", "\xC4\x85"},                                 /* ą */
        {28593, "\xA1", "\xC4\xA6"},                                 /* Ħ */
        {28594, "\xA2", "\xC4\xB8"},                                 /* ĸ */
        {28595, "\xB0", "\xD0\x90"},                                 /* А */
        {28596, "\xC7", "\xD8\xA7"},                                 /* ا */
        {28597, "\xC1", "\xCE\x91"},                                 /* Α */
        {28598, "\xF9", "\xD7\xA9"},                                 /* ש */
        {28599, "\xD0", "\xC4\x9E"},                                 /* Ğ */
        {28603, "\xD0", "\xC5\xA0"},                                 /* ISO-8859-13 Š */
        {28605, "\xA4", "\xE2\x82\xAC"},                             /* ISO-8859-15 € */
        {932, "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},       /* 日本 */
        {932, "\xB1", "\xEF\xBD\xB1"},                               /* half-width ｱ */
        {936, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},       /* 中文 */
        {949, "\xC7\xD1\xB1\xDB", "\xED\x95\x9C\xEA\xB8\x80"},       /* 한글 */
        {950, "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},       /* 中文 */
    };
    for (const DecodingRow &row : rows)
        EXPECT_EQ(HexBytes(DecodeText(row.bytes, row.code_page)), HexBytes(row.utf8))
            << "code page " << row.code_page << ", bytes " << HexBytes(row.bytes);
}

/* A byte no decoding explains is written \xHH, and only that byte: the text around it,
   the characters of a double-byte code page included, decodes as it is. */
TEST(TextDecoding, AByteNoDecodingExplainsIsWrittenInHexadecimal)
{
    const DecodingRow rows[] = {
        {65001, "aut\xF3noma", "aut\\xF3noma"},                      /* windows-1252 bytes called UTF-8 */
        {65001, "\xC3", "\\xC3"},                                     /* a sequence cut short */
        {65001, "\xED\xA0\x80", "\\xED\\xA0\\x80"},                   /* a surrogate */
        {20127, "caf\xE9", "caf\\xE9"},                               /* ASCII has no high bytes */
        {1252, "\x81", "\\x81"},                                      /* left undefined */
        {1253, "\xAA\xC1", "\\xAA\xCE\x91"},
        {28591, "\x85", "\\x85"},                                     /* a C1 control, no text */
        {932, "\x93\xFA\x93", "\xE6\x97\xA5\\x93"},                   /* a lead byte at the end */
        {936, "a\xFF" "b", "a\\xFFb"},
        {0, "aut\xF3noma", "aut\\xF3noma"},                           /* no encoding stated: UTF-8 */
    };
    for (const DecodingRow &row : rows)
        EXPECT_EQ(DecodeText(row.bytes, row.code_page), row.utf8)
            << "code page " << row.code_page << ", bytes " << HexBytes(row.bytes);
    EXPECT_EQ(HexBytes(DecodeText("aut\xF3noma", ENCODING_UTF8, UNDECODED_KEPT)), HexBytes("aut\xF3noma"));
}

TEST(TextDecoding, TheEncodingIsRecord7Point20sElseTheCodePageOf7Point3)
{
    const struct {
        const char *name;       /* 7.20, empty for none */
        int32_t character_code; /* 7.3, 0 for no record */
        int expected;
    } rows[] = {
        {"UTF-8", 1252, 65001},      {"utf8", 0, 65001},         {"windows-1252", 0, 1252},
        {"CP1250", 0, 1250},         {"ISO-8859-15", 0, 28605},  {"iso_8859-2", 0, 28592},
        {"Shift_JIS", 0, 932},       {"windows-31j", 0, 932},    {"GBK", 0, 936},
        {"EUC-KR", 0, 949},          {"Big5", 0, 950},           {"US-ASCII", 0, 20127},
        {"EBCDIC-US", 1252, 0},      {"ISO-8859-16", 0, 0},      {"", 1251, 1251},
        {"", 2, 1252},               {"", 3, 1252},              {"", 0, 0},
    };
    for (const auto &row : rows) {
        DictionaryFacts facts = DictionaryFacts();
        facts.encoding = row.name;
        facts.has_machine_integer = row.character_code != 0;
        facts.character_code = row.character_code;
        EXPECT_EQ(FileEncoding(&facts), row.expected) << "\"" << row.name << "\", code " << row.character_code;
    }
}

TEST(TextConverter, SaysWhatItMadeOfTheBytes)
{
    const struct {
        unsigned code_page;
        const char *bytes;
        int status;
        const char *utf8;   /* for TEXT_CONVERTED */
    } rows[] = {
        {1252, "caf\xE9", TEXT_CONVERTED, "caf\xC3\xA9"},
        {932, "\x93\xFA", TEXT_CONVERTED, "\xE6\x97\xA5"},
        {932, "\x93", TEXT_NOT_CONVERTED, ""},
        {936, "\xFF", TEXT_NOT_CONVERTED, ""},
        {1, "a", TEXT_NO_CONVERTER, ""},
    };
    for (const auto &row : rows) {
        std::string utf8;
        int status = ConvertToUtf8(row.code_page, row.bytes, std::string(row.bytes).size(), &utf8);
        EXPECT_EQ(status, row.status) << "code page " << row.code_page << ", bytes " << HexBytes(row.bytes);
        if (row.status == TEXT_CONVERTED) {
            EXPECT_EQ(HexBytes(utf8), HexBytes(row.utf8)) << "code page " << row.code_page;
        }
    }
}

}  // namespace
