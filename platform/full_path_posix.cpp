#include "platform/full_path.h"

#include <string.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

enum { WORKING_PATH_SIZE = 4096 };

/* The current directory, asked of the system once: neither program changes it, and a
   report of a relative path asked for it twice, a system call each, for every file. */
static std::mutex g_working_lock;
static char g_working[WORKING_PATH_SIZE];
static std::atomic<bool> g_working_known{false};

/* The current directory into out, of size bytes; false when the system can't tell
   it (asked again next time) or it doesn't fit. */
static bool GetWorkingDirectory(char *out, size_t size)
{
    if (!g_working_known.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> hold(g_working_lock);
        if (!g_working_known.load(std::memory_order_relaxed)) {
            if (getcwd(g_working, sizeof g_working) == NULL)
                return false;
            g_working_known.store(true, std::memory_order_release);
        }
    }
    size_t length = strlen(g_working);
    if (length >= size)
        return false;
    memcpy(out, g_working, length + 1);
    return true;
}

/* Appends count bytes of text at *length, keeping the terminator; false if they don't fit. */
static bool AppendPart(char *out, size_t size, size_t *length, const char *text, size_t count)
{
    if (count >= size - *length)
        return false;
    memcpy(out + *length, text, count);
    *length += count;
    out[*length] = '\0';
    return true;
}

/*
 * The lexical absolute form, as GetFullPathNameA makes it on Windows: a relative path
 * is joined with the current directory, empty and "." components go, ".." removes the
 * component before it (never above the root), and links are left as they are.
 */
size_t GetFullPath(const char *path, char *full, size_t size)
{
    if (size == 0)
        return 0;
    full[0] = '\0';
    char joined[WORKING_PATH_SIZE];
    size_t joined_length = 0;
    joined[0] = '\0';
    if (path[0] != '/') {
        if (!GetWorkingDirectory(joined, sizeof joined))
            return 0;
        joined_length = strlen(joined);
        if (!AppendPart(joined, sizeof joined, &joined_length, "/", 1))
            return 0;
    }
    if (!AppendPart(joined, sizeof joined, &joined_length, path, strlen(path)))
        return 0;

    size_t length = 0;
    const char *part = joined;
    while (*part != '\0') {
        while (*part == '/')
            part++;
        size_t count = strcspn(part, "/");
        if (count == 0 || (count == 1 && part[0] == '.')) {
            /* nothing to add */
        } else if (count == 2 && part[0] == '.' && part[1] == '.') {
            while (length > 0 && full[length - 1] != '/')
                length--;
            if (length > 0)
                length--;
            full[length] = '\0';
        } else if (!AppendPart(full, size, &length, "/", 1) || !AppendPart(full, size, &length, part, count)) {
            full[0] = '\0';
            return 0;
        }
        part += count;
    }
    if (length == 0 && !AppendPart(full, size, &length, "/", 1))
        return 0;
    /* A path that names a directory keeps its trailing separator. */
    if (joined_length > 1 && joined[joined_length - 1] == '/' && length > 1 &&
        !AppendPart(full, size, &length, "/", 1)) {
        full[0] = '\0';
        return 0;
    }
    return length;
}
