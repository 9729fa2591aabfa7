#ifndef MORVANIK_LAYOUT_WALK_H
#define MORVANIK_LAYOUT_WALK_H

#include <stddef.h>
#include <stdint.h>

#include "sav/sav_format.h"

/*
 * The dictionary's shape as the cases need it, walked record by record from offset 176
 * reading only record types, lengths, variable widths and record 7.14: no labels, no
 * texts, nothing allocated. It owns nothing, so it may run under the fault guard.
 *
 * Counting variables as SPSS and PSPP count them takes two steps around the walk: the
 * caller copies 7.14's bytes out (outside the guard), parses them into a table sorted
 * by name, and hands the table to the count, which matches each string's short name
 * against it in place.
 */
struct SavLayout {
    bool complete;              /* the walk reached the termination record */
    uint64_t structural_end;    /* just past the termination record, when complete */
    int32_t variable_records;   /* type 2 records, continuations included: units per case */
    int32_t parts;              /* type 2 records that aren't continuations */
    uint64_t very_long_offset;  /* the data of the first 7.14 record; 0 for none */
    uint64_t very_long_length;
    uint64_t case_count_offset; /* the data of the last 7.16 of two 8-byte words; 0 for none */
    bool continuations_in_order; /* each continuation extends a string that needs it, and
                                    no variable starts where one is due */
};

/* Walks the records of the size bytes at bytes, words in the given order. */
void WalkSavLayout(const unsigned char *bytes, uint64_t size, bool big_endian, SavLayout *layout);

/* One 7.14 entry "NAME=width": a short name and the full width of its string. */
struct SavVeryLongWidth {
    unsigned char name[SAV_SHORT_NAME_SIZE];
    uint8_t name_length;
    int32_t width;
};

/* The most entries length bytes of 7.14 can hold, so the caller can size the table. */
size_t MostVeryLongWidths(size_t length);

/* Parses length bytes of 7.14 into widths (room for MostVeryLongWidths(length)), sorted by
   name, a name given twice holding its last width; entries whose name can't be a short name
   are left out. Returns the number of entries. */
size_t ParseVeryLongWidths(const unsigned char *text, size_t length, SavVeryLongWidth *widths);

/* The variables as the statistics packages count them: the parts, with each string that
   widths names (wider than 255 bytes) joined with the segments that follow it. Walks the
   same records as WalkSavLayout made layout from. */
int32_t CountJoinedVariables(const unsigned char *bytes, uint64_t size, bool big_endian, const SavLayout *layout,
                             const SavVeryLongWidth *widths, size_t count);

#endif
