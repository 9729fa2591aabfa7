/*
 * Finds the lowest offset from a given start where the 8-byte termination record stands, trying
 * every byte alignment.
 */
#include "termination_scan.h"

#include <string.h>

/* 999 and 0 as two little-endian words. */
static const unsigned char kTerminationRecord[8] = {0xE7, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

bool FindTerminationRecord(const unsigned char *bytes, uint32_t size, uint32_t from, uint32_t *offset)
{
    // Size is tested first because the unsigned subtraction would wrap for fewer than 8 bytes.
    if (size < sizeof kTerminationRecord || from > size - sizeof kTerminationRecord)
        return false;
    uint32_t last = size - (uint32_t)sizeof kTerminationRecord;
    for (uint32_t p = from; p <= last; p++) {
        if (bytes[p] == kTerminationRecord[0] &&
            memcmp(bytes + p, kTerminationRecord, sizeof kTerminationRecord) == 0) {
            *offset = p;
            return true;
        }
    }
    return false;
}
