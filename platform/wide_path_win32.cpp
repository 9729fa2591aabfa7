/*
 * Converts paths between UTF-8 and UTF-16 and makes the form that wide file calls open at any
 * length. The conversions and the full form ask Windows for a size first, then fill the string and
 * trim the terminator; on failure they leave the output empty. OpenablePath chains them: it widens
 * the path and swaps in the full form, prefixed where needed, once either length reaches MAX_PATH.
 */
#include "platform/wide_path.h"

#include <wchar.h>
#include <wctype.h>

#include <windows.h>

static const wchar_t kExtendedPrefix[] = L"\\\\?\\";
static const wchar_t kExtendedUncPrefix[] = L"\\\\?\\UNC\\";
static const wchar_t kDevicePrefix[] = L"\\\\.\\";
static const wchar_t kObjectPrefix[] = L"\\??\\";
static const wchar_t kUncPrefix[] = L"\\\\";

static bool StartsWith(const std::wstring &text, const wchar_t *prefix)
{
    // compare clips to the text's length, so a text shorter than the prefix is unequal.
    return text.compare(0, wcslen(prefix), prefix) == 0;
}

bool WidenPath(const char *path, std::wstring *wide)
{
    wide->clear();
    int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, NULL, 0);
    if (count <= 0)
        return false;
    wide->resize((size_t)count);
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &(*wide)[0], count) != count) {
        wide->clear();
        return false;
    }
    // The count took in the terminating NUL, because the length was passed as -1.
    wide->resize((size_t)count - 1);
    return true;
}

bool NarrowPath(const wchar_t *text, std::string *narrow)
{
    narrow->clear();
    int count = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, NULL, 0, NULL, NULL);
    if (count <= 0)
        return false;
    narrow->resize((size_t)count);
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, &(*narrow)[0], count, NULL, NULL) != count) {
        narrow->clear();
        return false;
    }
    narrow->resize((size_t)count - 1);
    return true;
}

bool FullWidePath(const std::wstring &path, std::wstring *full)
{
    full->clear();
    /* The first call gives the size with the terminator, the second the length without;
       a current directory that changes in between shows as a second size. */
    DWORD size = GetFullPathNameW(path.c_str(), 0, NULL, NULL);
    if (size == 0)
        return false;
    full->resize(size);
    DWORD length = GetFullPathNameW(path.c_str(), size, &(*full)[0], NULL);
    if (length == 0 || length >= size) {
        full->clear();
        return false;
    }
    full->resize(length);
    return true;
}

static bool IsDrivePath(const std::wstring &full)
{
    return full.size() >= 3 && iswalpha(full[0]) && full[1] == L':' && full[2] == L'\\';
}

std::wstring ExtendedLengthPath(const std::wstring &full)
{
    if (full.size() < MAX_PATH || StartsWith(full, kExtendedPrefix) || StartsWith(full, kDevicePrefix) ||
        StartsWith(full, kObjectPrefix))
        return full;
    if (StartsWith(full, kUncPrefix))
        return kExtendedUncPrefix + full.substr(wcslen(kUncPrefix));
    if (IsDrivePath(full))
        return kExtendedPrefix + full;
    return full;
}

bool OpenablePath(const char *path, std::wstring *openable)
{
    if (!WidenPath(path, openable))
        return false;
    std::wstring full;
    // A long path whose full form is short, as many ".." can make it, is replaced by that full
    // form without a prefix. When no full form can be made, the widened path stays and the result
    // is still true.
    if (FullWidePath(*openable, &full) && (openable->size() >= MAX_PATH || full.size() >= MAX_PATH))
        *openable = ExtendedLengthPath(full);
    return true;
}
