#ifndef MORVANIK_TERMINATION_SCAN_H
#define MORVANIK_TERMINATION_SCAN_H

#include <stdint.h>

/* Lowest offset p >= from, at any byte alignment, where the little-endian words 999
   and 0 stand at p and p + 4, with both inside size bytes. False when there is none. */
bool FindTerminationRecord(const unsigned char *bytes, uint32_t size, uint32_t from, uint32_t *offset);

#endif
