/*
 * Asks Windows for a path's full form, giving 0 both on failure and when the buffer is too small.
 */
#include "platform/full_path.h"

#include <windows.h>

size_t GetFullPath(const char *path, char *full, size_t size)
{
    if (size == 0)
        return 0;
    full[0] = '\0';
    DWORD length = GetFullPathNameA(path, (DWORD)size, full, NULL);
    if (length == 0 || length >= size) {
        full[0] = '\0';
        return 0;
    }
    return length;
}
