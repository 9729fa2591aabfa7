/*
 * Answers the programs' questions about paths and streams with the wide Win32 calls. Each UTF-8
 * path first goes through OpenablePath, and a path that it refuses fails before the system is
 * asked; names and messages from the system come back through NarrowPath. ReadFolder walks a
 * search handle and words its failures with SystemMessage. MapStream borrows the stream's handle
 * and adds a mapping and a view, which UnmapStream gives back.
 */
#include "platform/file_system.h"

#include <stdint.h>
#include <stdio.h>

#include <io.h>
#include <windows.h>

#include "platform/wide_path.h"

const char kPathSeparator = '\\';
const bool kNamesIgnoreCase = true;

bool IsPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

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

bool GetFileSize(const std::string &path, uint64_t *size)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A folder has attributes as well, but no size of its own to report, so it counts as a
    // failure.
    if (!Attributes(path, &data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    *size = (uint64_t)data.nFileSizeHigh << 32 | data.nFileSizeLow;
    return true;
}

FILE *OpenUtf8File(const char *path, const char *mode)
{
    std::wstring wide, wide_mode;
    if (!OpenablePath(path, &wide))
        return NULL;
    // Widening char by char is enough because fopen modes are plain ASCII.
    for (const char *m = mode; *m != '\0'; m++)
        wide_mode.push_back((wchar_t)*m);
    return _wfopen(wide.c_str(), wide_mode.c_str());
}

FILE *OpenTemporaryFile()
{
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // With 0 as its number, GetTempFileNameW picks an unused name and also creates the file, so
    // the name is taken before the open below.
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"mvk", 0, name) == 0)
        return NULL;
    /* T: kept in memory where it can be; D: deleted when closed. */
    FILE *file = _wfopen(name, L"w+bTD");
    // The D mode deletes the file only once a stream exists; without one, the empty file made with
    // the name would stay in the folder.
    if (file == NULL)
        DeleteFileW(name);
    return file;
}

bool MapStream(FILE *file, uint64_t size, StreamView *view)
{
    *view = StreamView();
    if (size == 0 || size > (uint64_t)SIZE_MAX)
        return false;
    // The handle still belongs to the stream, so no path here closes it; fclose does that.
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // The size goes in as two halves: 0x100000005 becomes 1 and 5. A size past the end of the file
    // fails here, as a read-only mapping can't extend it.
    HANDLE mapping = CreateFileMappingW(handle, NULL, PAGE_READONLY, (DWORD)(size >> 32), (DWORD)size, NULL);
    if (mapping == NULL)
        return false;
    void *bytes = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, (SIZE_T)size);
    if (bytes == NULL) {
        CloseHandle(mapping);
        return false;
    }
    view->bytes = (const unsigned char *)bytes;
    view->size = size;
    // Kept so that UnmapStream can close it; the view's address alone wouldn't lead back to the
    // handle.
    view->mapping = mapping;
    return true;
}

void UnmapStream(StreamView *view)
{
    if (view->bytes != NULL)
        UnmapViewOfFile(view->bytes);
    if (view->mapping != NULL)
        CloseHandle((HANDLE)view->mapping);
    *view = StreamView();
}

bool SeekFile(FILE *file, uint64_t offset)
{
    return offset <= (uint64_t)INT64_MAX && _fseeki64(file, (__int64)offset, SEEK_SET) == 0;
}

bool MoveFileOver(const char *from, const char *to)
{
    std::wstring wide_from, wide_to;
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
    // The last error below is meaningful only if the attribute call is what failed, so a path that
    // OpenablePath refuses leaves here and isn't reported as absent.
    if (!OpenablePath(path, &wide) || GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

const char *WhyNotReadable(const char *path)
{
    std::wstring wide;
    if (!OpenablePath(path, &wide))
        return kNoSuchFile;
    // Attributes settle the missing file and the folder without an open; what passes is then
    // opened for reading, since attributes can be had for a file whose contents are refused.
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        /* a wildcard or another character no name may hold names no file either */
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
            error == ERROR_BAD_NETPATH || error == ERROR_BAD_PATHNAME)
            return kNoSuchFile;
        return error == ERROR_ACCESS_DENIED ? kPermissionDenied : NULL;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return kIsAFolder;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return kNotARegularFile;
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        // The open handle shows what the name really led to: a pipe or a console opens too, but
        // isn't a disk file.
        DWORD type = GetFileType(file);
        CloseHandle(file);
        return type == FILE_TYPE_DISK ? NULL : kNotARegularFile;
    }
    DWORD error = GetLastError();
    // A sharing violation means that another program holds the file and denies reading, which to
    // the user comes to the same as a missing right.
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? kPermissionDenied : NULL;
}

static std::string SystemMessage(DWORD code)
{
    wchar_t text[256];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code, 0, text,
                                  sizeof text / sizeof text[0], NULL);
    // System messages end in a full stop and a line break; "Access is denied.\r\n" is cut to
    // "Access is denied" so that it fits inside a caller's own line.
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L'.'))
        length--;
    text[length] = L'\0';
    std::string narrow;
    // A code without a message, or one whose text can't be converted, still gives the user
    // something to look up, such as "error 1234".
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
    // FindExInfoBasic leaves out the short 8.3 names, which nothing here reads.
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, NULL, 0);
    if (search == INVALID_HANDLE_VALUE) {
        *error = SystemMessage(GetLastError());
        return false;
    }
    do {
        // In a do-while loop, continue jumps to the condition, so a skipped entry still moves the
        // search on.
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0)
            continue;
        std::string name;
        if (!NarrowPath(found.cFileName, &name))
            continue;   /* a lone surrogate: no UTF-8 name would reach it again */
        bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Symbolic links and junctions carry the reparse attribute. One that leads to a folder
        // gets neither flag, so a walk that descends by is_folder doesn't follow it into a cycle.
        bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries->push_back(FolderEntry{name, folder && !link, !folder});
    } while (FindNextFileW(search, &found));
    // Taken before FindClose, which may overwrite it. FindNextFileW returns 0 at the end and on
    // failure alike, and only ERROR_NO_MORE_FILES means that the listing is whole.
    DWORD last = GetLastError();
    FindClose(search);
    if (last != ERROR_NO_MORE_FILES) {
        *error = SystemMessage(last);
        return false;
    }
    return true;
}
