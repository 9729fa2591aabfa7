#include "compare/variable_matching.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>

static std::string Folded(const std::string &name)
{
    std::string folded = name;
    for (char &c : folded)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return folded;
}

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

void MatchVariables(const SavDictionary *a, const SavDictionary *b, VariableMatching *matching)
{
    *matching = VariableMatching();
    std::map<std::string, std::deque<size_t> > in_b;
    for (size_t i = 0; i < b->variables.size(); i++)
        in_b[Folded(b->variables[i].name)].push_back(i);
    std::vector<bool> b_matched(b->variables.size(), false);
    std::vector<size_t> a_unmatched;
    for (size_t i = 0; i < a->variables.size(); i++) {
        std::map<std::string, std::deque<size_t> >::iterator found = in_b.find(Folded(a->variables[i].name));
        if (found == in_b.end() || found->second.empty()) {
            a_unmatched.push_back(i);
            continue;
        }
        VariablePair pair = {i, found->second.front(), false, false};
        found->second.pop_front();
        b_matched[pair.b] = true;
        matching->pairs.push_back(pair);
    }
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
