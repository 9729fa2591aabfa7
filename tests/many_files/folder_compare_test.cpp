// The files of two folders matched by their relative paths.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "folder_compare.h"

namespace {

TEST(FolderCompare, MatchesByRelativePath)
{
    std::vector<FolderFile> a = {{"A/b.sav", "b.sav"}, {"A/c/d.sav", "c/d.sav"}, {"A/e.sav", "e.sav"}};
    std::vector<FolderFile> b = {{"B/a.sav", "a.sav"}, {"B/c/d.sav", "c/d.sav"}, {"B/z.sav", "z.sav"}};
    struct Expected {
        const char *relative, *path_a, *path_b;
    } expected[] = {
        {"a.sav", "", "B/a.sav"},         {"b.sav", "A/b.sav", ""}, {"c/d.sav", "A/c/d.sav", "B/c/d.sav"},
        {"e.sav", "A/e.sav", ""},         {"z.sav", "", "B/z.sav"},
    };
    std::vector<FolderPairing> pairings = MatchFolderFiles(a, b);
    ASSERT_EQ(pairings.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < pairings.size(); i++) {
        EXPECT_EQ(pairings[i].relative, expected[i].relative) << i;
        EXPECT_EQ(pairings[i].path_a, expected[i].path_a) << expected[i].relative;
        EXPECT_EQ(pairings[i].path_b, expected[i].path_b) << expected[i].relative;
    }
    EXPECT_TRUE(MatchFolderFiles({}, {}).empty());
}

}  // namespace
