// Numbers as the verdicts show them: the shortest decimal that reads back as the same
// double, in plain notation where a person writes them so.
#include <float.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "compare/property_text.h"
#include "data/value_text.h"
#include "sav_fixture.h"

namespace {

TEST(DecimalText, ShortestRoundTripInPlainNotationWherePeopleWriteIt)
{
    const struct {
        double value;
        const char *expected;
    } rows[] = {
        {0, "0"},
        {10, "10"},
        {-1, "-1"},
        {99, "99"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {123456789.125, "123456789.125"},
        {1e16, "10000000000000000"},
        {12345678901234568.0, "12345678901234568"},
        {1e17, "1e+17"},
        {0.00001, "0.00001"},
        {0.000001, "1e-06"},
        {-2.5e-7, "-2.5e-07"},
        {1e100, "1e+100"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
    };
    for (const auto &row : rows) {
        std::string text = DecimalText(row.value);
        EXPECT_EQ(text, row.expected) << "double " << DoubleBits(row.value);
        EXPECT_EQ(strtod(text.c_str(), NULL), row.value) << "double " << DoubleBits(row.value) << " does not read back";
    }
}

/* The values verdict and the definitions' verdict name system-missing each in its words. */
TEST(DecimalText, SystemMissingIsNamed)
{
    EXPECT_EQ(CaseNumberText(-DBL_MAX), "system-missing");
    EXPECT_EQ(NumberText(-DBL_MAX), "SYSMIS");
    EXPECT_EQ(CaseNumberText(10), "10");
    EXPECT_EQ(NumberText(10), "10");
}

}  // namespace
