#include <string.h>

#include <string_view>

#include "dictionary/walk_state.h"

/* At most half the slots are taken, so that a probe ends after few. */
enum { SLOTS_PER_NAME = 2, FEWEST_SLOTS = 16 };
static const int32_t kNoVariable = -1;

static const uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ull;
enum { HASH_WORD = 8, HASH_FOLD_SHIFT = 29 };

/* A name's hash, eight bytes at a time: names are short, and a general hash's setup
   cost more than the names of a wide file took to compare. */
static uint64_t NameHash(std::string_view name)
{
    uint64_t hash = (uint64_t)name.size() * kHashMultiplier;
    size_t at = 0;
    for (; name.size() - at >= HASH_WORD; at += HASH_WORD) {
        uint64_t word;
        memcpy(&word, name.data() + at, HASH_WORD);
        hash = (hash ^ word) * kHashMultiplier;
        hash ^= hash >> HASH_FOLD_SHIFT;
    }
    uint64_t rest = 0;
    for (size_t i = at; i < name.size(); i++)
        rest = rest << 8 | (unsigned char)name[i];
    hash = (hash ^ rest) * kHashMultiplier;
    return hash ^ hash >> 32;
}

static size_t FirstSlot(const NameIndex *index, std::string_view name)
{
    return (size_t)NameHash(name) & (index->slots.size() - 1);
}

void SizeNameIndex(NameIndex *index, size_t names)
{
    size_t slots = FEWEST_SLOTS;
    while (slots < names * SLOTS_PER_NAME)
        slots *= 2;
    index->slots.assign(slots, kNoVariable);
    index->distinct = 0;
}

int32_t AddToNameIndex(NameIndex *index, const std::vector<DictionaryVariable> &variables, int32_t position)
{
    const std::string &name = variables[(size_t)position].matching_name;
    size_t mask = index->slots.size() - 1;
    for (size_t slot = FirstSlot(index, name);; slot = (slot + 1) & mask) {
        int32_t held = index->slots[slot];
        if (held == kNoVariable) {
            index->slots[slot] = position;
            index->distinct++;
            return position;
        }
        if (variables[(size_t)held].matching_name == name)
            return held;
    }
}

int32_t FindInNameIndex(const NameIndex *index, const std::vector<DictionaryVariable> &variables,
                        std::string_view matching)
{
    if (index->slots.empty())
        return kNoVariable;
    size_t mask = index->slots.size() - 1;
    for (size_t slot = FirstSlot(index, matching);; slot = (slot + 1) & mask) {
        int32_t held = index->slots[slot];
        if (held == kNoVariable || variables[(size_t)held].matching_name == matching)
            return held;
    }
}
