/*
 * Turns case values into text: numbers into the shortest decimal that reads back as the same
 * double, strings into UTF-8. A number is first probed in scientific notation to settle its digit
 * count and exponent, and those two then choose between fixed and exponent form. Strings go
 * through one routine that fills a caller's buffer, which the returning and quoting variants build
 * on. No state is kept between calls.
 */
#include "data/value_text.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <system_error>

#include "dictionary/text_encoding.h"

enum { NUMBER_TEXT_SIZE = 32, SHORTEST_DIGITS = 1, ROUND_TRIP_DIGITS = 17 };

bool IsSystemMissing(double value)
{
    return value == -DBL_MAX;
}

/* Fixed notation for exponents in this range, as a person writes such numbers. */
enum { FIXED_LOWEST_EXPONENT = -5, FIXED_HIGHEST_EXPONENT = 16 };

/* value in scientific notation with decimals digits after the point, as printf's %.*e
   writes it, without its cost; false where it doesn't fit. */
static bool Scientific(double value, int decimals, char *text, size_t size)
{
    // One byte is held back because to_chars writes no terminator and the callers read the text
    // with strtod and strchr.
    std::to_chars_result written =
        std::to_chars(text, text + size - 1, value, std::chars_format::scientific, decimals);
    if (written.ec != std::errc())
        return false;
    *written.ptr = '\0';
    return true;
}

/* No fewer digits read back as the value than the shortest form of to_chars holds, so the
   search for the fewest that printf's rounding reads back starts there. */
static int FewestDigits(double value)
{
    char text[NUMBER_TEXT_SIZE];
    std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    if (written.ec != std::errc())
        return SHORTEST_DIGITS;
    int digits = 0;
    // Stops at the exponent so that its digits aren't counted: 2.5e-01 gives 2.
    for (const char *c = text; c < written.ptr && *c != 'e'; c++)
        digits += *c >= '0' && *c <= '9';
    return digits > SHORTEST_DIGITS ? digits : SHORTEST_DIGITS;
}

std::string DecimalText(double value)
{
    char text[NUMBER_TEXT_SIZE];
    int digits = isfinite(value) ? FewestDigits(value) : SHORTEST_DIGITS;
    // Seventeen digits always read back as the same double, so that count is accepted untested.
    // NaN equals nothing and runs to it as well; infinity matches at once.
    for (; digits < ROUND_TRIP_DIGITS; digits++) {
        if (!Scientific(value, digits - 1, text, sizeof text))
            snprintf(text, sizeof text, "%.*e", digits - 1, value);
        if (strtod(text, NULL) == value)
            break;
    }
    // Written again because a loop that runs out leaves one digit fewer in text, and the exponent
    // must come from the final rounding.
    if (!Scientific(value, digits - 1, text, sizeof text))
        snprintf(text, sizeof text, "%.*e", digits - 1, value);
    const char *e = strchr(text, 'e');
    int exponent = e != NULL ? atoi(e + 1) : 0;
    if (isfinite(value) && exponent >= FIXED_LOWEST_EXPONENT && exponent <= FIXED_HIGHEST_EXPONENT) {
        // Keeps the same significant digits in fixed form: 0.25 has 2 digits and exponent -1, so 2
        // decimals; 120 has 2 and exponent 2, giving -1, which is raised to 0.
        int decimals = digits - 1 - exponent;
        std::to_chars_result written =
            std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, decimals > 0 ? decimals : 0);
        if (written.ec == std::errc())
            *written.ptr = '\0';
        else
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

void StringAsUtf8Into(const unsigned char *bytes, size_t length, int encoding, std::string *text)
{
    std::string_view raw((const char *)bytes, length);
    // Bytes below 0x80 are copied as they stand, whatever the encoding; a single higher byte sends
    // the whole value through the decoder.
    if (IsAscii(bytes, length)) {
        text->assign(raw);
        return;
    }
    DecodeTextInto(raw, encoding, text);
    while (!text->empty() && text->back() == ' ')
        text->pop_back();
}

std::string StringAsUtf8(const unsigned char *bytes, size_t length, int encoding)
{
    std::string text;
    StringAsUtf8Into(bytes, length, encoding, &text);
    return text;
}

std::string CaseStringText(const unsigned char *bytes, size_t length, int encoding)
{
    return "\"" + StringAsUtf8(bytes, length, encoding) + "\"";
}
