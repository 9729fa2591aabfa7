// Names matched as SPSS and PSPP match them, and the columns a terminal gives a text.
#include <string>

#include <gtest/gtest.h>

#include "dictionary/text_encoding.h"
#include "sav_fixture.h"
#include "text/display_width.h"
#include "text/name_folding.h"

namespace {

/* Each pair is one name to PSPP, which refuses the second beside the first. */
TEST(FoldedName, NamesThatPsppHoldsForOneAreOne)
{
    const struct {
        const char *a;
        const char *b;
    } rows[] = {
        {"Income", "INCOME"},
        {"STRASSE", "stra\xC3\x9F" "e"},                          /* ß folds to ss */
        {"CAFE\xCC\x81", "caf\xC3\xA9"},                          /* decomposed É, composed é */
        {"FILE", "\xEF\xAC\x81le"},                               /* the ligature ﬁ */
        {"\xC3\x9Cmlaut", "\xC3\xBCMLAUT"},                       /* Ümlaut, üMLAUT */
        {"\xCE\xA3\xCE\x99\xCE\xA3", "\xCF\x83\xCE\xB9\xCF\x82"}, /* ΣΙΣ, σις (final sigma) */
        {"\xEA\xB0\x80", "\xE1\x84\x80\xE1\x85\xA1"},             /* 가 and its jamo */
        {"\xEF\xBC\xA1", "a"},                                    /* full-width Ａ */
        {"a\xCC\x81\xCC\xA3", "a\xCC\xA3\xCC\x81"},               /* marks in either order */
        {"K", "\xE2\x84\xAA"},                                     /* the Kelvin sign */
        {"\xE1\xBE\xBC", "\xCE\xB1\xCE\xB9"},                   /* ᾼ, whose mark folds to iota: αι */
        {"\xE1\xBE\xB3", "\xCE\x91\xCE\x99"},                   /* ᾳ, ΑΙ */
    };
    for (const auto &row : rows)
        EXPECT_EQ(HexBytes(FoldedName(row.a)), HexBytes(FoldedName(row.b))) << row.a << " / " << row.b;
}

TEST(FoldedName, OtherNamesStayApart)
{
    const struct {
        const char *a;
        const char *b;
    } rows[] = {
        {"strasse", "strase"},
        {"caf\xC3\xA9", "cafe"},            /* an accent is no case */
        {"\xC3\xBC", "u"},
        {"a\xFF", "a\xFE"},                 /* bytes that are no UTF-8 stay as they are */
    };
    for (const auto &row : rows)
        EXPECT_NE(HexBytes(FoldedName(row.a)), HexBytes(FoldedName(row.b))) << row.a << " / " << row.b;
    EXPECT_EQ(HexBytes(FoldedName("A\xFF")), HexBytes("a\xFF"));
}

/* ASCII names are folded eight bytes at a time and the rest in four, two and one: the
   letters next to A and Z, names of every length of those pieces, and a byte beyond
   ASCII in each piece, which sends the whole name, not the part left, to the decoding. */
TEST(MatchingName, AsciiFoldsInPiecesAndAnyOtherByteDecodesTheWholeName)
{
    const struct {
        std::string name;
        int encoding;
        std::string matching;
    } rows[] = {
        {"", ENCODING_UTF8, ""},
        {"V", ENCODING_UTF8, "v"},
        {"V0", ENCODING_UTF8, "v0"},
        {"Q12", ENCODING_UTF8, "q12"},
        {"@AZ[`az{", ENCODING_UTF8, "@az[`az{"},
        {std::string("A\0Z\x7F", 4), ENCODING_UTF8, std::string("a\0z\x7F", 4)},
        {"ABCDEFGHIJKLMNO", ENCODING_UTF8, "abcdefghijklmno"},
        {"INCOME_BEFORE_TAXES_ALL", ENCODING_UTF8, "income_before_taxes_all"},
        {"\xC9TAT", ENCODING_WINDOWS_1252, "e\xCC\x81tat"},
        {"ABCDEFG\xC9", ENCODING_WINDOWS_1252, "abcdefge\xCC\x81"},
        {"ABCDEFGHIJKLMN\xC9", ENCODING_WINDOWS_1252, "abcdefghijklmne\xCC\x81"},
        {"ABCD\xC9" "F", ENCODING_WINDOWS_1252, "abcde\xCC\x81" "f"},
        {"ABCDEF\xC9", ENCODING_WINDOWS_1252, "abcdefe\xCC\x81"},
        {"STRA\xDF" "E", ENCODING_WINDOWS_1252, "strasse"},
        {"CAF\xC3\x89", ENCODING_UTF8, "cafe\xCC\x81"},
        {"A\xFF", ENCODING_UTF8, "a\\xff"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++)
        EXPECT_EQ(HexBytes(MatchingName(rows[i].name, rows[i].encoding)), HexBytes(rows[i].matching))
            << "row " << i << ", name " << HexBytes(rows[i].name);
}

TEST(DisplayWidth, ColumnsAsATerminalShowsThem)
{
    const struct {
        const char *text;
        size_t columns;
    } rows[] = {
        {"income", 6},
        {"\xC3\xBC" "berhaupt", 9},                 /* ü, one column in two bytes */
        {"cafe\xCC\x81", 4},                        /* a combining accent takes none */
        {"\xE6\x97\xA5\xE6\x9C\xAC", 4},            /* 日本, wide */
        {"\xED\x95\x9C\xEA\xB8\x80", 4},            /* 한글 */
        {"\xEF\xBD\xB1", 1},                        /* half-width ｱ */
        {"\xEF\xBC\xA1", 2},                        /* full-width Ａ */
        {"\xF0\x9F\x98\x80", 2},                    /* an emoji */
        {"a\xFF", 2},                               /* a byte that is no UTF-8 */
    };
    for (const auto &row : rows)
        EXPECT_EQ(DisplayWidth(row.text), row.columns) << HexBytes(row.text);
}

}  // namespace
