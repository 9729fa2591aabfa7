#include "compare/display_path.h"

#include "platform/full_path.h"
#include "report/report.h"

std::string DisplayPath(const char *path)
{
    char full[FULL_PATH_SIZE];
    if (GetFullPath(path, full, sizeof full) == 0)
        return path;
    return full;
}
