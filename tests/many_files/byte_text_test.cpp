// Header bytes to JSON text: well-formed UTF-8 kept, every other byte read as Latin-1.
#include <string>

#include <gtest/gtest.h>

#include "byte_text.h"
#include "sav_fixture.h"

namespace {

// The byte fields are std::string, not const char *, so that a row can hold a zero byte: "b\0c"
// keeps its tail only because its length, 6, is given.
struct TextRow {
    const char *name;
    std::string bytes;
    std::string text;
};

TEST(ByteText, BytesToUtf8)
{
    // A stray byte becomes the two-byte form of its code point: E9 is 11101001, giving C3 (110
    // 00011) and A9 (10 101001). A malformed sequence is converted byte by byte, so C0 80 becomes
    // C3 80 C2 80. Literals are split where a letter follows an escape, since \x7Fb would be read
    // as one number.
    const TextRow rows[] = {
        {"empty", "", ""},
        {"ASCII and controls", std::string("a\x01\x7F" "b\0c", 6), std::string("a\x01\x7F" "b\0c", 6)},
        {"two-byte sequence kept", "\xC3\xA9", "\xC3\xA9"},
        {"three-byte sequence kept", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"four-byte sequence kept", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"highest code point kept", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"Latin-1 letter", "\xE9", "\xC3\xA9"},
        {"lone continuation byte", "\x80", "\xC2\x80"},
        {"byte FF", "\xFF", "\xC3\xBF"},
        {"overlong two-byte form", "\xC0\x80", "\xC3\x80\xC2\x80"},
        {"overlong three-byte form", "\xE0\x80\x80", "\xC3\xA0\xC2\x80\xC2\x80"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {"lead byte F5", "\xF5\x80\x80\x80", "\xC3\xB5\xC2\x80\xC2\x80\xC2\x80"},
        {"sequence cut by the end", "a\xE2\x82", "a\xC3\xA2\xC2\x82"},
        {"sequence cut by ASCII", "\xE2\x82" "A", "\xC3\xA2\xC2\x82" "A"},
        {"Latin-1 then UTF-8", "\xE9\xC3\xA9", "\xC3\xA9\xC3\xA9"},
    };
    for (const TextRow &row : rows) {
        std::string text = TextFromBytes(row.bytes.data(), row.bytes.size());
        EXPECT_EQ(text, row.text) << row.name << ": got " << HexBytes(text) << "expected " << HexBytes(row.text);
    }
}

TEST(ByteText, HexAndFieldLength)
{
    // The explicit 5 counts the leading zero byte, at which a C string would end.
    EXPECT_EQ(HexFromBytes("\x00\x7F\x80\xFF" "A", 5), "007F80FF41");
    EXPECT_EQ(HexFromBytes("", 0), "");
    // Nine characters fill the array with no terminator, so the length has to stop at the size
    // passed in.
    char field[9] = {'1', '8', ' ', 'D', 'e', 'c', ' ', '2', '6'};
    EXPECT_EQ(FieldLength(field, sizeof field), 9u);
    field[4] = '\0';
    EXPECT_EQ(FieldLength(field, sizeof field), 4u);
    // The zero at index 4 is still there; the first one decides.
    field[0] = '\0';
    EXPECT_EQ(FieldLength(field, sizeof field), 0u);
}

}  // namespace
