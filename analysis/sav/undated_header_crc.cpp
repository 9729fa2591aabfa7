#include "sav/undated_header_crc.h"

#include <string.h>

#include "crc/crc32.h"

/*
 * A CRC-32 is affine in its message for a given length: crc(a ^ b ^ c) equals
 * crc(a) ^ crc(b) ^ crc(c) for three messages of one length, the preset and the final
 * inversion cancelling out. With a the header, b a header of zeros holding only the date
 * and time, and c all zeros, a ^ b ^ c is the header with the date and time zeroed.
 */
uint32_t UndatedHeaderCrc(const SavAnalysis *analysis)
{
    unsigned char bytes[SAV_HEADER_SIZE];
    uint32_t unprocessed = 0;
    memset(bytes, 0, sizeof bytes);
    uint32_t zeros = Crc32Region(bytes, sizeof bytes, &unprocessed);
    memcpy(bytes + SAV_OFFSET_CREATION_DATE, analysis->header.creation_date, SAV_CREATION_DATE_SIZE);
    memcpy(bytes + SAV_OFFSET_CREATION_TIME, analysis->header.creation_time, SAV_CREATION_TIME_SIZE);
    uint32_t creation_only = Crc32Region(bytes, sizeof bytes, &unprocessed);
    return analysis->crc_header ^ creation_only ^ zeros;
}
