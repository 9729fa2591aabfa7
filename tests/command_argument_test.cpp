/*
 * Checks how GetCommandArgument splits a command line, with index 0 as the program's name, and how
 * it treats paths that don't fit. Result buffers are filled with '#' before each call, so the
 * tests can tell an empty result from one that was not written, and see writes past the given
 * size.
 */
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "command_argument.h"

namespace {

struct ArgumentCase {
    const char *line;
    unsigned index;
    int expected_code;
    const char *expected_result;  /* NULL: not written */
};

TEST(GetCommandArgument, Cases)
{
    // Quotes may open and close inside an argument and are dropped: C:\a" b c"d.sav is the one
    // argument C:\a b cd.sav, which leaves next at index 2. An odd number of quotes fails the
    // whole line, whatever the index. Blanks after the program's name make argument 1 empty rather
    // than missing, and a tab inside quotes comes out as a blank.
    const ArgumentCase cases[] = {
        {"morvanik.exe", 0, ARGUMENT_FOUND, "morvanik.exe"},
        {"morvanik.exe", 1, ARGUMENT_MISSING, ""},
        {"morvanik.exe file.sav", 1, ARGUMENT_FOUND, "file.sav"},
        {"morvanik.exe file.sav", 2, ARGUMENT_MISSING, ""},
        {"\"C:\\Program Files\\M\\morvanik.exe\" \"C:\\My Data\\a b.sav\"", 1, ARGUMENT_FOUND, "C:\\My Data\\a b.sav"},
        {"\"C:\\Program Files\\M\\morvanik.exe\" \"C:\\My Data\\a b.sav\"", 0, ARGUMENT_FOUND, "C:\\Program Files\\M\\morvanik.exe"},
        {"morvanik.exe  ", 1, ARGUMENT_EMPTY, ""},
        {"morvanik.exe \"\"", 1, ARGUMENT_EMPTY, ""},
        {"morvanik.exe \"file.sav", 1, ARGUMENT_ODD_QUOTES, NULL},
        {"morvanik.exe \"file.sav", 0, ARGUMENT_ODD_QUOTES, NULL},
        {"\"morvanik.exe a\"b\" c", 5, ARGUMENT_ODD_QUOTES, NULL},
        {"morvanik.exe\tfile.sav", 1, ARGUMENT_FOUND, "file.sav"},
        {"morvanik.exe \t \tfile.sav", 1, ARGUMENT_FOUND, "file.sav"},
        {"morvanik.exe C:\\a\" b c\"d.sav next", 1, ARGUMENT_FOUND, "C:\\a b cd.sav"},
        {"morvanik.exe C:\\a\" b c\"d.sav next", 2, ARGUMENT_FOUND, "next"},
        {"   morvanik.exe file.sav", 0, ARGUMENT_FOUND, "morvanik.exe"},
        {"   morvanik.exe file.sav", 1, ARGUMENT_FOUND, "file.sav"},
        {"morvanik.exe \"a\tb.sav\"", 1, ARGUMENT_FOUND, "a b.sav"},
        {"", 0, ARGUMENT_EMPTY, ""},
        {"   ", 0, ARGUMENT_EMPTY, ""},
        {"   ", 1, ARGUMENT_MISSING, ""},
        /* 0xFE is a letter in several ANSI code pages and must stay one. */
        {"morvanik.exe C:\\\xFE" "ing.sav", 1, ARGUMENT_FOUND, "C:\\\xFE" "ing.sav"},
        {"morvanik.exe \"C:\\\xFE ing.sav\"", 1, ARGUMENT_FOUND, "C:\\\xFE ing.sav"},
    };
    for (const ArgumentCase &c : cases) {
        char result[260];
        memset(result, '#', sizeof result);
        // Ends the buffer for EXPECT_STREQ even if the call wrote no terminator.
        result[sizeof result - 1] = '\0';
        int code = GetCommandArgument(c.line, c.index, result, sizeof result);
        EXPECT_EQ(code, c.expected_code) << "line [" << c.line << "] index " << c.index;
        if (c.expected_result != NULL)
            EXPECT_STREQ(result, c.expected_result) << "line [" << c.line << "] index " << c.index;
        else
            EXPECT_EQ(result[0], '#') << "line [" << c.line << "] index " << c.index << ": result written";
    }
}

/* Paths of up to 259 characters reach the caller; longer ones are refused, never cut. */
TEST(GetCommandArgument, LengthLimits)
{
    const char program[] = "\"C:\\Program Files\\MORVANIK\\morvanik.exe\" ";
    const struct {
        size_t length;
        int expected_code;
    } cases[] = {{127, ARGUMENT_FOUND}, {128, ARGUMENT_FOUND}, {259, ARGUMENT_FOUND}, {260, ARGUMENT_TOO_LONG}, {2000, ARGUMENT_TOO_LONG}};
    for (const auto &c : cases) {
        // The fixed parts take 9 characters, 3 before the filler and 6 after it, so a length of
        // 259 gets 250 d's.
        std::string path = "C:\\" + std::string(c.length - 9, 'd') + "\\a.sav";
        ASSERT_EQ(path.size(), c.length);
        for (bool quoted : {false, true}) {
            // Quotes must not count towards the limit: a quoted path of 259 characters takes 261
            // in the line and is still found.
            std::string line = program + (quoted ? "\"" + path + "\"" : path);
            // The call is told of 260 bytes, which 259 characters and the NUL fill exactly; the 8
            // beyond are a guard that must keep its '#'.
            char result[260 + 8];
            memset(result, '#', sizeof result);
            int code = GetCommandArgument(line.c_str(), 1, result, 260);
            EXPECT_EQ(code, c.expected_code) << c.length << " characters, quoted " << quoted;
            for (size_t i = 260; i < sizeof result; i++)
                ASSERT_EQ(result[i], '#') << "written beyond the buffer at " << i;
            if (c.expected_code == ARGUMENT_FOUND)
                EXPECT_EQ(std::string(result), path) << c.length << " characters";
            else
                EXPECT_STREQ(result, "") << c.length << " characters";
        }
    }
    // With a size of 0 there is no room even for the NUL, so the byte must stay as it was.
    char none[1] = {'#'};
    EXPECT_EQ(GetCommandArgument("a b", 1, none, 0), ARGUMENT_TOO_LONG);
    EXPECT_EQ(none[0], '#');
}

}  // namespace
