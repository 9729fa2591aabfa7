#include "compare/display_path.h"

#include <vector>

#include "platform/full_path.h"

/* Room for the longest full path a system makes (32767 UTF-16 units on Windows, each up
   to three bytes of UTF-8). */
static const size_t kLongestFullPath = 3 * 32768;

/* Room for the paths met nearly always: a run over many files then makes each full path
   without clearing the longest room on the heap for each. */
enum { USUAL_FULL_PATH_SIZE = 4096 };

std::string DisplayPath(const char *path)
{
    char usual[USUAL_FULL_PATH_SIZE];
    if (GetFullPath(path, usual, sizeof usual) > 0)
        return usual;
    std::vector<char> full(kLongestFullPath);
    if (GetFullPath(path, full.data(), full.size()) == 0)
        return path;
    return full.data();
}
