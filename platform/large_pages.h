#ifndef MORVANIK_PLATFORM_LARGE_PAGES_H
#define MORVANIK_PLATFORM_LARGE_PAGES_H

#include <stddef.h>

/* Room for at least *room bytes in large pages, *room rounded up to whole ones, where
   the system offers them; NULL where the room is too small for them or can't be had
   (the caller then takes room of the usual kind). */
char *LargePageRoom(size_t *room);

/* Gives back room that LargePageRoom gave, of the size it set. */
void ReleaseLargePageRoom(char *bytes, size_t room);

#endif
