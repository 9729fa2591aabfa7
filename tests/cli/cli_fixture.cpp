/*
 * Builds the small survey file that the tests copy and change, and spells bytes as hexadecimal
 * text.
 */
#include "cli_fixture.h"

#include <gtest/gtest.h>

SavFixture Survey()
{
    SavFixture fixture;
    fixture.records = {SavVariableRecord(), SavVariableRecord()};
    fixture.records[1].label_flag = 1;
    fixture.records[1].label = "income";
    // With bias 0 the first ten commands give five cases, and 252 ends the data.
    fixture.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 252};
    return fixture;
}

std::string PlainHex(const std::string &bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex;
}
