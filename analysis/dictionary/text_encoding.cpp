/*
 * Turns the encoding a dictionary states into a code page number, and bytes in that encoding into
 * UTF-8 text or folded names for matching. DecodeTextInto is where the ways of decoding part: pure
 * ASCII is copied, a code page of kTableCodePages goes through a table of its high bytes, UTF-8,
 * ASCII and unknown encodings are checked sequence by sequence, and the rest goes to the system's
 * converter, first whole and then by character. The tables are the one state kept between calls,
 * each filled at its first use.
 */
#include "dictionary/text_encoding.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

#include "platform/text_converter.h"
#include "text/name_folding.h"
#include "text/utf8.h"

enum {
    CODE_7BIT_ASCII = 2, CODE_8BIT_ASCII = 3, ISO_8859_FIRST = 28591, ISO_8859_LAST = 28605,
    ASCII_LAST = 0x7F, C1_FIRST = 0x80, C1_LAST = 0x9F, REPLACEMENT = 0xFFFD, DOUBLE_BYTE = 2
};

struct NamedEncoding {
    const char *name;
    int encoding;
};

/* Names as writers put them in 7.20, compared without regard to case: each code page's
   usual name first, then the others' names for it. "windows-125n", "cp125n" and
   "ISO-8859-n" are read by their number. */
static const NamedEncoding kEncodingNames[] = {
    {"UTF-8", 65001},     {"UTF8", 65001},      {"US-ASCII", 20127},    {"ASCII", 20127},
    {"ANSI_X3.4-1968", 20127}, {"Shift_JIS", 932}, {"windows-31j", 932}, {"SJIS", 932},
    {"MS_KANJI", 932},    {"CP932", 932},       {"GBK", 936},           {"CP936", 936},
    {"GB2312", 936},      {"EUC-KR", 949},      {"CP949", 949},         {"UHC", 949},
    {"KS_C_5601-1987", 949}, {"Big5", 950},     {"CP950", 950},         {"LATIN1", 28591},
    {"windows-874", 874}, {"TIS-620", 874},
};

/* The single-byte code pages decoded through a table of their 128 high bytes, made
   once from the system's converter: a text then costs no call to it. */
static const unsigned kTableCodePages[] = {
    874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258,
    28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, 28600, 28601, 28603, 28604, 28605,
};
enum { TABLE_CODE_PAGES = sizeof kTableCodePages / sizeof kTableCodePages[0], HIGH_BYTES = 128 };

struct HighByteTable {
    std::once_flag made;
    std::string text[HIGH_BYTES];    /* empty: no character */
};
// Runs parallel to kTableCodePages: one index serves both.
static HighByteTable g_tables[TABLE_CODE_PAGES];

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

/* The number after prefix in name ("windows-1250" after "windows-"), or 0. */
static int NumberAfter(const char *prefix, const std::string &name)
{
    size_t length = strlen(prefix);
    // The prefix alone ("windows-") gives 0 like a mismatch, so callers can take 0 to mean that
    // this form doesn't apply.
    if (name.size() <= length || !SameIgnoringCase(prefix, name.substr(0, length)))
        return 0;
    int number = 0;
    for (size_t i = length; i < name.size(); i++) {
        // Tested before the digit is added, so number stays at or below 100000 * 10 + 9 and a long
        // run of digits can't overflow it.
        if (name[i] < '0' || name[i] > '9' || number > 100000)
            return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

static int EncodingOfName(const std::string &name)
{
    // The list has to answer for "windows-874" and "CP932": the numbered forms below accept only
    // 1250 to 1258 after those prefixes.
    for (const NamedEncoding &entry : kEncodingNames)
        if (SameIgnoringCase(entry.name, name))
            return entry.encoding;
    int iso = NumberAfter("ISO-8859-", name);
    if (iso == 0)
        iso = NumberAfter("ISO_8859-", name);
    // Part 15 gives 28591 + 15 - 1 = 28605. Part 12 gives 28602, which has no table, so its text
    // goes to the converter.
    if (iso >= 1 && iso <= ISO_8859_LAST - ISO_8859_FIRST + 1)
        return ISO_8859_FIRST + iso - 1;
    int windows = NumberAfter("windows-", name);
    if (windows == 0)
        windows = NumberAfter("CP", name);
    return windows >= 1250 && windows <= 1258 ? windows : ENCODING_UNKNOWN;
}

static int EncodingOfCodePage(int32_t number)
{
    if (number == CODE_7BIT_ASCII || number == CODE_8BIT_ASCII)
        return ENCODING_WINDOWS_1252;
    // Other positive numbers pass without a check that the converter knows them; zero and negative
    // ones become unknown.
    return number > 0 ? (int)number : ENCODING_UNKNOWN;
}

int FileEncoding(const DictionaryFacts *facts)
{
    // A name in 7.20 settles the matter even when it isn't recognized: the result is then unknown,
    // and 7.3 isn't consulted.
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
    // The longest text is 10 characters and an int32 of 11, 22 bytes with the terminator.
    char text[32];
    snprintf(text, sizeof text, "code page %ld", (long)facts->character_code);
    return text;
}

std::string EncodingName(int encoding)
{
    // Comes before the list, so 28591 is called "ISO-8859-1" and not "LATIN1".
    if (encoding >= ISO_8859_FIRST && encoding <= ISO_8859_LAST)
        return "ISO-8859-" + std::to_string(encoding - ISO_8859_FIRST + 1);
    if (encoding >= 1250 && encoding <= 1258)
        return "windows-" + std::to_string(encoding);
    // The first entry with the number wins, so the order of kEncodingNames matters: 932 gives
    // "Shift_JIS", not "SJIS".
    for (const NamedEncoding &entry : kEncodingNames)
        if (entry.encoding == encoding)
            return entry.name;
    return "code page " + std::to_string(encoding);
}

static void AppendUndecoded(unsigned char byte, int undecoded, std::string *text)
{
    if (undecoded == UNDECODED_KEPT) {
        text->push_back((char)byte);
        return;
    }
    // Four characters and the terminator: byte 0xE9 becomes \xE9.
    char escape[5];
    snprintf(escape, sizeof escape, "\\x%02X", byte);
    text->append(escape);
}

/* A character the converter gives that no writer means: a C1 control (where one
   system maps a byte the code page leaves undefined and another refuses it) or the
   replacement character. */
static bool IsCharacter(const std::string &utf8)
{
    // Looks at the first code point only, so callers pass one character at a time.
    size_t at = 0;
    uint32_t code = NextCodePoint((const unsigned char *)utf8.data(), utf8.size(), &at);
    return code != UTF8_INVALID && code != REPLACEMENT && !(code >= C1_FIRST && code <= C1_LAST);
}

/* The character of bytes[0..count) alone, when the converter makes one of them. */
static bool ConvertCharacter(int encoding, const unsigned char *bytes, size_t count, std::string *utf8)
{
    if (ConvertToUtf8((unsigned)encoding, (const char *)bytes, count, utf8) != TEXT_CONVERTED)
        return false;
    size_t at = 0;
    // The output must be one code point and nothing more. A pair of bytes that converts to two
    // characters is refused, so it isn't taken for one double-byte character.
    return NextCodePoint((const unsigned char *)utf8->data(), utf8->size(), &at) != UTF8_INVALID &&
           at == utf8->size() && IsCharacter(*utf8);
}

static const HighByteTable *TableOf(int encoding)
{
    for (size_t i = 0; i < TABLE_CODE_PAGES; i++) {
        if ((int)kTableCodePages[i] != encoding)
            continue;
        HighByteTable *table = &g_tables[i];
        // Threads that want the same table at once wait here until one has filled it. After that
        // it is only read, so decoding takes no lock.
        std::call_once(table->made, [table, encoding]() {
            for (int byte = 0; byte < HIGH_BYTES; byte++) {
                // Entry 0 is byte 0x80 and entry 127 is 0xFF; DecodeWithTable subtracts HIGH_BYTES
                // to find the entry again.
                unsigned char high = (unsigned char)(byte + HIGH_BYTES);
                if (!ConvertCharacter(encoding, &high, 1, &table->text[byte]))
                    table->text[byte].clear();
            }
        });
        return table;
    }
    return NULL;
}

/* The ASCII between two high bytes appended as one run: an answer in a code page is
   mostly ASCII. */
static void DecodeWithTable(const HighByteTable *table, std::string_view bytes, int undecoded, std::string *text)
{
    size_t run = 0;
    for (size_t at = 0; at < bytes.size(); at++) {
        unsigned char byte = (unsigned char)bytes[at];
        if (byte <= ASCII_LAST)
            continue;
        // run is where the ASCII not yet appended starts. For "ab", 0xE9, "c" this appends two
        // bytes from 0 and sets run to 3, and "c" follows after the loop.
        text->append(bytes, run, at - run);
        run = at + 1;
        if (!table->text[byte - HIGH_BYTES].empty())
            text->append(table->text[byte - HIGH_BYTES]);
        else
            AppendUndecoded(byte, undecoded, text);
    }
    // When the last byte is a high one, run equals the size and nothing is added.
    text->append(bytes, run, bytes.size() - run);
}

/* UTF-8 as it stands, each byte of no well-formed sequence undecoded; ASCII likewise,
   where every byte above 0x7F is undecoded. */
static void DecodeUtf8(std::string_view bytes, bool ascii, int undecoded, std::string *text)
{
    const unsigned char *in = (const unsigned char *)bytes.data();
    // The loop has no step of its own: it relies on NextCodePoint moving at forward, past
    // malformed bytes too.
    for (size_t at = 0; at < bytes.size();) {
        size_t start = at;
        uint32_t code = NextCodePoint(in, bytes.size(), &at);
        // Escapes go byte by byte: in ASCII, the well-formed pair C3 A9 comes out as \xC3\xA9.
        if (code == UTF8_INVALID || (ascii && code > ASCII_LAST))
            for (size_t i = start; i < at; i++)
                AppendUndecoded(in[i], undecoded, text);
        else
            text->append(bytes, start, at - start);
    }
}

/* A text the converter refused as a whole, character by character: a byte alone, else
   a byte and the next (the double-byte code pages' characters), else the byte undecoded. */
static void DecodeByCharacter(int encoding, std::string_view bytes, int undecoded, std::string *text)
{
    const unsigned char *in = (const unsigned char *)bytes.data();
    std::string character;
    for (size_t at = 0; at < bytes.size();) {
        if (in[at] <= ASCII_LAST) {
            text->push_back((char)in[at++]);
        } else if (ConvertCharacter(encoding, in + at, 1, &character)) {
            text->append(character);
            // The second byte of a pair may itself be in the ASCII range, as in Shift_JIS 95 5C.
            // Taking both bytes here keeps the 5C from being read as a backslash.
            at++;
        } else if (bytes.size() - at >= DOUBLE_BYTE && ConvertCharacter(encoding, in + at, DOUBLE_BYTE, &character)) {
            text->append(character);
            at += DOUBLE_BYTE;
        } else {
            // Gives up one byte only, so the next is tried afresh as the start of a character.
            AppendUndecoded(in[at++], undecoded, text);
        }
    }
}

static void DecodeWithConverter(int encoding, std::string_view bytes, int undecoded, std::string *text)
{
    std::string whole;
    // Success isn't enough: the converter may have put a replacement character or a C1 control
    // where a byte has no meaning, so the output is scanned before it is used.
    if (ConvertToUtf8((unsigned)encoding, bytes.data(), bytes.size(), &whole) == TEXT_CONVERTED) {
        const unsigned char *out = (const unsigned char *)whole.data();
        bool plain = true;
        for (size_t at = 0; at < whole.size() && plain;) {
            size_t start = at;
            if (NextCodePoint(out, whole.size(), &at) != UTF8_INVALID && out[start] <= ASCII_LAST)
                continue;
            // One such character discards the whole output, which doesn't show the input bytes it
            // came from; DecodeByCharacter then finds them.
            plain = IsCharacter(whole.substr(start, at - start));
        }
        if (plain) {
            text->append(whole);
            return;
        }
    }
    DecodeByCharacter(encoding, bytes, undecoded, text);
}

bool DecodesUtf8AsItStands(int encoding)
{
    return encoding == ENCODING_UTF8 || encoding == ENCODING_UNKNOWN;
}

void DecodeTextInto(std::string_view bytes, int encoding, std::string *text, int undecoded)
{
    if (IsAsciiText((const unsigned char *)bytes.data(), bytes.size())) {
        text->assign(bytes);
        return;
    }
    // bytes must not lie in *text, which is emptied here before they are read.
    text->clear();
    // Enough for text where half the bytes grow from one to two; the string still grows if more is
    // needed.
    text->reserve(bytes.size() + bytes.size() / 2);
    // Unknown, UTF-8 and ASCII aren't in kTableCodePages, so they get NULL here and reach
    // DecodeUtf8.
    const HighByteTable *table = TableOf(encoding);
    if (table != NULL)
        DecodeWithTable(table, bytes, undecoded, text);
    else if (DecodesUtf8AsItStands(encoding) || encoding == ENCODING_ASCII)
        DecodeUtf8(bytes, encoding == ENCODING_ASCII, undecoded, text);
    else
        DecodeWithConverter(encoding, bytes, undecoded, text);
}

std::string DecodeText(std::string_view bytes, int encoding, int undecoded)
{
    std::string text;
    DecodeTextInto(bytes, encoding, &text, undecoded);
    return text;
}

std::string_view DecodedText(std::string_view bytes, int encoding, std::string *room)
{
    // The result points into the caller's bytes here, and into *room otherwise, so it lasts only
    // as long as the one it points into stays unchanged. In this case *room keeps its old
    // contents.
    if (IsAsciiText((const unsigned char *)bytes.data(), bytes.size()))
        return bytes;
    DecodeTextInto(bytes, encoding, room);
    return *room;
}

void MakeMatchingName(const std::string &name, int encoding, std::string *matching)
{
    /* ASCII decodes to itself in every encoding. */
    *matching = name;
    if (!FoldAsciiName(matching))
        *matching = FoldedName(DecodeText(name, encoding));
}

std::string MatchingName(const std::string &name, int encoding)
{
    std::string matching;
    MakeMatchingName(name, encoding, &matching);
    return matching;
}

std::string MatchingName(const DictionaryVariable &variable, int encoding)
{
    // An empty matching_name counts as not yet made. Where there is one, encoding has no effect.
    return variable.matching_name.empty() ? MatchingName(variable.name, encoding) : variable.matching_name;
}
