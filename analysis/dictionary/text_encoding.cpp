#include "dictionary/text_encoding.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

struct EncodingName {
    const char *name;
    int encoding;
};

/* Names as writers put them in 7.20, compared without regard to case. */
static const EncodingName kEncodingNames[] = {
    {"UTF-8", ENCODING_UTF8},          {"UTF8", ENCODING_UTF8},
    {"windows-1252", ENCODING_WINDOWS_1252}, {"CP1252", ENCODING_WINDOWS_1252},
    {"ISO-8859-1", ENCODING_LATIN1},   {"ISO_8859-1", ENCODING_LATIN1}, {"LATIN1", ENCODING_LATIN1},
    {"US-ASCII", ENCODING_ASCII},      {"ASCII", ENCODING_ASCII},
};

struct CodePage {
    int32_t number;
    int encoding;
};

/* 7.3's character code: a Windows code page, or 2 for 7-bit ASCII. */
static const CodePage kCodePages[] = {
    {65001, ENCODING_UTF8}, {1252, ENCODING_WINDOWS_1252}, {28591, ENCODING_LATIN1},
    {20127, ENCODING_ASCII}, {2, ENCODING_ASCII},
};

/* windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined keep their C1 code. */
static const uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

static bool SameIgnoringCase(const char *a, const std::string &b)
{
    if (strlen(a) != b.size())
        return false;
    for (size_t i = 0; i < b.size(); i++) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = (char)(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = (char)(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

static int EncodingOfName(const std::string &name)
{
    for (const EncodingName &entry : kEncodingNames)
        if (SameIgnoringCase(entry.name, name))
            return entry.encoding;
    return ENCODING_UNKNOWN;
}

static int EncodingOfCodePage(int32_t number)
{
    for (const CodePage &entry : kCodePages)
        if (entry.number == number)
            return entry.encoding;
    return ENCODING_UNKNOWN;
}

int FileEncoding(const DictionaryFacts *facts)
{
    if (!facts->encoding.empty())
        return EncodingOfName(facts->encoding);
    if (facts->has_machine_integer)
        return EncodingOfCodePage(facts->character_code);
    return ENCODING_UNKNOWN;
}

std::string FileEncodingName(const DictionaryFacts *facts)
{
    if (!facts->encoding.empty())
        return facts->encoding;
    if (!facts->has_machine_integer)
        return "none stated";
    char text[32];
    snprintf(text, sizeof text, "code page %ld", (long)facts->character_code);
    return text;
}

bool EncodingNamesAgree(const DictionaryFacts *facts)
{
    if (facts->encoding.empty() || !facts->has_machine_integer)
        return true;
    int named = EncodingOfName(facts->encoding);
    return named != ENCODING_UNKNOWN && named == EncodingOfCodePage(facts->character_code);
}

static void AppendUtf8(uint32_t code, std::string *text)
{
    if (code < 0x80) {
        text->push_back((char)code);
    } else if (code < 0x800) {
        text->push_back((char)(0xC0 | code >> 6));
        text->push_back((char)(0x80 | (code & 0x3F)));
    } else {
        text->push_back((char)(0xE0 | code >> 12));
        text->push_back((char)(0x80 | (code >> 6 & 0x3F)));
        text->push_back((char)(0x80 | (code & 0x3F)));
    }
}

std::string DecodeText(const std::string &bytes, int encoding)
{
    if (encoding != ENCODING_WINDOWS_1252 && encoding != ENCODING_LATIN1)
        return bytes;
    std::string text;
    text.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        uint32_t code = byte;
        if (encoding == ENCODING_WINDOWS_1252 && byte >= 0x80 && byte <= 0x9F)
            code = kWindows1252High[byte - 0x80];
        AppendUtf8(code, &text);
    }
    return text;
}
