#ifndef MORVANIK_CLI_MANIFEST_FILE_IO_H
#define MORVANIK_CLI_MANIFEST_FILE_IO_H

#include <stdio.h>

/* The file operations of the manifest commands, for UTF-8 paths on every system: on
   Windows through the wide APIs, at any length. */
FILE *OpenUtf8File(const char *path, const char *mode);

/* Puts from in the place of to, replacing it; false on failure. */
bool MoveFileOver(const char *from, const char *to);

bool RemoveFile(const char *path);

/* Whether a file that couldn't be opened is simply not there, rather than unreadable. */
bool IsAbsent(const char *path);

#endif
