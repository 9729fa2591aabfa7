#include "data/value_text.h"

#include <float.h>
#include <stdio.h>
#include <stdlib.h>

#include "dictionary/text_encoding.h"

enum { NUMBER_TEXT_SIZE = 32, SHORTEST_DIGITS = 1, ROUND_TRIP_DIGITS = 17 };

bool IsSystemMissing(double value)
{
    return value == -DBL_MAX;
}

std::string NumberText(double value)
{
    if (IsSystemMissing(value))
        return "system-missing";
    char text[NUMBER_TEXT_SIZE];
    for (int digits = SHORTEST_DIGITS; digits <= ROUND_TRIP_DIGITS; digits++) {
        snprintf(text, sizeof text, "%.*g", digits, value);
        if (strtod(text, NULL) == value)
            break;
    }
    return text;
}

static bool IsAscii(const unsigned char *bytes, size_t length)
{
    for (size_t i = 0; i < length; i++)
        if (bytes[i] >= 0x80)
            return false;
    return true;
}

std::string StringAsUtf8(const unsigned char *bytes, size_t length, int encoding)
{
    std::string raw((const char *)bytes, length);
    if (IsAscii(bytes, length))
        return raw;
    std::string text = DecodeText(raw, encoding);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string StringText(const unsigned char *bytes, size_t length, int encoding)
{
    return "\"" + StringAsUtf8(bytes, length, encoding) + "\"";
}
