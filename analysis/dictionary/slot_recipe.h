#ifndef MORVANIK_DICTIONARY_SLOT_RECIPE_H
#define MORVANIK_DICTIONARY_SLOT_RECIPE_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

/*
 * The recipe of the dictionary's open-addressed tables (the name index, the entries of
 * 7.13 and 7.14), kept in one place. Their keys come from the file, and a file can be
 * made whose keys all fall into one run of slots: linear probing then costs the square
 * of the keys, to build and for every key looked up and not found. So a table whose
 * run of taken slots grows past a bound is given up for a sorted list, and no probe
 * goes over more than that bound, whatever the file.
 */

/* A key's hash by multiplying, whose high bits each depend on every bit of the key. */
static const uint64_t kSlotMultiplier = 0x9E3779B97F4A7C15ull;

struct SlotTableSize {
    size_t slots;   /* a power of two, at least twice the entries: at most half are taken */
    int bits;       /* of a slot's number */
};

SlotTableSize SizeSlotTable(size_t entries);

/* The longest run of taken slots a table of that size may hold, and so the most slots
   a probe goes over. Keys spread by the hash, with at most half the slots taken, stay
   far below it; keys made to share slots pass it. */
size_t MostProbes(SlotTableSize size);

/* Whether no run of taken slots is longer than most; a run past the last slot goes on
   at the first. */
template <typename Slot>
bool RunsWithin(const std::vector<Slot> &slots, Slot empty, size_t most)
{
    size_t count = slots.size();
    size_t start = 0;
    while (start < count && slots[start] != empty)
        start++;
    if (start == count)
        return count <= most;
    size_t run = 0;
    for (size_t i = 1; i <= count; i++) {
        if (slots[(start + i) & (count - 1)] == empty)
            run = 0;
        else if (++run > most)
            return false;
    }
    return true;
}

#endif
