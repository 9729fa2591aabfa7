#ifndef MORVANIK_COMPARE_REGION_LINES_H
#define MORVANIK_COMPARE_REGION_LINES_H

#include <stdint.h>

#include <string>

#include "sav/sav_analysis.h"

/* One of the three regions of both files. */
struct RegionPair {
    const char *name;
    uint32_t crc[2];
    uint32_t length[2];
    uint32_t offset[2];
};

enum { REGION_PAIR_HEADER, REGION_PAIR_DICTIONARY, REGION_PAIR_DATA, REGION_PAIR_COUNT };

/* The notes on what a region that differs may hold besides the content. */
extern const char kHeaderNote[];
extern const char kDictionaryNote[];

/* The header, dictionary and data of the two analyses, in that order. */
void MakeRegionPairs(const SavAnalysis analysis[2], RegionPair regions[REGION_PAIR_COUNT]);

bool RegionsEqual(const RegionPair *region);

/* "dictionary  differs  CRC32 1A2B3C4D / 5E6F7A8B, 1234 / 1250 bytes at offset 000000B0 / 000000B0" */
void AppendRegionLine(const RegionPair *region, const char *line_end, std::string *text);

/* "note: " and the note. */
void AppendNote(const char *note, const char *line_end, std::string *text);

/* The note on two headers: kHeaderNote when their creation date and time alone differ
   of the facts a header holds, else those that differ by name (creation date and time,
   compression, case count, case size, weight), or the product name when nothing but the
   writer changed; nothing when none of them differs. */
void AppendHeaderNote(const SavHeaderFacts *a, const SavHeaderFacts *b, const char *line_end, std::string *text);

#endif
