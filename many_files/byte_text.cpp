/*
 * Turns raw header bytes into UTF-8 or hexadecimal text, and measures fixed-size fields that may
 * have no terminating zero.
 */
#include "byte_text.h"

#include <string.h>

#include "text/utf8.h"

std::string TextFromBytes(const char *bytes, size_t count)
{
    const unsigned char *in = (const unsigned char *)bytes;
    std::string text;
    size_t i = 0;
    while (i < count) {
        size_t next = i;
        if (NextCodePoint(in, count, &next) != UTF8_INVALID) {
            text.append(bytes + i, next - i);
        } else {
            /* U+0080..U+00FF in UTF-8: two bytes. */
            text.push_back((char)(0xC0 | (in[i] >> 6)));
            // Byte 0xE9 becomes 0xC3 0xA9: its top two bits go into the first byte, its low six
            // into this one.
            text.push_back((char)(0x80 | (in[i] & 0x3F)));
        }
        i = next;
    }
    return text;
}

bool IsWellFormedUtf8(const char *bytes, size_t count)
{
    // The cast picks the overload for unsigned bytes; without it the function would call itself.
    return IsWellFormedUtf8((const unsigned char *)bytes, count);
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
    // A field filled to its last byte has no zero, so its length is size.
    return zero == NULL ? size : (size_t)((const char *)zero - field);
}
