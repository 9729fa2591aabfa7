#include "compare/display_path.h"

#include <vector>

#include "platform/full_path.h"

/* Room for the longest full path a system makes (32767 UTF-16 units on Windows, each up
   to three bytes of UTF-8). */
static const size_t kLongestFullPath = 3 * 32768;

std::string DisplayPath(const char *path)
{
    std::vector<char> full(kLongestFullPath);
    if (GetFullPath(path, full.data(), full.size()) == 0)
        return path;
    return full.data();
}
