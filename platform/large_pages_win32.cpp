#include "platform/large_pages.h"

/* Large pages need a privilege that a user's programs don't hold. */
char *LargePageRoom(size_t *)
{
    return nullptr;
}

void ReleaseLargePageRoom(char *, size_t)
{
}
