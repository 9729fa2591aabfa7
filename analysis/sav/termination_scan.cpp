#include "sav/termination_scan.h"

#include <string.h>

/* 999 and 0 as two little-endian words. */
static const unsigned char kTerminationRecord[8] = {0xE7, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

/*
 * memchr finds each candidate first byte at memory speed; only there are all eight
 * bytes compared. Candidates are taken in rising order and the search resumes one
 * byte after a miss, so the offset found is the lowest, as a byte-by-byte scan gives.
 */
bool FindTerminationRecord(const unsigned char *bytes, uint32_t size, uint32_t from, uint32_t *offset)
{
    if (size < sizeof kTerminationRecord || from > size - sizeof kTerminationRecord)
        return false;
    const unsigned char *p = bytes + from;
    const unsigned char *last = bytes + (size - sizeof kTerminationRecord);
    while (p <= last) {
        const void *hit = memchr(p, kTerminationRecord[0], (size_t)(last - p) + 1);
        if (hit == NULL)
            return false;
        p = (const unsigned char *)hit;
        if (memcmp(p, kTerminationRecord, sizeof kTerminationRecord) == 0) {
            *offset = (uint32_t)(p - bytes);
            return true;
        }
        p++;
    }
    return false;
}
