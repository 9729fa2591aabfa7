/*
 * Opens a file through Win32 and lets the caller learn its size, read its first bytes and map it
 * read-only, with handle, mapping and view kept in the caller's SavFile. SavFileOpen must come
 * first, since it sets every field to its empty value and the other steps work on its handle. A
 * step that fails leaves what was acquired so far in the struct, so SavFileRelease is due after a
 * failure too.
 */
#include "platform/file_access.h"

#include <windows.h>

#include "platform/wide_path.h"

static HANDLE FileHandle(const SavFile *file) { return (HANDLE)file->handle; }

int SavFileOpen(const char *path, SavFile *file)
{
    file->handle = (intptr_t)INVALID_HANDLE_VALUE;
    file->mapping = 0;
    file->view = NULL;
    file->size = 0;
    file->number = 0;
    std::wstring openable;
    if (!OpenablePath(path, &openable))
        return FILE_ACCESS_NOT_OPENED;
    HANDLE handle = CreateFileW(openable.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE)
        return FILE_ACCESS_NOT_OPENED;
    file->handle = (intptr_t)handle;
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return FILE_ACCESS_SIZE_UNKNOWN;
    return FILE_ACCESS_OK;
}

int SavFileGetSize(SavFile *file)
{
    DWORD high = 0;
    DWORD low = GetFileSize(FileHandle(file), &high);
    // 0xFFFFFFFF is also a valid low half, as in a file of 0x1FFFFFFFF bytes, so only the last
    // error tells that size from a failure.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return FILE_ACCESS_SIZE_UNKNOWN;
    file->size = (uint64_t)high << 32 | low;
    return FILE_ACCESS_OK;
}

int SavFileReadStart(SavFile *file, unsigned char *bytes, uint32_t count)
{
    DWORD got = 0;
    if (!ReadFile(FileHandle(file), bytes, count, &got, NULL) || got != count)
        return FILE_ACCESS_NOT_READ;
    return FILE_ACCESS_OK;
}

int SavFileMap(SavFile *file)
{
    // Sizes of 0 and 0 mean the whole file at its present length; an empty file can't be mapped
    // and ends here as not mappable.
    HANDLE mapping = CreateFileMappingA(FileHandle(file), NULL, PAGE_READONLY, 0, 0, NULL);
    if (mapping == NULL)
        return FILE_ACCESS_NOT_MAPPABLE;
    file->mapping = (intptr_t)mapping;
    void *view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (view == NULL)
        return FILE_ACCESS_NO_VIEW;
    file->view = (const unsigned char *)view;
    return FILE_ACCESS_OK;
}

/* A view of Windows is read as it is met anyway. */
int SavFileMapInSteps(SavFile *file)
{
    return SavFileMap(file);
}

void SavViewPrefetch(const unsigned char *, uint64_t, uint64_t, uint64_t)
{
}

void SavFileRelease(SavFile *file)
{
    if (file->view != NULL)
        UnmapViewOfFile(file->view);
    if (file->mapping != 0)
        CloseHandle((HANDLE)file->mapping);
    if (FileHandle(file) != INVALID_HANDLE_VALUE)
        CloseHandle(FileHandle(file));
    file->view = NULL;
    file->mapping = 0;
    file->handle = (intptr_t)INVALID_HANDLE_VALUE;
}
