#include "platform/large_pages.h"

#include <sys/mman.h>

#if defined(MADV_HUGEPAGE)
/* A large page's size on the systems that have MADV_HUGEPAGE; room under it stays in
   small pages, where a large one would be mostly empty. */
static const size_t kLargePage = (size_t)2 << 20;

char *LargePageRoom(size_t *room)
{
    if (*room < kLargePage)
        return nullptr;
    size_t whole = (*room + kLargePage - 1) / kLargePage * kLargePage;
    void *bytes = mmap(NULL, whole, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED)
        return nullptr;
    *room = whole;
    madvise(bytes, whole, MADV_HUGEPAGE);   /* only advice: small pages work as well, slower */
    return (char *)bytes;
}
#else
char *LargePageRoom(size_t *)
{
    return nullptr;
}
#endif

void ReleaseLargePageRoom(char *bytes, size_t room)
{
    munmap(bytes, room);
}
