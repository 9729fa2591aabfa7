/*
 * Turns properties of variables into the short texts by which two dictionaries are shown and
 * compared. Format, measure and alignment codes are looked up in constant tables, and a code
 * outside them still gives a text. Missing values are built from the number and quoted-text
 * helpers, after their strings are decoded. Nothing is kept between calls, so a result depends on
 * the arguments alone.
 */
#include "compare/property_text.h"

#include "data/value_text.h"
#include "dictionary/text_encoding.h"

struct FormatName {
    int32_t type;
    const char *name;
    bool decimals;    /* written with its decimals even when there are none: F8.0 */
};

/* The format types of the print and write formats, by their codes in the file. */
static const FormatName kFormatNames[] = {
    {1, "A", false},       {2, "AHEX", false},    {3, "COMMA", true},    {4, "DOLLAR", true},
    {5, "F", true},        {6, "IB", true},       {7, "PIBHEX", false},  {8, "P", true},
    {9, "PIB", true},      {10, "PK", true},      {11, "RB", true},      {12, "RBHEX", false},
    {15, "Z", true},       {16, "N", false},      {17, "E", true},       {20, "DATE", false},
    {21, "TIME", false},   {22, "DATETIME", false}, {23, "ADATE", false}, {24, "JDATE", false},
    {25, "DTIME", false},  {26, "WKDAY", false},  {27, "MONTH", false},  {28, "MOYR", false},
    {29, "QYR", false},    {30, "WKYR", false},   {31, "PCT", true},     {32, "DOT", true},
    {33, "CCA", true},     {34, "CCB", true},     {35, "CCC", true},     {36, "CCD", true},
    {37, "CCE", true},     {38, "EDATE", false},  {39, "SDATE", false},  {40, "MTIME", false},
    {41, "YMDHMS", false},
};

// The code is the index here, so the order of the names matters: measure 1 is "nominal", alignment
// 1 is "right".
static const char *const kMeasures[] = {"unknown", "nominal", "ordinal", "scale"};
static const char *const kAlignments[] = {"left", "right", "centre"};

std::string NumberText(double value)
{
    return IsSystemMissing(value) ? "SYSMIS" : DecimalText(value);
}

/* Writers put LO and HI as doubles at or next to the largest magnitudes. */
static const double kRangeEndMagnitude = 1e300;

// The two ends are tested before NumberText gets the value, so a low end below -1e300 reads
// "LOWEST" even where it equals the system-missing value.
static std::string RangeEndText(double value)
{
    if (value < -kRangeEndMagnitude)
        return "LOWEST";
    if (value > kRangeEndMagnitude)
        return "HIGHEST";
    return NumberText(value);
}

// The quotes keep a missing text that spells none apart from the word none, which stands for no
// missing values.
std::string QuotedText(const std::string &text)
{
    return "\"" + text + "\"";
}

std::string TypeAndWidthText(const DictionaryVariable &variable)
{
    if (variable.type == VARIABLE_NUMERIC)
        return "numeric";
    return "string " + std::to_string(variable.width);
}

/* A number's decimal digits put after text. */
static void AppendDecimal(std::string *text, int32_t number)
{
    // The longest number, -2147483648, takes 11 characters. No terminator is stored, since append
    // gets the length.
    enum { DIGITS_SIZE = 12 };
    char digits[DIGITS_SIZE];
    int at = DIGITS_SIZE;
    // Negating as unsigned keeps the smallest int32_t defined: it gives 2147483648, which an
    // int32_t can't hold.
    uint32_t magnitude = number < 0 ? 0u - (uint32_t)number : (uint32_t)number;
    // The digits fill the buffer from its end, lowest first. The body runs at least once, so 0
    // gives "0".
    do {
        digits[--at] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        digits[--at] = '-';
    text->append(digits + at, (size_t)(DIGITS_SIZE - at));
}

/* Made in place: each variable of a wide file's fingerprint takes two, and the pieces'
   own strings, or a formatted print, were a fifth of an archive's --content. */
std::string FormatText(const VariableFormat &format)
{
    const FormatName *named = NULL;
    // The codes have gaps (12 is followed by 15), so the table is searched by code and not
    // indexed.
    for (const FormatName &entry : kFormatNames) {
        if (entry.type == format.type) {
            named = &entry;
            break;
        }
    }
    std::string text;
    if (named != NULL) {
        text = named->name;
    } else {
        // A code that isn't in the table stays visible by its number: type 99 with width 8 gives
        // "format 99 8".
        text = "format ";
        AppendDecimal(&text, format.type);
        text += ' ';
    }
    AppendDecimal(&text, format.width);
    // F with width 8 and no decimals gives "F8.0", A with width 20 gives "A20". Decimals other
    // than 0 are written for any type, so that a difference in them shows.
    if (format.decimals != 0 || (named != NULL && named->decimals)) {
        text += '.';
        AppendDecimal(&text, format.decimals);
    }
    return text;
}

std::string MissingText(const MissingValues &missing, int encoding)
{
    std::string text;
    if (missing.has_range)
        text = RangeEndText(missing.range_low) + " thru " + RangeEndText(missing.range_high);
    for (double value : missing.values)
        text += (text.empty() ? "" : ", ") + NumberText(value);
    for (const std::string &value : missing.texts)
        text += (text.empty() ? "" : ", ") + QuotedText(DecodeText(value, encoding));
    // Text is still empty only when there was no range, number or string. Even an empty string
    // adds its two quotes.
    return text.empty() ? "none" : text;
}

// The sign is tested before the cast, as a negative code would become a huge size_t. Codes past
// the table also give "unknown".
static const char *Named(const char *const *names, size_t count, int32_t value)
{
    return value >= 0 && (size_t)value < count ? names[value] : "unknown";
}

std::string MeasureText(int32_t measure)
{
    return Named(kMeasures, sizeof kMeasures / sizeof kMeasures[0], measure);
}

std::string AlignmentText(int32_t alignment)
{
    return Named(kAlignments, sizeof kAlignments / sizeof kAlignments[0], alignment);
}
