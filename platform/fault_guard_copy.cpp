#include "platform/fault_guard.h"

#include <string.h>

/* Nothing here owns memory, so the guard may abandon the copy at any byte. */
struct GuardedCopy {
    const unsigned char *from;
    void *to;
    size_t count;
};

static void CopyBytes(void *context)
{
    GuardedCopy *copy = (GuardedCopy *)context;
    memcpy(copy->to, copy->from, copy->count);
}

bool CopyWithFaultGuard(const unsigned char *view, uint64_t size, uint64_t offset, void *dest, uint64_t count,
                        uint64_t *fault_offset)
{
    if (count == 0)
        return true;
    GuardedCopy copy = {view + offset, dest, (size_t)count};
    return RunWithFaultGuard(view, size, CopyBytes, &copy, fault_offset);
}
