#include "compare/property_text.h"

#include <float.h>
#include <stdio.h>
#include <stdlib.h>

#include "dictionary/text_encoding.h"

enum { NUMBER_TEXT_SIZE = 32, SHORTEST_PRECISION = 1, FULL_PRECISION = 17 };

struct FormatName {
    int32_t type;
    const char *name;
};

/* The format types of the print and write formats, by their codes in the file. */
static const FormatName kFormatNames[] = {
    {1, "A"},      {2, "AHEX"},   {3, "COMMA"},  {4, "DOLLAR"},  {5, "F"},       {6, "IB"},
    {7, "PIBHEX"}, {8, "P"},      {9, "PIB"},    {10, "PK"},     {11, "RB"},     {12, "RBHEX"},
    {15, "Z"},     {16, "N"},     {17, "E"},     {20, "DATE"},   {21, "TIME"},   {22, "DATETIME"},
    {23, "ADATE"}, {24, "JDATE"}, {25, "DTIME"}, {26, "WKDAY"},  {27, "MONTH"},  {28, "MOYR"},
    {29, "QYR"},   {30, "WKYR"},  {31, "PCT"},   {32, "DOT"},    {33, "CCA"},    {34, "CCB"},
    {35, "CCC"},   {36, "CCD"},   {37, "CCE"},   {38, "EDATE"},  {39, "SDATE"},  {40, "MTIME"},
    {41, "YMDHMS"},
};

static const char *const kMeasures[] = {"unknown measure", "nominal", "ordinal", "scale"};
static const char *const kAlignments[] = {"left", "right", "centre"};

std::string NumberText(double value)
{
    if (value == -DBL_MAX)
        return "SYSMIS";
    char text[NUMBER_TEXT_SIZE];
    for (int precision = SHORTEST_PRECISION; precision <= FULL_PRECISION; precision++) {
        snprintf(text, sizeof text, "%.*g", precision, value);
        if (strtod(text, NULL) == value)
            break;
    }
    return text;
}

/* Writers put LO and HI as doubles at or next to the largest magnitudes. */
static const double kRangeEndMagnitude = 1e300;

static std::string RangeEndText(double value)
{
    if (value < -kRangeEndMagnitude)
        return "LOWEST";
    if (value > kRangeEndMagnitude)
        return "HIGHEST";
    return NumberText(value);
}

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

std::string FormatText(const VariableFormat &format)
{
    std::string name = "format " + std::to_string(format.type) + " ";
    for (const FormatName &entry : kFormatNames)
        if (entry.type == format.type)
            name = entry.name;
    std::string text = name + std::to_string(format.width);
    if (format.decimals != 0)
        text += "." + std::to_string(format.decimals);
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
    return text.empty() ? "none" : text;
}

static const char *Named(const char *const *names, size_t count, int32_t value)
{
    return value >= 0 && (size_t)value < count ? names[value] : "unknown";
}

std::string DisplayText(const DisplayParameters &display)
{
    if (!display.present)
        return "not stated";
    std::string text = Named(kMeasures, sizeof kMeasures / sizeof kMeasures[0], display.measure);
    if (display.width >= 0)
        text += ", width " + std::to_string(display.width);
    text += ", ";
    text += Named(kAlignments, sizeof kAlignments / sizeof kAlignments[0], display.alignment);
    return text;
}
