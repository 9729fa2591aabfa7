#include "sav/termination_scan.h"

#include <string.h>

/* 999 and 0 as two words in each order, and where each holds the byte that the
   search looks for: 0xE7, rare in dictionaries, unlike the zeros. */
static const unsigned char kLittleEndianRecord[8] = {0xE7, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
static const unsigned char kBigEndianRecord[8] = {0x00, 0x00, 0x03, 0xE7, 0x00, 0x00, 0x00, 0x00};
enum { LITTLE_ENDIAN_KEY = 0, BIG_ENDIAN_KEY = 3, RECORD_SIZE = 8 };

/*
 * memchr finds each candidate key byte at memory speed; only there are all eight
 * bytes compared. Candidates are taken in rising order and the search resumes one
 * byte after a miss, so the offset found is the lowest, as a byte-by-byte scan gives.
 */
bool FindTerminationRecordIn(const unsigned char *bytes, uint32_t size, uint32_t from, bool big_endian,
                             uint32_t *offset)
{
    const unsigned char *record = big_endian ? kBigEndianRecord : kLittleEndianRecord;
    const size_t key = big_endian ? BIG_ENDIAN_KEY : LITTLE_ENDIAN_KEY;
    if (size < RECORD_SIZE || from > size - RECORD_SIZE)
        return false;
    const unsigned char *p = bytes + from;
    const unsigned char *last = bytes + (size - RECORD_SIZE);
    while (p <= last) {
        const void *hit = memchr(p + key, record[key], (size_t)(last - p) + 1);
        if (hit == NULL)
            return false;
        p = (const unsigned char *)hit - key;
        if (memcmp(p, record, RECORD_SIZE) == 0) {
            *offset = (uint32_t)(p - bytes);
            return true;
        }
        p++;
    }
    return false;
}

bool FindTerminationRecord(const unsigned char *bytes, uint32_t size, uint32_t from, uint32_t *offset)
{
    return FindTerminationRecordIn(bytes, size, from, false, offset);
}
