/*
 * Doubles a table from 16 slots until it holds twice the entries: 9 entries get 32 slots, 5 bits
 * and 40 probes.
 */
#include "dictionary/slot_recipe.h"

enum { SLOTS_PER_ENTRY = 2, FEWEST_SLOT_BITS = 4, PROBES_PER_SLOT_BIT = 8 };

SlotTableSize SizeSlotTable(size_t entries)
{
    SlotTableSize size = {(size_t)1 << FEWEST_SLOT_BITS, FEWEST_SLOT_BITS};
    while (size.slots < entries * SLOTS_PER_ENTRY) {
        size.slots *= 2;
        size.bits++;
    }
    return size;
}

size_t MostProbes(SlotTableSize size)
{
    return (size_t)size.bits * PROBES_PER_SLOT_BIT;
}
