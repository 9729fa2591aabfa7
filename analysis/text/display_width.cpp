/*
 * Measures UTF-8 text in terminal columns: ASCII text gives its byte count at once, other text is
 * decoded and each code point looked up in the zero-width table, then the wide one.
 */
#include "text/display_width.h"

#include <stdint.h>

#include <algorithm>

#include "text/unicode_tables.h"
#include "text/utf8.h"

enum { NARROW = 1, WIDE = 2 };

static bool InRanges(const UnicodeRange *table, size_t count, uint32_t code)
{
    const UnicodeRange *end = table + count;
    // Needs rows sorted and not overlapping: this finds the first range ending at or after code,
    // which holds it only if it also begins by then.
    const UnicodeRange *found =
        std::lower_bound(table, end, code, [](const UnicodeRange &row, uint32_t key) { return row.last < key; });
    return found != end && found->first <= code;
}

static size_t CodePointWidth(uint32_t code)
{
    if (InRanges(kZeroWidthRanges, kZeroWidthRangesCount, code))
        return 0;
    return InRanges(kWideRanges, kWideRangesCount, code) ? WIDE : NARROW;
}

size_t DisplayWidth(const std::string &utf8)
{
    const unsigned char *bytes = (const unsigned char *)utf8.data();
    if (IsAsciiText(bytes, utf8.size()))
        return utf8.size();
    size_t columns = 0;
    for (size_t at = 0; at < utf8.size();) {
        uint32_t code = NextCodePoint(bytes, utf8.size(), &at);
        columns += code == UTF8_INVALID ? (size_t)NARROW : CodePointWidth(code);
    }
    return columns;
}
