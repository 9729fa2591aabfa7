#ifndef MORVANIK_FILE_ACCESS_H
#define MORVANIK_FILE_ACCESS_H

#include <stdint.h>

/* A file opened for the analysis, and its read-only view once mapped. Each
   implementation (Win32, POSIX) keeps its handles in the two integer fields. */
struct SavFile {
    intptr_t handle;
    intptr_t mapping;
    const unsigned char *view;
    uint64_t size;
    /* POSIX: the inode, as the open's look at the file told it, 0 where it told none;
       Windows asks the handle instead (SavFileNumber), and only when asked. */
    uint64_t number;
};

/* What a step of file access gave: FILE_ACCESS_OK, or the way it failed. The layer
   says only what the system did; whoever reads the file names the error to its users. */
enum FileAccessStatus {
    FILE_ACCESS_OK = 0,
    FILE_ACCESS_NOT_OPENED = -1,      /* no such file, no right to read it, a folder */
    FILE_ACCESS_SIZE_UNKNOWN = -2,    /* no plain file (a pipe, a device), or no size to be had */
    FILE_ACCESS_NOT_READ = -3,        /* fewer bytes than asked for, or a failed read */
    FILE_ACCESS_NOT_MAPPABLE = -4,    /* the file refuses mapping */
    FILE_ACCESS_NO_VIEW = -5          /* a mapping without a view of it */
};

/* Each returns FILE_ACCESS_OK or the status of the step that failed. An open may learn
   the size already (and fail with FILE_ACCESS_SIZE_UNKNOWN where it is unknown); the
   size is known after SavFileGetSize either way. */
int SavFileOpen(const char *path, SavFile *file);
int SavFileGetSize(SavFile *file);
int SavFileReadStart(SavFile *file, unsigned char *bytes, uint32_t count);
int SavFileMap(SavFile *file);

/* The same view, its pages read as the reader meets them or asks for them
   (SavViewPrefetch) rather than all at once, as SavFileMap reads them where it can: a
   reader that tells how far it has come has nothing to tell while a cold file is read
   whole by the mapping. */
int SavFileMapInSteps(SavFile *file);

/* Has the system read count bytes of the size bytes of the view at offset now, as the
   reader is about to: a hint, which fails nothing; a byte that can't be read faults when
   it is read, as it would without. */
void SavViewPrefetch(const unsigned char *view, uint64_t size, uint64_t offset, uint64_t count);

/* Releases whatever is held, in reverse order of acquisition; safe on any state. */
void SavFileRelease(SavFile *file);

#endif
