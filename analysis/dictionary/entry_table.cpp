/*
 * Splits tab-separated KEY=value text into packed keys and value spans, then finds a value by
 * name. MakeEntryTable fills keys and values in step, so that one place number serves both, and
 * PlaceKeys builds slots over them. FindEntry then probes just as the placing did. Where a run of
 * slots gets too long, slots changes its meaning to a sorted list of places, and the sorted flag
 * tells the lookup which form it has. The values point into the caller's text, which must outlive
 * the table unchanged.
 */
#include "dictionary/entry_table.h"

#include <string.h>

#include <algorithm>

#include "dictionary/slot_recipe.h"
#include "sav/sav_format.h"

enum { WORD_BITS = 64 };
static const size_t kNoSlot = SIZE_MAX;

static bool SameKey(const EntryKey &a, const EntryKey &b)
{
    return a.packed == b.packed && a.length == b.length;
}

static bool KeyBefore(const EntryKey &a, const EntryKey &b)
{
    // Compares the packed words as numbers, which need not be alphabetical order; it matters only
    // that SortPlaces and FindSorted use the same order.
    return a.packed != b.packed ? a.packed < b.packed : a.length < b.length;
}

/* key holds at most a short name's bytes, which fit the word. */
static EntryKey KeyOf(std::string_view key)
{
    // Starts from zero so that the bytes a short key leaves unused are equal in equal keys;
    // hashing and comparing take the whole word.
    uint64_t packed = 0;
    memcpy(&packed, key.data(), key.size());
    return EntryKey{packed, key.size()};
}

/* The slot that holds key, or the empty one where it would go; kNoSlot where the
   run of taken slots goes on past the table's bound. */
static size_t SlotOf(const EntryTable *table, const EntryKey &key)
{
    size_t mask = table->slots.size() - 1;
    // The product's high bits number the slot: with 10 bits the shift is 54, which leaves 0 to
    // 1023.
    size_t slot = (size_t)((key.packed + key.length) * kSlotMultiplier >> table->slot_shift);
    for (size_t probes = 0; table->slots[slot] != 0 && !SameKey(table->keys[table->slots[slot] - 1], key); probes++) {
        // With a bound of 2, up to three slots are looked at before giving up.
        if (probes == table->most_probes)
            return kNoSlot;
        slot = (slot + 1) & mask;
    }
    return slot;
}

/* Every place, sorted by key and, of a key given twice, the later first: the lookup
   by halving that the table gives way to. */
static void SortPlaces(EntryTable *table)
{
    table->sorted = true;
    table->slots.resize(table->keys.size());
    for (size_t place = 0; place < table->keys.size(); place++)
        table->slots[place] = (uint32_t)place;
    const std::vector<EntryKey> &keys = table->keys;
    // std::sort doesn't keep equal keys in order, so the place decides: places 0 and 3 of one key
    // come out as 3, 0, and lower_bound meets 3 first.
    std::sort(table->slots.begin(), table->slots.end(), [&keys](uint32_t a, uint32_t b) {
        return KeyBefore(keys[a], keys[b]) || (SameKey(keys[a], keys[b]) && a > b);
    });
}

/* A key given twice: the later entry takes the slot. */
static void PlaceKeys(EntryTable *table)
{
    SlotTableSize size = SizeSlotTable(table->keys.size());
    table->slot_shift = WORD_BITS - size.bits;
    table->most_probes = MostProbes(size);
    table->slots.assign(size.slots, 0);
    for (size_t place = 0; place < table->keys.size(); place++) {
        size_t slot = SlotOf(table, table->keys[place]);
        if (slot == kNoSlot)
            return SortPlaces(table);
        table->slots[slot] = (uint32_t)place + 1;
    }
    // Each key was probed from its own first slot, so runs can have joined into a longer one
    // unnoticed; the finished table is checked as a whole.
    if (!RunsWithin(table->slots, (uint32_t)0, table->most_probes))
        SortPlaces(table);
}

void MakeEntryTable(const std::string &text, size_t expected, EntryTable *table)
{
    if (text.empty())
        return;
    table->keys.reserve(expected);
    table->values.reserve(expected);
    std::string_view all(text);
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\t', at);
        if (end == std::string_view::npos)
            end = all.size();
        size_t equals = all.find('=', at);
        // The search for '=' can run on into a later entry: in "A", tab, "B=2" it finds position 3
        // while the first entry ends at 1, so "A" is dropped. Longer keys must be dropped too, as
        // KeyOf would write past its word.
        if (equals != std::string_view::npos && equals < end && equals - at <= SAV_SHORT_NAME_SIZE) {
            table->keys.push_back(KeyOf(all.substr(at, equals - at)));
            table->values.push_back(all.substr(equals + 1, end - equals - 1));
        }
        at = end + 1;
    }
    if (!table->keys.empty())
        PlaceKeys(table);
}

static const std::string_view *FindSorted(const EntryTable *table, const EntryKey &key)
{
    const std::vector<EntryKey> &keys = table->keys;
    auto found = std::lower_bound(table->slots.begin(), table->slots.end(), key,
                                  [&keys](uint32_t place, const EntryKey &wanted) { return KeyBefore(keys[place], wanted); });
    if (found == table->slots.end() || !SameKey(keys[*found], key))
        return NULL;
    return &table->values[*found];
}

const std::string_view *FindEntry(const EntryTable *table, const std::string &name)
{
    // The length has to be checked before KeyOf copies the name into a word. No slots means that
    // no entry was kept.
    if (table->slots.empty() || name.size() > SAV_SHORT_NAME_SIZE)
        return NULL;
    EntryKey key = KeyOf(name);
    if (table->sorted)
        return FindSorted(table, key);
    size_t slot = SlotOf(table, key);
    uint32_t held = slot == kNoSlot ? 0 : table->slots[slot];
    return held == 0 ? NULL : &table->values[held - 1];
}
