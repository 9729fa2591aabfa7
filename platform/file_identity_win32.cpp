#include "platform/file_identity.h"

#include <string.h>

#include <windows.h>
#include <winternl.h>

#include "platform/file_access.h"
#include "platform/wide_path.h"

/* The 128-bit identity first: the 64-bit index of GetFileInformationByHandle is not
   unique on ReFS. Where a file system answers only the older question, its answer. */
static bool IdentityOfHandle(HANDLE file, FileIdentity *identity)
{
    FILE_ID_INFO id;
    if (GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
        static_assert(sizeof id.FileId.Identifier == sizeof identity->index, "a 128-bit file index");
        identity->volume = id.VolumeSerialNumber;
        memcpy(identity->index, id.FileId.Identifier, sizeof identity->index);
        return identity->index[0] != 0 || identity->index[1] != 0;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information))
        return false;
    identity->volume = information.dwVolumeSerialNumber;
    identity->index[0] = (uint64_t)information.nFileIndexHigh << 32 | information.nFileIndexLow;
    identity->index[1] = 0;
    return identity->index[0] != 0;
}

bool GetFileIdentity(const char *path, FileIdentity *identity)
{
    std::wstring openable;
    if (!OpenablePath(path, &openable))
        return false;
    /* Its attributes alone: no read access asked, nothing refused to others that have it
       open; a folder opens only with backup semantics. */
    HANDLE file = CreateFileW(openable.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool known = IdentityOfHandle(file, identity);
    CloseHandle(file);
    return known;
}

typedef NTSTATUS(NTAPI *QueryInformationFile)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);

/* The system's own question for the number alone: no Win32 call asks it without the
   volume. */
static QueryInformationFile NumberQuery()
{
    static const QueryInformationFile query = (QueryInformationFile)(void (*)(void))GetProcAddress(
        GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile");
    return query;
}

uint64_t SavFileNumber(const SavFile *file)
{
    HANDLE handle = (HANDLE)file->handle;
    QueryInformationFile query = NumberQuery();
    FILE_INTERNAL_INFORMATION number;
    IO_STATUS_BLOCK status;
    if (handle == INVALID_HANDLE_VALUE || query == NULL ||
        query(handle, &status, &number, sizeof number, FileInternalInformation) < 0)
        return 0;
    return (uint64_t)number.IndexNumber.QuadPart;
}
