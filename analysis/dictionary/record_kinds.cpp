/*
 * Puts a record's type and subtype into words by looking through a fixed table of pairs. The names
 * are string literals, so the pointers stay valid for the whole run and must not be freed.
 */
#include "dictionary/record_kinds.h"

#include "dictionary/record_reader.h"

// Records other than extensions have no subtype and are listed under 0.
struct RecordKind {
    int32_t type;
    int32_t subtype;
    const char *name;
};

static const RecordKind kRecordKinds[] = {
    {RECORD_VARIABLE, 0, "variable"},
    {RECORD_VALUE_LABELS, 0, "value labels"},
    {RECORD_VALUE_LABEL_VARIABLES, 0, "value label variables"},
    {RECORD_DOCUMENT, 0, "document"},
    {RECORD_TERMINATION, 0, "termination"},
    {RECORD_EXTENSION, EXTENSION_MACHINE_INTEGER, "7.3 machine integer info"},
    {RECORD_EXTENSION, EXTENSION_MACHINE_FLOAT, "7.4 machine floating-point info"},
    {RECORD_EXTENSION, EXTENSION_VARIABLE_SETS, "7.5 variable sets"},
    {RECORD_EXTENSION, EXTENSION_DATE_INFO, "7.6 date info"},
    {RECORD_EXTENSION, EXTENSION_MULTIPLE_RESPONSE, "7.7 multiple response sets"},
    {RECORD_EXTENSION, EXTENSION_PRODUCT_INFO, "7.10 extra product info"},
    {RECORD_EXTENSION, EXTENSION_DISPLAY, "7.11 variable display parameters"},
    {RECORD_EXTENSION, EXTENSION_LONG_NAMES, "7.13 long variable names"},
    {RECORD_EXTENSION, EXTENSION_VERY_LONG_STRINGS, "7.14 very long string widths"},
    {RECORD_EXTENSION, EXTENSION_CASE_COUNT, "7.16 extended number of cases"},
    {RECORD_EXTENSION, EXTENSION_FILE_ATTRIBUTES, "7.17 data file attributes"},
    {RECORD_EXTENSION, EXTENSION_VARIABLE_ATTRIBUTES, "7.18 variable attributes"},
    {RECORD_EXTENSION, EXTENSION_MULTIPLE_RESPONSE_EXTENDED, "7.19 multiple response sets"},
    {RECORD_EXTENSION, EXTENSION_ENCODING, "7.20 character encoding"},
    {RECORD_EXTENSION, EXTENSION_LONG_STRING_LABELS, "7.21 long string value labels"},
    {RECORD_EXTENSION, EXTENSION_LONG_STRING_MISSING, "7.22 long string missing values"},
};

const char *RecordKindName(int32_t type, int32_t subtype)
{
    // Both numbers must match, so a caller has to pass subtype 0 for a record that isn't an
    // extension: a variable record asked for with subtype 5 comes back as "unknown".
    for (const RecordKind &kind : kRecordKinds)
        if (kind.type == type && kind.subtype == subtype)
            return kind.name;
    // An extension of an unlisted subtype is told apart from a type that isn't known, and the
    // result is never NULL.
    return type == RECORD_EXTENSION ? "extension, unknown subtype" : "unknown";
}
