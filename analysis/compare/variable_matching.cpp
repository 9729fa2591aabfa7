#include "compare/variable_matching.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <string>

#include "dictionary/text_encoding.h"

static bool SameTypeAndWidth(const DictionaryVariable &a, const DictionaryVariable &b)
{
    return a.type == b.type && a.width == b.width;
}

/* Marks moved every pair outside one longest run of pairs whose B positions rise in
   A's order (patience sorting, n log n, so that large dictionaries stay fast). */
static void MarkMoved(std::vector<VariablePair> *pairs)
{
    size_t count = pairs->size();
    std::vector<size_t> tails;                 /* index into pairs of each run length's smallest tail */
    std::vector<size_t> previous(count, count);
    for (size_t i = 0; i < count; i++) {
        size_t b = (*pairs)[i].b;
        size_t low = 0, high = tails.size();
        while (low < high) {
            size_t middle = (low + high) / 2;
            if ((*pairs)[tails[middle]].b < b)
                low = middle + 1;
            else
                high = middle;
        }
        if (low > 0)
            previous[i] = tails[low - 1];
        if (low == tails.size())
            tails.push_back(i);
        else
            tails[low] = i;
    }
    for (VariablePair &pair : *pairs)
        pair.moved = true;
    for (size_t i = tails.empty() ? count : tails.back(); i < count; i = previous[i])
        (*pairs)[i].moved = false;
}

/* What pairing by name leaves: the A variables no name matched, and which of B's it took. */
struct NamePairing {
    std::vector<size_t> a_unmatched;
    std::vector<bool> b_matched;
};

/* B's names are each its own and indexed: each A variable takes the B variable of its
   name, tried first at its own position, where most are, unless an earlier one took it. */
static void PairByIndex(const SavDictionary *a, const SavDictionary *b, VariableMatching *matching,
                        NamePairing *pairing)
{
    int a_encoding = FileEncoding(&a->facts);
    std::string made;
    for (size_t i = 0; i < a->variables.size(); i++) {
        const DictionaryVariable &variable = a->variables[i];
        const std::string &name =
            variable.matching_name.empty() ? (made = MatchingName(variable, a_encoding)) : variable.matching_name;
        const DictionaryVariable *found = NULL;
        if (i < b->variables.size() && b->variables[i].matching_name == name)
            found = &b->variables[i];
        else
            found = FindVariable(b, name);
        size_t at = found == NULL ? 0 : (size_t)(found - b->variables.data());
        if (found == NULL || pairing->b_matched[at]) {
            pairing->a_unmatched.push_back(i);
            continue;
        }
        pairing->b_matched[at] = true;
        matching->pairs.push_back(VariablePair{i, at, false, false});
    }
}

/* Any B: its variables by name, the first unmatched holder and after each the next. */
static void PairByMap(const SavDictionary *a, const SavDictionary *b, VariableMatching *matching,
                      NamePairing *pairing)
{
    const size_t none = (size_t)-1;
    int a_encoding = FileEncoding(&a->facts), b_encoding = FileEncoding(&b->facts);
    std::unordered_map<std::string, size_t> first_in_b;
    first_in_b.reserve(b->variables.size());
    std::vector<size_t> next_in_b(b->variables.size(), none);
    for (size_t i = b->variables.size(); i-- > 0;) {
        std::pair<std::unordered_map<std::string, size_t>::iterator, bool> slot =
            first_in_b.insert(std::make_pair(MatchingName(b->variables[i], b_encoding), i));
        if (!slot.second) {
            next_in_b[i] = slot.first->second;
            slot.first->second = i;
        }
    }
    for (size_t i = 0; i < a->variables.size(); i++) {
        std::unordered_map<std::string, size_t>::iterator found =
            first_in_b.find(MatchingName(a->variables[i], a_encoding));
        if (found == first_in_b.end() || found->second == none) {
            pairing->a_unmatched.push_back(i);
            continue;
        }
        VariablePair pair = {i, found->second, false, false};
        found->second = next_in_b[pair.b];
        pairing->b_matched[pair.b] = true;
        matching->pairs.push_back(pair);
    }
}

void MatchVariables(const SavDictionary *a, const SavDictionary *b, VariableMatching *matching)
{
    *matching = VariableMatching();
    NamePairing pairing;
    pairing.b_matched.assign(b->variables.size(), false);
    matching->pairs.reserve(a->variables.size());
    if (NamesAreDistinct(b))
        PairByIndex(a, b, matching, &pairing);
    else
        PairByMap(a, b, matching, &pairing);
    std::vector<size_t> &a_unmatched = pairing.a_unmatched;
    std::vector<bool> &b_matched = pairing.b_matched;
    MarkMoved(&matching->pairs);

    for (size_t i : a_unmatched) {
        if (i < b->variables.size() && !b_matched[i] && SameTypeAndWidth(a->variables[i], b->variables[i])) {
            VariablePair pair = {i, i, true, false};
            b_matched[i] = true;
            matching->pairs.push_back(pair);
        } else {
            matching->removed.push_back(i);
        }
    }
    for (size_t i = 0; i < b->variables.size(); i++)
        if (!b_matched[i])
            matching->added.push_back(i);
    std::sort(matching->pairs.begin(), matching->pairs.end(),
              [](const VariablePair &x, const VariablePair &y) { return x.a < y.a; });
}
