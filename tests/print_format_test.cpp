// Numbers in their print formats, as PSPP writes them in its CSV with FORMAT=VARIABLE
// (each expected text is PSPP 1.6's; the interop test holds every format against PSPP at
// test time).
#include <float.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "format/print_format.h"
#include "sav_fixture.h"

namespace {

struct FormatRow {
    double value;
    int32_t type, width, decimals;
    const char *expected;
};

void CheckRows(const FormatRow *rows, size_t count)
{
    // The index is the row's only name in a failure, so a new row is best added at the end of its
    // table, where it leaves the earlier numbers alone.
    for (size_t i = 0; i < count; i++) {
        const FormatRow &row = rows[i];
        VariableFormat format = {row.type, row.width, row.decimals};
        // The marker tells a call that returned true without writing its text from one that wrote
        // it.
        std::string text = "(untouched)";
        EXPECT_TRUE(FormatNumber(row.value, &format, &text)) << "row " << i;
        // The bits of the double go into the message because two values that print alike in
        // decimal may still round to different texts.
        EXPECT_EQ(text, row.expected) << "row " << i << ": double " << DoubleBits(row.value) << " in type "
                                      << row.type << " " << row.width << "." << row.decimals;
    }
}

// A number too wide for its field gives up separators first, then decimals, and turns to an
// exponent or stars last. For example 1234567.891 in COMMA 10.2 would take 12 characters with its
// commas, so it is written as the 10 of 1234567.89. In DOLLAR 10.2 the sign leaves room for one
// decimal, $1234567.9, and in F 8.2 none is left, 1234568. Three columns hold no form of it, hence
// the stars.
TEST(PrintFormat, NumbersRoundHalfAwayAndGiveUpDecimalsBeforeDigits)
{
    const FormatRow rows[] = {
        {0.5, FORMAT_F, 8, 2, ".50"},
        {-0.5, FORMAT_F, 8, 2, "-.50"},
        {2.5, FORMAT_F, 4, 0, "3"},
        {-0.5, FORMAT_F, 4, 0, "-1"},
        {-0.004, FORMAT_F, 8, 2, ".00"},
        {1234567.891, FORMAT_F, 8, 2, "1234568"},
        {1234567.891, FORMAT_F, 3, 1, "***"},
        {1e15, FORMAT_F, 8, 2, "1.0E+015"},
        {13930617600.5, FORMAT_F, 12, 4, "13930617601"},
        {1234567.891, FORMAT_COMMA, 10, 2, "1234567.89"},
        {-1234.5, FORMAT_COMMA, 10, 2, "-1,234.50"},
        {90061.75, FORMAT_COMMA, 6, 0, "90,062"},
        {-1234.5, FORMAT_DOT, 10, 2, "-1.234,50"},
        {1e15, FORMAT_DOT, 10, 2, "1,00E+015"},
        {100, FORMAT_DOLLAR, 10, 2, "$100.00"},
        {1234567.891, FORMAT_DOLLAR, 10, 2, "$1234567.9"},
        {-1234.5, FORMAT_DOLLAR, 10, 2, "-$1,234.50"},
        {-1234.5, FORMAT_DOLLAR, 6, 0, "-$1235"},
        {2.5, FORMAT_PCT, 7, 2, "2.50%"},
        {1234567.891, FORMAT_PCT, 7, 2, "1E+006%"},
        {1234567.891, FORMAT_PCT, 9, 1, "1234568%"},
        {0.5, FORMAT_E, 10, 3, "5.000E-001"},
        {-0.5, FORMAT_E, 10, 3, "-5.00E-001"},
        {-0.5, FORMAT_E, 8, 1, "-5.E-001"},
        {0.5, FORMAT_N, 6, 0, "000001"},
        {-0.5, FORMAT_N, 6, 0, "."},
        {90061.75, FORMAT_N, 8, 2, "09006175"},
        {-1234.5, FORMAT_Z, 6, 2, "12345}"},
        {2.5, FORMAT_Z, 6, 2, "000250"},
        {1.0 / 0.0, FORMAT_F, 10, 2, "+Infinity"},
    };
    CheckRows(rows, sizeof rows / sizeof rows[0]);
}

TEST(PrintFormat, DatesAndTimesInTheirPictures)
{
    // Dates are seconds counted from the start of 14 October 1582, which is why 0.5 prints as that
    // day. 13930617600 is 161234 whole days of 86400 seconds, and the second value adds 46245.25
    // seconds, which is 12:50:45.25. Durations split the same way: 90061.75 is one day, one hour,
    // one minute and 1.75 seconds, so TIME shows 25 hours, DTIME a day and an hour, and MTIME 1501
    // minutes.
    const double march_24 = 13930617600, afternoon = 13930663845.25;
    const FormatRow rows[] = {
        {march_24, FORMAT_DATE, 11, 0, "24-MAR-2024"},
        {march_24, FORMAT_DATE, 9, 0, "24-MAR-24"},
        {march_24, FORMAT_ADATE, 10, 0, "03/24/2024"},
        {march_24, FORMAT_EDATE, 8, 0, "24.03.24"},
        {march_24, FORMAT_JDATE, 7, 0, "2024084"},
        {march_24, FORMAT_SDATE, 10, 0, "2024/03/24"},
        {march_24, FORMAT_QYR, 8, 0, "1 Q 2024"},
        {march_24, FORMAT_MOYR, 6, 0, "MAR 24"},
        {march_24, FORMAT_WKYR, 10, 0, "12 WK 2024"},
        {afternoon, FORMAT_DATETIME, 17, 0, "24-MAR-2024 12:50"},
        {afternoon, FORMAT_DATETIME, 23, 2, "24-MAR-2024 12:50:45.25"},
        {afternoon, FORMAT_YMDHMS, 19, 0, "2024-03-24 12:50:45"},
        {0.5, FORMAT_DATE, 11, 0, "14-OCT-1582"},
        {0.5, FORMAT_DATE, 9, 0, "*********"},
        {-0.5, FORMAT_DATE, 11, 0, "."},
        {90061.75, FORMAT_TIME, 11, 2, "25:01:01.75"},
        {-3725.5, FORMAT_TIME, 11, 2, "-01:02:05.5"},
        {1234567.891, FORMAT_TIME, 5, 0, "*****"},
        {90061.75, FORMAT_DTIME, 11, 0, "1 01:01:01"},
        {-0.5, FORMAT_DTIME, 8, 0, "-0 00:00"},
        {90061.75, FORMAT_MTIME, 8, 2, "1501:01"},
        {90061.75, FORMAT_MTIME, 5, 0, "*****"},
        {3, FORMAT_WKDAY, 9, 0, "TUESDAY"},
        {3, FORMAT_WKDAY, 3, 0, "TUE"},
        {0.5, FORMAT_WKDAY, 9, 0, "."},
        {12, FORMAT_MONTH, 9, 0, "DECEMBER"},
        {12, FORMAT_MONTH, 3, 0, "DEC"},
    };
    CheckRows(rows, sizeof rows / sizeof rows[0]);
}

/* What the caller writes its own way: system-missing, strings' formats, formats out of range. */
TEST(PrintFormat, NoTextWhereTheFormatIsNoNumbers)
{
    // The last three rows differ from a usable F 8.2 by a width of 0, a width of 41 and 17
    // decimals, so they hold the range checks rather than the type check.
    const struct {
        double value;
        VariableFormat format;
    } rows[] = {
        {-DBL_MAX, {FORMAT_F, 8, 2}},
        {1, {FORMAT_A, 8, 0}},
        {1, {FORMAT_AHEX, 16, 0}},
        {1, {99, 8, 0}},
        {1, {FORMAT_F, 0, 0}},
        {1, {FORMAT_F, 41, 0}},
        {1, {FORMAT_F, 8, 17}},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        std::string text = "(untouched)";
        EXPECT_FALSE(FormatNumber(rows[i].value, &rows[i].format, &text)) << "row " << i;
        // A refused number must leave the caller's string as it was, so a caller may fill in its
        // own text beforehand.
        EXPECT_EQ(text, "(untouched)") << "row " << i;
    }
}

}  // namespace
