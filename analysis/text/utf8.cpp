/*
 * Converts between UTF-8 bytes and code points, and tests bytes for plain ASCII or well-formed
 * UTF-8. Decoding takes the sequence length from the lead byte, gathers six bits from each
 * continuation byte, and judges the value only once it is complete. The well-formedness test
 * simply runs the decoder to the end of the text. Nothing is kept between calls, so the caller's
 * offset is the only cursor.
 */
#include "text/utf8.h"

enum {
    LAST_ONE_BYTE = 0x7F, LAST_TWO_BYTES = 0x7FF, LAST_THREE_BYTES = 0xFFFF, LAST_CODE_POINT = 0x10FFFF,
    SURROGATE_FIRST = 0xD800, SURROGATE_LAST = 0xDFFF,
    CONTINUATION_MASK = 0xC0, CONTINUATION = 0x80, PAYLOAD = 0x3F
};

/* The lead byte's count of continuation bytes, its payload bits and the least code
   point such a sequence may hold (anything less is overlong). */
static bool LeadByte(unsigned char lead, int *more, uint32_t *code, uint32_t *least)
{
    // C0 and C1 are left out because they could only begin overlong forms of ASCII, and F5 upwards
    // because they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        *more = 1, *code = lead & 0x1F, *least = LAST_ONE_BYTE + 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        *more = 2, *code = lead & 0x0F, *least = LAST_TWO_BYTES + 1;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        *more = 3, *code = lead & 0x07, *least = LAST_THREE_BYTES + 1;
    } else {
        return false;
    }
    return true;
}

uint32_t NextCodePoint(const unsigned char *text, size_t size, size_t *at)
{
    // Read without a bounds check, so *at must be below size.
    unsigned char lead = text[*at];
    if (lead <= LAST_ONE_BYTE) {
        ++*at;
        return lead;
    }
    int more;
    uint32_t code, least;
    // Keeps the loop below inside the text: with two bytes left, a two-byte sequence goes on (2 <=
    // 1 is false) and a three-byte one is refused (2 <= 2).
    if (!LeadByte(lead, &more, &code, &least) || size - *at <= (size_t)more) {
        ++*at;
        return UTF8_INVALID;
    }
    for (int i = 1; i <= more; i++) {
        unsigned char next = text[*at + (size_t)i];
        if ((next & CONTINUATION_MASK) != CONTINUATION) {
            ++*at;
            return UTF8_INVALID;
        }
        code = code << 6 | (next & PAYLOAD);
    }
    // E0 80 80 gives 0, under the least 0x800; ED A0 80 gives the surrogate 0xD800; F4 90 80 80
    // gives 0x110000.
    if (code < least || code > LAST_CODE_POINT || (code >= SURROGATE_FIRST && code <= SURROGATE_LAST)) {
        ++*at;
        return UTF8_INVALID;
    }
    *at += (size_t)more + 1;
    return code;
}

void AppendUtf8(uint32_t code, std::string *text)
{
    if (code <= LAST_ONE_BYTE) {
        text->push_back((char)code);
    } else if (code <= LAST_TWO_BYTES) {
        // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
        text->push_back((char)(0xC0 | code >> 6));
        text->push_back((char)(CONTINUATION | (code & PAYLOAD)));
    } else if (code <= LAST_THREE_BYTES) {
        text->push_back((char)(0xE0 | code >> 12));
        text->push_back((char)(CONTINUATION | (code >> 6 & PAYLOAD)));
        text->push_back((char)(CONTINUATION | (code & PAYLOAD)));
    } else {
        text->push_back((char)(0xF0 | code >> 18));
        text->push_back((char)(CONTINUATION | (code >> 12 & PAYLOAD)));
        text->push_back((char)(CONTINUATION | (code >> 6 & PAYLOAD)));
        text->push_back((char)(CONTINUATION | (code & PAYLOAD)));
    }
}

bool IsAsciiText(const unsigned char *text, size_t size)
{
    for (size_t i = 0; i < size; i++)
        if (text[i] > LAST_ONE_BYTE)
            return false;
    return true;
}

bool IsWellFormedUtf8(const unsigned char *text, size_t size)
{
    // Ends because each call moves at forward by at least one byte; empty text counts as well
    // formed.
    for (size_t at = 0; at < size;)
        if (NextCodePoint(text, size, &at) == UTF8_INVALID)
            return false;
    return true;
}
