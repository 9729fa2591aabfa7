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
};

/* Each returns 0 or the analysis result code of the step that failed. An open may
   learn the size already (and fail with 2 where it is unknown); the size is known after
   SavFileGetSize either way. */
int SavFileOpen(const char *path, SavFile *file);               /* 1; also 2 for what is no plain file */
int SavFileGetSize(SavFile *file);                               /* 2 when the size is unknown */
int SavFileReadStart(SavFile *file, unsigned char *bytes, uint32_t count);   /* 3 */
int SavFileMap(SavFile *file);                                   /* 5 or 6 */

/* Releases whatever is held, in reverse order of acquisition; safe on any state. */
void SavFileRelease(SavFile *file);

#endif
