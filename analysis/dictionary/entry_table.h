#ifndef MORVANIK_DICTIONARY_ENTRY_TABLE_H
#define MORVANIK_DICTIONARY_ENTRY_TABLE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

/* A "KEY=value" entry's key: its bytes packed into a word, and its length, which tells
   "A" from "A" and a NUL. */
struct EntryKey {
    uint64_t packed;
    uint64_t length;
};

/* The entries of 7.13 or 7.14 and their values by their place, and an open-addressed
   table of places by key holding the last entry given of each: one table of spans and
   a probe per variable, not a string and a hash map, nor a sort of every entry. Where
   the keys crowd into one run of slots, the places sorted by key instead. */
struct EntryTable {
    std::vector<EntryKey> keys;             /* by place */
    std::vector<std::string_view> values;   /* by place */
    std::vector<uint32_t> slots;            /* 1 + a place, 0 where none; or, sorted, every place */
    int slot_shift = 0;                     /* 64 less the bits of a slot's number */
    size_t most_probes = 0;
    bool sorted = false;                    /* by key, of a key the last given first */
};

/* "KEY=value" entries split at tabs, those whose key can be a short name; room made
   first for the entries expected. The table's spans point into text. */
void MakeEntryTable(const std::string &text, size_t expected, EntryTable *table);

/* The value the last entry of the short name gives, or NULL when none does. */
const std::string_view *FindEntry(const EntryTable *table, const std::string &name);

#endif
