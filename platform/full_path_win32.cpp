#include "platform/full_path.h"

#include <string.h>

#include "platform/wide_path.h"

/* Made in UTF-16 by the wide API, so that no character is lost on the way through a
   code page, and handed back in UTF-8. */
size_t GetFullPath(const char *path, char *full, size_t size)
{
    if (size == 0)
        return 0;
    full[0] = '\0';
    std::wstring wide;
    std::wstring wide_full;
    std::string narrow;
    if (!WidenPath(path, &wide) || !FullWidePath(wide, &wide_full) || !NarrowPath(wide_full.c_str(), &narrow) ||
        narrow.size() >= size)
        return 0;
    memcpy(full, narrow.c_str(), narrow.size() + 1);
    return narrow.size();
}
