#include <stdlib.h>

#include <string_view>
#include <utility>

#include "dictionary/entry_table.h"
#include "dictionary/text_encoding.h"
#include "dictionary/walk_state.h"
#include "sav/byte_reader.h"

enum {
    DISPLAY_SHORT = 2,
    DISPLAY_FULL = 3,
    NO_DISPLAY_WIDTH = -1
};

static std::string WithoutTrailingBlanks(const std::string &text)
{
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string StringValueAtWidth(const std::string &bytes, int32_t width)
{
    return WithoutTrailingBlanks(bytes.substr(0, (size_t)width));
}

/* The width 7.14 gives the string that starts at part, or 0 when it gives none. */
static int32_t VeryLongWidth(const EntryTable *widths, const DictionaryVariable &part)
{
    if (part.width == 0)
        return 0;
    const std::string_view *found = FindEntry(widths, part.short_name);
    if (found == NULL)
        return 0;
    /* strtol needs the value's end: copied, once per very long string */
    long width = strtol(std::string(*found).c_str(), NULL, 10);
    return width > SAV_LONGEST_SHORT_STRING && width <= INT32_MAX ? (int32_t)width : 0;
}

/* The variables from the parts, in place: a very long string from its run of segments.
   first_part receives, per variable, the index of its first part. */
static void MakeVariables(WalkState *walk, std::vector<size_t> *first_part)
{
    EntryTable widths;
    std::vector<DictionaryVariable> &variables = walk->dictionary->variables;
    size_t parts = variables.size();
    MakeEntryTable(walk->very_long_strings, 0, &widths);
    first_part->reserve(parts);
    size_t out = 0;
    for (size_t i = 0; i < parts; out++) {
        size_t segments = 1;
        int32_t very_long = VeryLongWidth(&widths, variables[i]);
        if (very_long > 0)
            segments = (size_t)((very_long + SAV_SEGMENT_SIZE - 1) / SAV_SEGMENT_SIZE);
        /* out never passes i, so the segments still to be joined stay where they are. */
        if (out != i)
            variables[out] = std::move(variables[i]);
        DictionaryVariable &variable = variables[out];
        variable.position = (int32_t)out;
        if (very_long > 0)
            variable.width = very_long;
        size_t joined = 1;
        for (; joined < segments && i + joined < parts; joined++) {
            variable.segments.push_back(variables[i + joined].segments[0]);
            variable.units += variables[i + joined].units;
        }
        if (variable.type == VARIABLE_NUMERIC) {
            variable.missing.texts.clear();
        } else {
            variable.missing.values.clear();
            for (std::string &text : variable.missing.texts)
                text = StringValueAtWidth(text, variable.width);
        }
        first_part->push_back(i);
        i += joined;
    }
    variables.resize(out);
}

/* Each variable's name, the long name 7.13 gives it or else its short name, and its
   matching name from that at once: the name is set once, not short then long, and a
   wide file's thousands of names are gone over in one loop. */
static void NameVariables(WalkState *walk)
{
    EntryTable names;
    MakeEntryTable(walk->long_names, walk->dictionary->variables.size(), &names);
    walk->text_encoding = FileEncoding(&walk->dictionary->facts);
    for (DictionaryVariable &variable : walk->dictionary->variables) {
        const std::string_view *found = FindEntry(&names, variable.short_name);
        if (found != NULL && !found->empty())
            variable.name.assign(found->data(), found->size());
        else
            variable.name = variable.short_name;
        MakeMatchingName(variable.name, walk->text_encoding, &variable.matching_name);
    }
}

/* 7.11 gives two or three words per variable record that isn't a continuation; a very
   long string takes those of its first segment. */
static void ApplyDisplay(WalkState *walk, const std::vector<size_t> &first_part, size_t parts)
{
    size_t count = walk->display.size();
    size_t per_part = 0;
    if (parts > 0 && count == DISPLAY_FULL * parts)
        per_part = DISPLAY_FULL;
    else if (parts > 0 && count == DISPLAY_SHORT * parts)
        per_part = DISPLAY_SHORT;
    if (per_part == 0)
        return;
    std::vector<DictionaryVariable> &variables = walk->dictionary->variables;
    for (size_t v = 0; v < variables.size(); v++) {
        const int32_t *words = &walk->display[first_part[v] * per_part];
        DisplayParameters *display = &variables[v].display;
        display->present = true;
        display->measure = words[0];
        display->width = per_part == DISPLAY_FULL ? words[1] : NO_DISPLAY_WIDTH;
        display->alignment = words[per_part - 1];
    }
}

/* Each record pair becomes one shared set; the variables it names, by the unit where
   they start, refer to it. A unit that starts no variable is passed over. */
static void ApplyValueLabels(WalkState *walk)
{
    SavDictionary *dictionary = walk->dictionary;
    std::vector<DictionaryVariable> &variables = dictionary->variables;
    std::vector<int32_t> variable_at_unit((size_t)dictionary->case_units, -1);
    for (const DictionaryVariable &variable : variables)
        variable_at_unit[(size_t)variable.first_unit] = variable.position;
    dictionary->value_label_sets.reserve(walk->label_sets.size());
    for (const LabelSet &set : walk->label_sets) {
        int32_t index = (int32_t)dictionary->value_label_sets.size();
        dictionary->value_label_sets.emplace_back();
        std::vector<ValueLabel> &labels = dictionary->value_label_sets.back();
        labels.reserve(set.values.size());
        for (size_t i = 0; i < set.values.size(); i++) {
            ValueLabel label = ValueLabel();
            ReadF64InAt((const unsigned char *)set.values[i].data(), set.values[i].size(), 0, walk->big_endian,
                        &label.number);
            label.text = WithoutTrailingBlanks(set.values[i]);
            label.label = set.labels[i];
            labels.push_back(std::move(label));
        }
        for (int32_t unit : set.units) {
            if (unit < 1 || unit > dictionary->case_units || variable_at_unit[(size_t)unit - 1] < 0)
                continue;
            walk->label_set_uses.push_back(LabelSetUse{variable_at_unit[(size_t)unit - 1], index});
        }
    }
}

/* The variables by matching name, and for each variable the one its own name finds
   there (the first that shares its folding). Writers name the variables in the order
   of the dictionary, one record each, so the variable after the last one named is
   tried first by its bytes: the same bytes fold the same, so it finds what folding
   finds, without folding a name per record. */
struct NameLookup {
    const NameIndex *by_name;
    std::vector<int32_t> found_by_own_name;
    size_t next;
};

static DictionaryVariable *VariableNamed(WalkState *walk, NameLookup *lookup, std::string_view name)
{
    std::vector<DictionaryVariable> &variables = walk->dictionary->variables;
    if (lookup->next < variables.size() && variables[lookup->next].name == name)
        return &variables[(size_t)lookup->found_by_own_name[lookup->next++]];
    int32_t found = FindInNameIndex(lookup->by_name, variables, MatchingName(std::string(name), walk->text_encoding));
    if (found < 0)
        return NULL;
    lookup->next = (size_t)found + 1;
    return &variables[(size_t)found];
}

/* A length-prefixed text: int32 n, then n bytes. */
static bool ReadCounted(ByteReader *reader, std::string *text)
{
    int32_t length;
    if (!ReadI32(reader, &length) || length < 0)
        return false;
    const unsigned char *bytes = TakeBytes(reader, (uint64_t)length);
    if (bytes != NULL)
        *text = std::string((const char *)bytes, (size_t)length);
    return bytes != NULL;
}

/* 7.21: per variable its name, width and labels, each value and label length-prefixed;
   each variable's labels a set of their own. */
static void ApplyLongStringLabels(WalkState *walk, NameLookup *lookup)
{
    const std::string &data = walk->long_string_labels;
    SavDictionary *dictionary = walk->dictionary;
    ByteReader reader = MakeByteReaderIn((const unsigned char *)data.data(), data.size(), 0, walk->big_endian);
    while (reader.offset < reader.size) {
        std::string name;
        int32_t width, count;
        if (!ReadCounted(&reader, &name) || !ReadI32(&reader, &width) || !ReadI32(&reader, &count) || count < 0)
            return;
        std::vector<ValueLabel> labels;
        bool whole = true;
        for (int32_t i = 0; i < count && whole; i++) {
            ValueLabel label = ValueLabel();
            std::string value;
            whole = ReadCounted(&reader, &value) && ReadCounted(&reader, &label.label);
            label.text = WithoutTrailingBlanks(value);
            if (whole)
                labels.push_back(std::move(label));
        }
        DictionaryVariable *variable = VariableNamed(walk, lookup, name);
        if (variable != NULL && !labels.empty()) {
            walk->label_set_uses.push_back(
                LabelSetUse{variable->position, (int32_t)dictionary->value_label_sets.size()});
            dictionary->value_label_sets.push_back(std::move(labels));
        }
        if (!whole)
            return;
    }
}

/* 7.22: per variable its name, a one-byte count, the values' length and the values. */
static void ApplyLongStringMissing(WalkState *walk, NameLookup *lookup)
{
    const std::string &data = walk->long_string_missing;
    ByteReader reader = MakeByteReaderIn((const unsigned char *)data.data(), data.size(), 0, walk->big_endian);
    while (reader.offset < reader.size) {
        std::string name;
        uint8_t count;
        int32_t length;
        if (!ReadCounted(&reader, &name) || !ReadU8(&reader, &count) || !ReadI32(&reader, &length) || length < 0)
            return;
        DictionaryVariable *variable = VariableNamed(walk, lookup, name);
        if (variable != NULL) {
            variable->missing.code = count;
            variable->missing.texts.clear();
        }
        for (uint8_t i = 0; i < count; i++) {
            const unsigned char *value = TakeBytes(&reader, (uint64_t)length);
            if (value == NULL)
                return;
            if (variable != NULL)
                variable->missing.texts.push_back(WithoutTrailingBlanks(std::string((const char *)value, (size_t)length)));
        }
    }
}

/* For a variable that 7.18 names twice: both its texts joined at the text's end, read
   as one just as they were read in turn. */
static TextSpan JoinedSpan(std::string *text, TextSpan first, TextSpan second)
{
    if (first.length == 0)
        return second;
    std::string joined = text->substr(first.offset, first.length) + text->substr(second.offset, second.length);
    TextSpan span = {text->size(), joined.size()};
    text->append(joined);
    return span;
}

/* 7.18: "name:attributes" per variable, the variables separated by '/'. The text is
   kept whole and each variable given the span of its own part, so that a role stated
   for every variable costs no list per variable. */
static void ApplyVariableAttributes(WalkState *walk, NameLookup *lookup)
{
    std::string &text = walk->dictionary->variable_text;
    const size_t start = text.size();
    text.append(walk->variable_attributes);
    const size_t size = walk->variable_attributes.size();
    size_t at = 0;
    while (at < size) {
        /* Joined spans go after the records' text, which may move it: looked at anew. */
        std::string_view records(text.data() + start, size);
        size_t colon = records.find(':', at);
        if (colon == std::string_view::npos)
            return;
        DictionaryVariable *variable = VariableNamed(walk, lookup, records.substr(at, colon - at));
        size_t end = ParseAttributes(records, colon + 1, NULL);
        TextSpan span = {start + colon + 1, (end < size ? end : size) - (colon + 1)};
        if (variable != NULL)
            variable->attributes = JoinedSpan(&text, variable->attributes, span);
        at = end + 1;
    }
}

/* The uses by variable, each variable's in the order given (a counting sort), into the
   dictionary's one table, and each variable its range of it. */
static void TableLabelSets(WalkState *walk)
{
    std::vector<DictionaryVariable> &variables = walk->dictionary->variables;
    std::vector<size_t> next(variables.size() + 1, 0);
    for (const LabelSetUse &use : walk->label_set_uses)
        next[(size_t)use.variable + 1]++;
    for (size_t v = 0; v < variables.size(); v++) {
        variables[v].label_sets = TableRange{next[v], next[v + 1]};
        next[v + 1] += next[v];
    }
    std::vector<int32_t> &table = walk->dictionary->variable_label_sets;
    table.resize(walk->label_set_uses.size());
    for (const LabelSetUse &use : walk->label_set_uses)
        table[next[(size_t)use.variable]++] = use.set;
}

void JoinVariables(WalkState *walk)
{
    std::vector<size_t> first_part;
    size_t parts = walk->dictionary->variables.size();
    MakeVariables(walk, &first_part);
    NameVariables(walk);
    ApplyDisplay(walk, first_part, parts);
    ApplyValueLabels(walk);
    std::vector<DictionaryVariable> &variables = walk->dictionary->variables;
    /* The index FindVariable uses serves the records that name variables too. */
    bool named = !walk->long_string_labels.empty() || !walk->long_string_missing.empty() ||
                 !walk->variable_attributes.empty();
    NameIndex *by_name = &walk->dictionary->name_index;
    NameLookup lookup = {by_name, std::vector<int32_t>(), 0};
    if (walk->name_index || named) {
        MakeNameIndex(by_name, variables, &lookup.found_by_own_name);
    }
    ApplyLongStringLabels(walk, &lookup);
    lookup.next = 0;
    ApplyLongStringMissing(walk, &lookup);
    lookup.next = 0;
    ApplyVariableAttributes(walk, &lookup);
    TableLabelSets(walk);
}
