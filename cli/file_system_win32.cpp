/*
 * Answers questions about files and folders through the wide-character Windows calls. UTF-8 paths
 * go through OpenablePath before a call, and names found in a folder come back through NarrowPath;
 * a path that can't be converted counts as a failure.
 */
#include "file_system.h"

#include <stdio.h>

#include <windows.h>

#include "platform/wide_path.h"

const char kPathSeparator = '\\';

static bool Attributes(const std::string &path, WIN32_FILE_ATTRIBUTE_DATA *data)
{
    std::wstring openable;
    return OpenablePath(path.c_str(), &openable) &&
           GetFileAttributesExW(openable.c_str(), GetFileExInfoStandard, data) != 0;
}

void UseOwnFileTable()
{
    /* A process's handles have no lock that its threads wait on for each file. */
}

bool IsFolder(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return Attributes(path, &data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// False for a folder too, and *size is then left alone. The size comes in two 32-bit halves: high
// 1 and low 5 make 4294967301, which is why the high half is widened before the shift.
bool GetFileSize(const std::string &path, uint64_t *size)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!Attributes(path, &data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    *size = (uint64_t)data.nFileSizeHigh << 32 | data.nFileSizeLow;
    return true;
}

FILE *OpenForReading(const std::string &path)
{
    std::wstring openable;
    if (!OpenablePath(path.c_str(), &openable))
        return NULL;
    return _wfopen(openable.c_str(), L"rb");
}

static std::string SystemMessage(DWORD code)
{
    wchar_t text[256];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code, 0, text,
                                  sizeof text / sizeof text[0], NULL);
    // The ending is cut so that the text can stand inside a longer message: "Access is
    // denied.\r\n" becomes "Access is denied".
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L'.'))
        length--;
    text[length] = L'\0';
    std::string narrow;
    if (length == 0 || !NarrowPath(text, &narrow))
        return "error " + std::to_string(code);
    return narrow;
}

bool ReadFolder(const std::string &path, std::vector<FolderEntry> *entries, std::string *error)
{
    std::wstring pattern;
    if (!OpenablePath(path.c_str(), &pattern)) {
        *error = "the name is not valid UTF-8";
        return false;
    }
    if (pattern.empty() || (pattern.back() != L'\\' && pattern.back() != L'/'))
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, NULL, 0);
    if (search == INVALID_HANDLE_VALUE) {
        *error = SystemMessage(GetLastError());
        return false;
    }
    // FindFirstFileExW has already filled found, so the body runs before the first FindNextFileW;
    // continue still goes through that call.
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0)
            continue;
        std::string name;
        if (!NarrowPath(found.cFileName, &name))
            continue;   /* a lone surrogate: no UTF-8 name would reach it again */
        bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // A folder that is a reparse point is entered as neither folder nor file, so a recursive
        // walk doesn't follow it and can't be led round in a circle.
        entries->push_back(FolderEntry{name, folder && !link, !folder});
    } while (FindNextFileW(search, &found));
    // Taken before FindClose, which may change the last error.
    DWORD last = GetLastError();
    FindClose(search);
    if (last != ERROR_NO_MORE_FILES) {
        *error = SystemMessage(last);
        return false;
    }
    return true;
}
