#include "cli_fixture.h"

#include <stdio.h>

#include <gtest/gtest.h>

SavFixture Survey()
{
    SavFixture fixture;
    fixture.records = {SavVariableRecord(), SavVariableRecord()};
    fixture.records[1].label_flag = 1;
    fixture.records[1].label = "income";
    fixture.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 252};
    return fixture;
}

void WriteFileAt(const std::string &path, const Bytes &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, (FILE *)NULL) << path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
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
