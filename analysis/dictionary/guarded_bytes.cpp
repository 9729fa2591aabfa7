#include "dictionary/guarded_bytes.h"

#include <stddef.h>

#include "platform/fault_guard.h"

/* The least a copy grows by, so that a walk of small records copies in few steps. */
static const uint64_t kCopyStep = 64 * 1024;
/* The most copied on the termination scan's word alone: its end lies at or before the
   real one in an intact dictionary, but a damaged one may have its first 999, 0 anywhere
   in the data, and past this the copy grows with the walk. */
static const uint64_t kLargestExpectedCopy = 16 * 1024 * 1024;

void InitGuardedBytes(GuardedBytes *source, const unsigned char *view, uint64_t size, bool mapped,
                      uint64_t expected_end)
{
    uint64_t expected = expected_end < kLargestExpectedCopy ? expected_end : kLargestExpectedCopy;
    source->expected_end = expected < size ? expected : size;
    source->view = view;
    source->size = size;
    source->mapped = mapped;
    source->copy.clear();
    source->bytes = mapped ? NULL : view;
    source->available = mapped ? 0 : size;
    source->faulted = false;
    source->fault_offset = 0;
}

bool MakeReadable(GuardedBytes *source, uint64_t end)
{
    if (source->faulted)
        return false;
    if (end <= source->available)
        return true;
    uint64_t have = source->available;
    uint64_t want = have * 2 > have + kCopyStep ? have * 2 : have + kCopyStep;
    if (want < end)
        want = end;
    if (want < source->expected_end)
        want = source->expected_end;
    if (want > source->size)
        want = source->size;
    source->copy.resize((size_t)want);
    if (!CopyWithFaultGuard(source->view, source->size, have, source->copy.data() + have, want - have,
                            &source->fault_offset)) {
        source->faulted = true;
        return false;
    }
    source->bytes = source->copy.data();
    source->available = want;
    return true;
}
