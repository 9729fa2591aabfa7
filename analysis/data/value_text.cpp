#include "data/value_text.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dictionary/text_encoding.h"

enum { NUMBER_TEXT_SIZE = 32, SHORTEST_DIGITS = 1, ROUND_TRIP_DIGITS = 17 };

bool IsSystemMissing(double value)
{
    return value == -DBL_MAX;
}

/* Fixed notation for exponents in this range, as a person writes such numbers. */
enum { FIXED_LOWEST_EXPONENT = -5, FIXED_HIGHEST_EXPONENT = 16 };

std::string DecimalText(double value)
{
    char text[NUMBER_TEXT_SIZE];
    int digits = SHORTEST_DIGITS;
    for (; digits < ROUND_TRIP_DIGITS; digits++) {
        snprintf(text, sizeof text, "%.*e", digits - 1, value);
        if (strtod(text, NULL) == value)
            break;
    }
    snprintf(text, sizeof text, "%.*e", digits - 1, value);
    const char *e = strchr(text, 'e');
    int exponent = e != NULL ? atoi(e + 1) : 0;
    if (isfinite(value) && exponent >= FIXED_LOWEST_EXPONENT && exponent <= FIXED_HIGHEST_EXPONENT) {
        int decimals = digits - 1 - exponent;
        snprintf(text, sizeof text, "%.*f", decimals > 0 ? decimals : 0, value);
    } else {
        snprintf(text, sizeof text, "%.*g", digits, value);
    }
    return text;
}

std::string CaseNumberText(double value)
{
    return IsSystemMissing(value) ? "system-missing" : DecimalText(value);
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

std::string CaseStringText(const unsigned char *bytes, size_t length, int encoding)
{
    return "\"" + StringAsUtf8(bytes, length, encoding) + "\"";
}
