#include "byte_text.h"

#include <string.h>

enum { UTF8_MAX_SEQUENCE = 4 };

/*
 * Length of the well-formed UTF-8 sequence at bytes (at most count bytes), or 0 when
 * there is none: no overlong forms, no surrogates, nothing above U+10FFFF.
 */
static size_t Utf8SequenceLength(const unsigned char *bytes, size_t count)
{
    unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF;   /* allowed range of the second byte */
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = UTF8_MAX_SEQUENCE;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (length > count)
        return 0;
    if (bytes[1] < low || bytes[1] > high)
        return 0;
    for (size_t i = 2; i < length; i++)
        if (bytes[i] < 0x80 || bytes[i] > 0xBF)
            return 0;
    return length;
}

std::string TextFromBytes(const char *bytes, size_t count)
{
    const unsigned char *in = (const unsigned char *)bytes;
    std::string text;
    size_t i = 0;
    while (i < count) {
        size_t length = Utf8SequenceLength(in + i, count - i);
        if (length > 0) {
            text.append(bytes + i, length);
            i += length;
        } else {
            /* U+0080..U+00FF in UTF-8: two bytes. */
            text.push_back((char)(0xC0 | (in[i] >> 6)));
            text.push_back((char)(0x80 | (in[i] & 0x3F)));
            i++;
        }
    }
    return text;
}

bool IsWellFormedUtf8(const char *bytes, size_t count)
{
    const unsigned char *in = (const unsigned char *)bytes;
    for (size_t i = 0; i < count;) {
        size_t length = Utf8SequenceLength(in + i, count - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string HexFromBytes(const char *bytes, size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const unsigned char *in = (const unsigned char *)bytes;
    std::string hex;
    for (size_t i = 0; i < count; i++) {
        hex.push_back(kDigits[in[i] >> 4]);
        hex.push_back(kDigits[in[i] & 0xF]);
    }
    return hex;
}

size_t FieldLength(const char *field, size_t size)
{
    const void *zero = memchr(field, '\0', size);
    return zero == NULL ? size : (size_t)((const char *)zero - field);
}
