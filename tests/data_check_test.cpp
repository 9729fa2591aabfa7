// The check of the data's end on files long enough for its walk of whole groups, eight
// commands a step: padding inside the data, a padding byte beside command 1 (where a
// shortcut test for a zero byte would see a second one), a cut raw unit, a short count.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data_check.h"
#include "data_fixture.h"
#include "sav_fixture.h"

namespace {

enum { CASES = 40, VARIABLES = 2 };

struct Shape {
    bool extra_groups;   /* two groups of padding and one number each: one more case */
    bool end_code;
    size_t cut;          /* bytes taken off the end */
};

Bytes FileOf(const Shape &shape, int32_t case_count)
{
    std::vector<FixtureUnit> units;
    for (int i = 0; i < CASES * VARIABLES; i++)
        units.push_back(i % 3 == 0 ? Number(0.5 + i) : Number(i % 50));
    Bytecode bytecode = EncodeBytecode(units, 100, shape.end_code);
    Bytes data = bytecode.bytes;
    if (shape.extra_groups) {
        const unsigned char group[] = {0, 0, 0, 1, 0, 0, 0, 0};
        for (int copy = 0; copy < 2; copy++)
            data.insert(data.begin() + (long)bytecode.group_start.at(3), group, group + sizeof group);
    }
    data.resize(data.size() - shape.cut);
    SavFixture fixture;
    fixture.compression = 1;
    fixture.case_count = case_count;
    fixture.records = std::vector<SavVariableRecord>(VARIABLES);
    fixture.data = data;
    return BuildSav(fixture);
}

TEST(DataCheck, WholeGroupsAreCountedWithTheirPaddingAndRawUnits)
{
    struct Row {
        const char *name;
        Shape shape;
        int32_t case_count;
        const char *missing;   /* "" when whole */
    } rows[] = {
        {"whole, end code", {false, true, 0}, CASES, ""},
        {"whole, no count", {false, false, 0}, -1, ""},
        {"padding beside command 1", {true, true, 0}, CASES + 1, ""},
        {"padding, one case short", {true, true, 0}, CASES + 2,
         "the data end after 41 cases, though the file says it holds 42"},
        {"last raw unit cut, no count", {false, false, 5}, -1, "the data end inside case 40, after 39 whole cases"},
        {"last raw unit cut", {false, false, 5}, CASES, "the data end inside case 40 of the 40 the file says it holds"},
    };
    for (const Row &row : rows) {
        Bytes file = FileOf(row.shape, row.case_count);
        DataCheck check;
        CheckDataEnd(file.data(), file.size(), &check);
        EXPECT_TRUE(check.checked) << row.name;
        EXPECT_EQ(check.cut_short, row.missing[0] != '\0') << row.name;
        EXPECT_EQ(check.missing, row.missing) << row.name;
    }
}

}  // namespace
