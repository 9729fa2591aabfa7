/*
 * Checks, on systems other than Windows, that GetFullPath makes a path absolute, resolves dots and
 * doubled slashes, and returns the length without the terminator. A second test pins the refusal
 * of a result too long for the buffer: 0 and an empty string.
 */
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/full_path.h"

#ifndef _WIN32
#include <unistd.h>

namespace {

struct PathCase {
    const char *path;
    const char *expected;  /* "$" stands for the current directory */
};

TEST(GetFullPath, LexicalAbsoluteForm)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string here = cwd;
    // From /home/u the last slash is at 5, which leaves /home; from /tmp it is at 0, which leaves
    // nothing, so the root is put in.
    std::string parent = here.substr(0, here.rfind('/'));
    if (parent.empty())
        parent = "/";
    const PathCase cases[] = {
        {"/a/b/c.sav", "/a/b/c.sav"},
        {"/a/./b//c.sav", "/a/b/c.sav"},
        {"/a/b/../c.sav", "/a/c.sav"},
        {"/../../x.sav", "/x.sav"},
        {"/a/b/..", "/a"},
        {"/a/b/.", "/a/b"},
        {"/a/b/", "/a/b/"},
        {"/", "/"},
        {"x.sav", "$/x.sav"},
        {"./x.sav", "$/x.sav"},
        {"..", "^"},
    };
    for (const PathCase &c : cases) {
        std::string expected = c.expected;
        if (expected[0] == '$')
            expected = here + expected.substr(1);
        if (expected == "^")
            expected = parent;
        char full[256];
        size_t length = GetFullPath(c.path, full, sizeof full);
        EXPECT_EQ(std::string(full), expected) << "path " << c.path;
        EXPECT_EQ(length, expected.size()) << "path " << c.path;
    }
}

TEST(GetFullPath, RefusesWhatDoesNotFit)
{
    std::string long_path = "/" + std::string(300, 'a');
    char full[256];
    // Filled beforehand, so that the empty string below can only come from the refused call.
    memset(full, 'x', sizeof full);
    EXPECT_EQ(GetFullPath(long_path.c_str(), full, sizeof full), 0u);
    EXPECT_STREQ(full, "");
    EXPECT_EQ(GetFullPath("/abc", full, 4), 0u) << "three characters and the terminator don't fit in 4";
    EXPECT_EQ(GetFullPath("/abc", full, 5), 4u);
}

}  // namespace
#endif
