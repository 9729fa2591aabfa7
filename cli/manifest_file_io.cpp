/*
 * Opens, moves, removes and probes files by UTF-8 path: on Windows OpenablePath makes the wide
 * path first, and a path it can't convert gives NULL or false; elsewhere the bytes go to the
 * system as they are.
 */
#include "manifest_file_io.h"

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "platform/wide_path.h"

FILE *OpenUtf8File(const char *path, const char *mode)
{
    std::wstring wide, wide_mode;
    if (!OpenablePath(path, &wide))
        return NULL;
    for (const char *m = mode; *m != '\0'; m++)
        wide_mode.push_back((wchar_t)*m);
    return _wfopen(wide.c_str(), wide_mode.c_str());
}

bool MoveFileOver(const char *from, const char *to)
{
    std::wstring wide_from, wide_to;
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, so from must lie on the same
    // volume as to.
    return OpenablePath(from, &wide_from) && OpenablePath(to, &wide_to) &&
           MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool RemoveFile(const char *path)
{
    std::wstring wide;
    return OpenablePath(path, &wide) && DeleteFileW(wide.c_str()) != 0;
}

bool IsAbsent(const char *path)
{
    std::wstring wide;
    if (!OpenablePath(path, &wide) || GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    DWORD error = GetLastError();
    // The second code means that a folder on the way is missing, so the file is absent too.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

#else
#include <errno.h>
#include <sys/stat.h>

FILE *OpenUtf8File(const char *path, const char *mode)
{
    return fopen(path, mode);
}

bool MoveFileOver(const char *from, const char *to)
{
    return rename(from, to) == 0;
}

bool RemoveFile(const char *path)
{
    return remove(path) == 0;
}

bool IsAbsent(const char *path)
{
    struct stat status;
    // ENOTDIR means that a name in the middle of the path is no folder, so nothing can exist below
    // it.
    return stat(path, &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}
#endif
