#ifndef MORVANIK_FULL_PATH_H
#define MORVANIK_FULL_PATH_H

#include <stddef.h>

/* The platform's full form of path: joined with the current directory, "." and ".."
   removed, links not resolved. Path and full form are UTF-8 on every system (on POSIX
   the bytes of the name, whatever they are). Returns the length written in bytes, or 0
   when the full form could not be made or does not fit in size bytes (the output is
   then empty). The current directory is the one at the first relative path: the
   programs never change it. */
size_t GetFullPath(const char *path, char *full, size_t size);

#endif
