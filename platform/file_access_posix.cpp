#include "platform/file_access.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static const intptr_t kNoHandle = -1;

int SavFileOpen(const char *path, SavFile *file)
{
    file->handle = kNoHandle;
    file->mapping = kNoHandle;
    file->view = NULL;
    file->size = 0;
    file->number = 0;
    /* Non-blocking, so that a FIFO can't stall the open; the type check follows. */
    int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FILE_ACCESS_NOT_OPENED;
    file->handle = fd;
    struct stat status;
    if (fstat(fd, &status) != 0)
        return FILE_ACCESS_NOT_OPENED;
    /* What a stat of the path would tell (file_identity_posix.cpp), without asking again. */
    file->number = (uint64_t)status.st_ino;
    if (S_ISDIR(status.st_mode))
        return FILE_ACCESS_NOT_OPENED;
    /* The look at the type tells the size too: a second one cost a system call a file. */
    if (!S_ISREG(status.st_mode) || status.st_size < 0)
        return FILE_ACCESS_SIZE_UNKNOWN;
    file->size = (uint64_t)status.st_size;
    return FILE_ACCESS_OK;
}

int SavFileGetSize(SavFile *file)
{
    (void)file;   /* the open learned it */
    return FILE_ACCESS_OK;
}

int SavFileReadStart(SavFile *file, unsigned char *bytes, uint32_t count)
{
    uint32_t done = 0;
    while (done < count) {
        ssize_t got = pread((int)file->handle, bytes + done, count - done, (off_t)done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return FILE_ACCESS_NOT_READ;
        done += (uint32_t)got;
    }
    return FILE_ACCESS_OK;
}

/* Every byte is read, the CRC runs straight through: entering the whole file into the
   page table at once beats taking the faults one by one (and beats chunked reads into
   a buffer); bench/file_access_bench.cpp measures the ways. */
#ifdef MAP_POPULATE
static const int kMapFlags = MAP_SHARED | MAP_POPULATE;
#else
static const int kMapFlags = MAP_SHARED;
#endif

static int MapWith(SavFile *file, int flags)
{
    void *view = mmap(NULL, (size_t)file->size, PROT_READ, flags, (int)file->handle, 0);
    if (view == MAP_FAILED) {
        /* The file itself refuses mapping: the counterpart of a mapping object that
           can't be created. Anything else is a view that can't be obtained. */
        return errno == ENODEV || errno == EACCES ? FILE_ACCESS_NOT_MAPPABLE : FILE_ACCESS_NO_VIEW;
    }
    file->view = (const unsigned char *)view;
    file->mapping = (intptr_t)view;
    return FILE_ACCESS_OK;
}

int SavFileMap(SavFile *file)
{
    return MapWith(file, kMapFlags);
}

int SavFileMapInSteps(SavFile *file)
{
    return MapWith(file, MAP_SHARED);
}

/* Reading the pages in one call, as the populating mapping does, where the system can
   (Linux 5.14 on); elsewhere read-ahead started, the faults still taken one by one. */
#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ MADV_WILLNEED
#endif

void SavViewPrefetch(const unsigned char *view, uint64_t size, uint64_t offset, uint64_t count)
{
    if (view == NULL || offset >= size)
        return;
    if (count > size - offset)
        count = size - offset;
    uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    uintptr_t start = (uintptr_t)(view + offset) / page * page;
    uintptr_t end = (uintptr_t)(view + offset + count);
    if (madvise((void *)start, end - start, MADV_POPULATE_READ) != 0)
        madvise((void *)start, end - start, MADV_WILLNEED);
}

void SavFileRelease(SavFile *file)
{
    if (file->view != NULL)
        munmap((void *)file->view, (size_t)file->size);
    if (file->handle != kNoHandle)
        close((int)file->handle);
    file->view = NULL;
    file->mapping = kNoHandle;
    file->handle = kNoHandle;
}
