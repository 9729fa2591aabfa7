/*
 * Copies a range out of a mapped view in two stages, bounds first and the guarded copy after, so
 * that the caller can tell a range outside the file from bytes that could not be read.
 */
#include "data/view_copy.h"

#include "platform/fault_guard.h"
#include "sav/byte_reader.h"
#include "sav/offset_format.h"

bool CopyFromView(const unsigned char *view, uint64_t size, uint64_t offset, void *dest, uint64_t count,
                  DataFault *fault, bool *fits)
{
    *fits = BytesFit(offset, count, size);
    if (!*fits)
        return false;
    uint64_t fault_offset = 0;
    if (CopyWithFaultGuard(view, size, offset, dest, count, &fault_offset))
        return true;
    SetDataFault(fault, DATA_FAULT_READ, 0, fault_offset, -1, "the byte at offset " OFFSET_FORMAT " could not be read",
                 (unsigned long long)fault_offset);
    return false;
}
