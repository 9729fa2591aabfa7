#ifndef MORVANIK_TERMINATION_SCAN_H
#define MORVANIK_TERMINATION_SCAN_H

#include <stdint.h>

/* Lowest offset p >= from, at any byte alignment, where the words 999 and 0 stand at p
   and p + 4 (little-endian, or big-endian when big_endian is set), with both inside size
   bytes. False when there is none. */
bool FindTerminationRecord(const unsigned char *bytes, uint32_t size, uint32_t from, uint32_t *offset);
bool FindTerminationRecordIn(const unsigned char *bytes, uint32_t size, uint32_t from, bool big_endian,
                             uint32_t *offset);

#endif
