/*
 * Writes a number as text no wider than its print format allows. FormatNumber checks the ranges
 * that the fixed buffers further down rely on, then hands the value to NumberText for the styled
 * formats, to ZonedText for N and Z, and to FormatCalendar for the rest. NumberText tries one
 * layout after another; OutputDecimal and OutputScientific return false and leave the text alone
 * when theirs doesn't fit, so the order of the calls is the order of preference. OutputDecimal
 * works from a Rounder, prepared once by InitRounder and then rounded at as many decimals as fit.
 */
#include "format/print_format.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <system_error>

#include "format/date_format.h"

/* How a numeric format dresses its digits, as PSPP's English defaults do. */
struct NumberStyle {
    const char *prefix;
    const char *suffix;
    char grouping;        /* 0 for none */
    char decimal;
};

static const NumberStyle kPlain = {"", "", 0, '.'};
static const NumberStyle kComma = {"", "", ',', '.'};
static const NumberStyle kDot = {"", "", '.', ','};
static const NumberStyle kDollar = {"$", "", ',', '.'};
static const NumberStyle kPercent = {"", "%", 0, '.'};

enum { DIGITS_SIZE = 400, EXPONENT_LIMIT = 999, DOUBLE_DIGITS = DBL_DIG + 1 };

/* The magnitude's digits with two more decimals than asked for, so that a half rounds
   away from zero whatever the C library does with it: "1234.5650", ".5000". */
struct Rounder {
    char digits[DIGITS_SIZE];
    int integer_digits;
    int leading_zeros;     /* of "0." from the left */
    int leading_nines;     /* of "9." from the left */
    bool negative;
};

/* The number in fixed notation with decimals digits after the point, correctly rounded
   as printf's %.*f writes it; to_chars does so without printf's cost, which a million
   differing values would pay. */
static void FixedDigits(double number, int decimals, char *text, size_t size)
{
    // One byte is held back because to_chars writes no terminator.
    std::to_chars_result written = std::to_chars(text, text + size - 1, number, std::chars_format::fixed, decimals);
    if (written.ec != std::errc()) {
        snprintf(text, size, "%.*f", decimals, number);
        return;
    }
    *written.ptr = '\0';
}

static void InitRounder(double number, int decimals, Rounder *r)
{
    // round() already takes a half away from zero, so ".00" is added only to give RoundsUp a digit
    // to look at: 2.5 becomes "3.00". The size passed leaves room for those three characters.
    if (decimals == 0) {
        FixedDigits(fabs(round(number)), 0, r->digits, sizeof r->digits - 3);
        strcat(r->digits, ".00");
    } else {
        FixedDigits(fabs(number), decimals + 2, r->digits, sizeof r->digits);
        size_t length = strlen(r->digits);
        // A final "50" may be a true half or something just below it that was rounded up. At two
        // decimals 1.00499999 first reads "1.0050", which would round to 1.01; with 16 decimals it
        // reads "1.00499999..." and rounds to 1.00.
        if (strcmp(r->digits + length - 2, "50") == 0) {
            int binary_exponent;
            frexp(number, &binary_exponent);
            // Three tenths of the binary exponent approximates the digits before the point, so
            // about as many digits are written as a double holds.
            int more = DOUBLE_DIGITS - binary_exponent * 3 / 10;
            if (more > decimals + 2)
                FixedDigits(fabs(number), more, r->digits, sizeof r->digits);
        }
    }
    // A lone zero before the point is dropped, so 0.5 has no integer digits and prints as ".50".
    // The length passed also moves the terminator.
    if (r->digits[0] == '0')
        memmove(r->digits, r->digits + 1, strlen(r->digits));
    r->leading_zeros = (int)strspn(r->digits, "0.");
    r->leading_nines = (int)strspn(r->digits, "9.");
    r->integer_digits = (int)(strchr(r->digits, '.') - r->digits);
    r->negative = number < 0;
}

static bool RoundsUp(const Rounder *r, int decimals)
{
    // The first digit not kept; the extra 1 steps over the point. For "1234.5650" at two decimals
    // it is index 7, a '5'.
    return r->digits[r->integer_digits + decimals + 1] >= '5';
}

/* The width of the rounded magnitude at decimals, its integer digits, and whether it
   keeps its minus (a number that rounds to zero loses it). */
static int RoundedWidth(const Rounder *r, int decimals, int *integer_digits, bool *negative)
{
    int width = r->integer_digits + (decimals > 0 ? decimals + 1 : 0);
    *integer_digits = r->integer_digits;
    *negative = r->negative;
    if (RoundsUp(r, decimals)) {
        // All the kept digits are nines, so the carry adds one in front: "9.9960" at two decimals
        // becomes "10.00", 5 wide. With no integer digits and no decimals nothing is kept, which
        // counts as all nines, and .7 becomes "1".
        if (r->leading_nines >= width) {
            width++;
            ++*integer_digits;
        }
    } else if (r->leading_zeros >= width) {
        *negative = false;
        // Nothing would be left to print, so a single 0 takes a place.
        if (r->integer_digits == 0 && decimals == 0) {
            width++;
            *integer_digits = 1;
        }
    }
    return width;
}

/* The rounded digits, integer digits then the decimal point and decimals. */
static std::string RoundedDigits(const Rounder *r, int decimals)
{
    // Has to agree with RoundedWidth, since OutputDecimal splits these digits at the integer count
    // it got there.
    int base = r->integer_digits + (decimals > 0 ? decimals + 1 : 0);
    std::string out(r->digits, (size_t)base);
    if (!RoundsUp(r, decimals)) {
        if (r->integer_digits == 0 && decimals == 0)
            out = "0";
        return out;
    }
    if (r->leading_nines >= base) {
        out = "1" + std::string((size_t)r->integer_digits, '0');
        if (decimals > 0)
            out += "." + std::string((size_t)decimals, '0');
        return out;
    }
    // Carries from the right: nines turn to zero and the first smaller digit goes up, stepping
    // over the point, so "1.99" becomes "2.00". All nines were handled above, so a digit that
    // stops the carry exists.
    for (size_t p = out.size(); p-- > 0;) {
        if (out[p] == '9') {
            out[p] = '0';
        } else if (out[p] >= '0' && out[p] <= '8') {
            out[p]++;
            break;
        }
    }
    return out;
}

static bool OutputDecimal(const Rounder *r, const VariableFormat *format, const NumberStyle *style,
                          bool affixes, std::string *text)
{
    // Gives up decimals until the number fits: 1234.56 in F5.2 would need 7 places, then 6, and
    // comes out as "1235".
    for (int decimals = format->decimals; decimals >= 0; decimals--) {
        int integer_digits;
        bool negative;
        int width = RoundedWidth(r, decimals, &integer_digits, &negative);
        if (negative)
            width++;
        if (affixes)
            width += (int)(strlen(style->prefix) + strlen(style->suffix));
        if (width > format->width)
            continue;
        // Separators go in only if there is room for all of them, and are given up before a
        // decimal is: 1234.5 is "1,234.50" in COMMA9.2 but "1234.50" in COMMA7.2.
        bool grouping = style->grouping != 0 && integer_digits > 3 &&
                        width + (integer_digits - 1) / 3 <= format->width;
        std::string digits = RoundedDigits(r, decimals);
        std::string out = negative ? "-" : "";
        if (affixes)
            out += style->prefix;
        for (int i = 0; i < integer_digits; i++) {
            if (grouping && i > 0 && (integer_digits - i) % 3 == 0)
                out += style->grouping;
            out += digits[(size_t)i];
        }
        // Skips the '.' in the digits, so that DOT can put its comma there.
        if (decimals > 0)
            out += style->decimal + digits.substr((size_t)integer_digits + 1, (size_t)decimals);
        if (affixes)
            out += style->suffix;
        *text = out;
        return true;
    }
    return false;
}

static bool OutputScientific(double number, const VariableFormat *format, const NumberStyle *style,
                             bool affixes, std::string *text)
{
    /* a digit, the exponent's E, sign and three digits */
    int width = 6 + (number < 0 ? 1 : 0);
    if (affixes)
        width += (int)(strlen(style->prefix) + strlen(style->suffix));
    if (width > format->width)
        return false;
    // Counts the point as well as the decimals, cut down to the places left: F8.2 has two left, so
    // 1234567890 gives "1.2E+009".
    int fraction = format->decimals + 1;
    if (format->width - width < fraction)
        fraction = format->width - width;
    if (fraction > PRINT_FORMAT_MAX_DECIMALS)
        fraction = PRINT_FORMAT_MAX_DECIMALS;
    // One place would hold only a bare point. E keeps it, through the # in the format below.
    if (format->type != FORMAT_E && fraction == 1)
        fraction = 0;
    char mantissa[64];
    if (fraction > 0)
        snprintf(mantissa, sizeof mantissa, "%#.*E", fraction - 1, fabs(number));
    else
        snprintf(mantissa, sizeof mantissa, "%.0E", fabs(number));
    char *e = strchr(mantissa, 'E');
    long exponent = strtol(e + 1, NULL, 10);
    if (labs(exponent) > EXPONENT_LIMIT)
        return false;
    // printf may write a two-digit exponent; this makes it a sign and three digits, as the width
    // above assumed.
    snprintf(e + 1, sizeof mantissa - (size_t)(e + 1 - mantissa), "%+04ld", exponent);
    char *point = strchr(mantissa, '.');
    if (point != NULL)
        *point = style->decimal;
    std::string out = number < 0 ? "-" : "";
    if (affixes)
        out += style->prefix;
    out += mantissa;
    if (affixes)
        out += style->suffix;
    *text = out;
    return true;
}

static std::string Overflow(const VariableFormat *format)
{
    return std::string((size_t)format->width, '*');
}

static std::string Infinite(double number, const VariableFormat *format)
{
    const char *name = isnan(number) ? "NaN" : number > 0 ? "+Infinity" : "-Infinity";
    if ((int)strlen(name) <= format->width)
        return name;
    return Overflow(format);
}

/* F, COMMA, DOT, DOLLAR, PCT: the decimals asked for where they fit, fewer where not,
   then scientific notation, then without the affixes, then asterisks. */
static std::string NumberText(double number, const VariableFormat *format, const NumberStyle *style)
{
    if (!isfinite(number))
        return Infinite(number, format);
    std::string text;
    // Anything larger can't fit the width even without decimals, and the bound keeps the digits
    // within the Rounder's buffer. E goes straight to scientific notation.
    if (format->type != FORMAT_E && fabs(number) < 1.5 * pow(10.0, format->width)) {
        Rounder r;
        InitRounder(number, format->decimals, &r);
        // Keeping the affixes counts for more than plain digits: 1234567 in DOLLAR7.0 gives
        // "$1E+006", not "1234567".
        if (OutputDecimal(&r, format, style, true, &text) || OutputScientific(number, format, style, true, &text) ||
            OutputDecimal(&r, format, style, false, &text))
            return text;
    }
    if (OutputScientific(number, format, style, true, &text) || OutputScientific(number, format, style, false, &text))
        return text;
    return Overflow(format);
}

/* N: the digits with leading zeros, the decimals implied; Z the same, a negative number's
   last digit zoned. */
static std::string ZonedText(double number, const VariableFormat *format)
{
    // The point isn't printed: 12.34 in N6.2 becomes "001234".
    double scaled = number * pow(10.0, format->decimals);
    if (format->type == FORMAT_N && scaled < 0)
        return ".";
    char digits[64];
    // The negated comparison also catches NaN. The length check catches a number that rounds past
    // the width: 99.6 in N2.0 is below 100 but prints as "100".
    if (!(fabs(scaled) < pow(10.0, format->width)) ||
        snprintf(digits, sizeof digits, "%0*.0f", format->width, fabs(round(scaled))) != format->width)
        return Overflow(format);
    // The last digit picks a letter that also carries the minus: -123 in Z5 is "0012L". A value
    // that rounds to zero keeps its plain digits.
    if (format->type == FORMAT_Z && scaled < 0 && (int)strspn(digits, "0") < format->width) {
        char *last = &digits[format->width - 1];
        *last = "}JKLMNOPQR"[*last - '0'];
    }
    return digits;
}

static const NumberStyle *StyleOf(int32_t type)
{
    switch (type) {
    case FORMAT_COMMA:
        return &kComma;
    case FORMAT_DOT:
        return &kDot;
    case FORMAT_DOLLAR:
        return &kDollar;
    case FORMAT_PCT:
        return &kPercent;
    case FORMAT_F:
    case FORMAT_E:
        return &kPlain;
    default:
        return NULL;
    }
}

bool FormatNumber(double value, const VariableFormat *format, std::string *text)
{
    // The limits of 40 and 16 are what keep the 64-byte buffers here and in the calendar code
    // large enough.
    if (value == -DBL_MAX || format->width < 1 || format->width > PRINT_FORMAT_MAX_WIDTH ||
        format->decimals < 0 || format->decimals > PRINT_FORMAT_MAX_DECIMALS)
        return false;
    const NumberStyle *style = StyleOf(format->type);
    if (style != NULL) {
        *text = NumberText(value, format, style);
        return true;
    }
    if (format->type == FORMAT_N || format->type == FORMAT_Z) {
        *text = ZonedText(value, format);
        return true;
    }
    // Returns false for the types it has no picture or name for, strings among them.
    return FormatCalendar(value, format, text);
}
