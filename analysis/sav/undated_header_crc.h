#ifndef MORVANIK_UNDATED_HEADER_CRC_H
#define MORVANIK_UNDATED_HEADER_CRC_H

#include <stdint.h>

#include "sav/sav_analysis.h"

/*
 * CRC-32 of the 176-byte header with its creation date and time (bytes 92 to 108) set
 * to zero, so that two saves of the same file differ there only when something else in
 * the header changed. Taken from an analysis alone: its header CRC and the date and time
 * it read, no second look at the file.
 */
uint32_t UndatedHeaderCrc(const SavAnalysis *analysis);

#endif
