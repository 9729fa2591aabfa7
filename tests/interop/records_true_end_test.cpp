// morvanik-cli --records on the real writers' files that hold a false termination
// pattern: the record table and the end it gives are those of the test's own walk.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_process.h"
#include "dictionary_records.h"
#include "interop_files.h"
#include "sav_fixture.h"

namespace {

/* Far more than morvanik-cli takes over one of these files. */
const int kToolSeconds = 60;

/* The offset and length columns of the record table, in order. */
std::vector<std::pair<uint64_t, uint64_t>> RecordColumns(const std::string &output)
{
    std::vector<std::pair<uint64_t, uint64_t>> records;
    size_t at = output.find("offset      length  CRC32     kind\n");
    if (at == std::string::npos)
        return records;
    at = output.find('\n', at) + 1;
    while (at < output.size() && output[at] != '\n') {
        unsigned long long offset, length;
        if (sscanf(output.c_str() + at, "%llx %llu", &offset, &length) == 2)
            records.push_back(std::make_pair((uint64_t)offset, (uint64_t)length));
        at = output.find('\n', at) + 1;
    }
    return records;
}

/* ReadStat's file of exactly 999 cases holds 999, 0 in its 7.16 record, PSPP's string
   shown 999 wide in its 7.11. */
TEST(RecordsTrueEnd, TheWalkGoesPastTheFalsePatternToTheRealEnd)
{
    const char *const names[] = {"readstat_999_cases.sav", "pspp_display_width_999.sav"};
    for (const char *name : names) {
        std::vector<unsigned char> file;
        ASSERT_TRUE(ReadWholeFile(InteropPath(name), &file)) << name;
        Dictionary expected;
        std::string error;
        ASSERT_TRUE(ReadDictionary(file, &expected, &error)) << name << ": " << error;
        std::string output = RunMorvanikCli({"--records", InteropPath(name)}, kToolSeconds).out;
        uint64_t end = expected.termination_offset + TERMINATION_RECORD_SIZE;
        EXPECT_NE(output.find("records end at offset " + Hex8((uint32_t)end) + "\n"), std::string::npos)
            << name << "\n" << output;
        EXPECT_NE(output.find("inside a record: the records end elsewhere"), std::string::npos) << name;
        std::vector<std::pair<uint64_t, uint64_t>> records = RecordColumns(output);
        ASSERT_EQ(records.size(), expected.records.size()) << name;
        for (size_t i = 0; i < records.size(); i++) {
            EXPECT_EQ(records[i].first, expected.records[i].offset) << name << " record " << i;
            EXPECT_EQ(records[i].second, expected.records[i].length) << name << " record " << i;
        }
    }
}

}  // namespace
