#include <string.h>

#include <algorithm>
#include <string_view>

#include "dictionary/slot_recipe.h"
#include "dictionary/walk_state.h"

static const int32_t kNoVariable = -1;
static const size_t kNoSlot = SIZE_MAX;

enum { HASH_WORD = 8, HASH_FOLD_SHIFT = 29 };

/* A name's hash, eight bytes at a time: names are short, and a general hash's setup
   cost more than the names of a wide file took to compare. */
uint64_t NameHash(std::string_view name)
{
    uint64_t hash = (uint64_t)name.size() * kSlotMultiplier;
    size_t at = 0;
    for (; name.size() - at >= HASH_WORD; at += HASH_WORD) {
        uint64_t word;
        memcpy(&word, name.data() + at, HASH_WORD);
        hash = (hash ^ word) * kSlotMultiplier;
        hash ^= hash >> HASH_FOLD_SHIFT;
    }
    uint64_t rest = 0;
    for (size_t i = at; i < name.size(); i++)
        rest = rest << 8 | (unsigned char)name[i];
    hash = (hash ^ rest) * kSlotMultiplier;
    return hash ^ hash >> 32;
}

/* The slot that holds a variable of the name, or the empty one where it would go;
   kNoSlot where the run of taken slots goes on past the index's bound. */
static size_t SlotOf(const NameIndex *index, const std::vector<DictionaryVariable> &variables, std::string_view name)
{
    size_t mask = index->slots.size() - 1;
    size_t slot = (size_t)NameHash(name) & mask;
    for (size_t probes = 0;; probes++, slot = (slot + 1) & mask) {
        int32_t held = index->slots[slot];
        if (held == kNoVariable || variables[(size_t)held].matching_name == name)
            return slot;
        if (probes == index->most_probes)
            return kNoSlot;
    }
}

/* Every position sorted by name, of a name the first holder first: the lookup by
   halving that the table gives way to. */
static void SortPositions(NameIndex *index, const std::vector<DictionaryVariable> &variables,
                          std::vector<int32_t> *first_holder)
{
    index->sorted = true;
    index->slots.resize(variables.size());
    for (size_t v = 0; v < variables.size(); v++)
        index->slots[v] = (int32_t)v;
    std::stable_sort(index->slots.begin(), index->slots.end(), [&variables](int32_t a, int32_t b) {
        return variables[(size_t)a].matching_name < variables[(size_t)b].matching_name;
    });
    index->distinct = 0;
    first_holder->assign(variables.size(), kNoVariable);
    int32_t holder = kNoVariable;
    for (int32_t position : index->slots) {
        if (holder == kNoVariable || variables[(size_t)holder].matching_name != variables[(size_t)position].matching_name) {
            holder = position;
            index->distinct++;
        }
        (*first_holder)[(size_t)position] = holder;
    }
}

void MakeNameIndex(NameIndex *index, const std::vector<DictionaryVariable> &variables,
                   std::vector<int32_t> *first_holder)
{
    SlotTableSize size = SizeSlotTable(variables.size());
    index->slots.assign(size.slots, kNoVariable);
    index->most_probes = MostProbes(size);
    index->distinct = 0;
    index->sorted = false;
    first_holder->clear();
    first_holder->reserve(variables.size());
    for (size_t v = 0; v < variables.size(); v++) {
        size_t slot = SlotOf(index, variables, variables[v].matching_name);
        if (slot == kNoSlot)
            return SortPositions(index, variables, first_holder);
        if (index->slots[slot] == kNoVariable) {
            index->slots[slot] = (int32_t)v;
            index->distinct++;
        }
        first_holder->push_back(index->slots[slot]);
    }
    if (!RunsWithin(index->slots, kNoVariable, index->most_probes))
        SortPositions(index, variables, first_holder);
}

int32_t FindInNameIndex(const NameIndex *index, const std::vector<DictionaryVariable> &variables,
                        std::string_view matching)
{
    if (index->slots.empty())
        return kNoVariable;
    if (index->sorted) {
        auto found = std::lower_bound(index->slots.begin(), index->slots.end(), matching,
                                      [&variables](int32_t position, std::string_view wanted) {
                                          return variables[(size_t)position].matching_name < wanted;
                                      });
        bool held = found != index->slots.end() && variables[(size_t)*found].matching_name == matching;
        return held ? *found : kNoVariable;
    }
    size_t slot = SlotOf(index, variables, matching);
    return slot == kNoSlot ? kNoVariable : index->slots[slot];
}
