/*
 * Turns a dictionary's value labels, attributes, weight and encoding into decoded texts that
 * compare as plain strings. SideOf settles the encoding once and the other functions decode by it.
 * A side only points at its dictionary, which has to outlive it.
 */
#include "compare/definition_texts.h"

#include "compare/property_text.h"
#include "dictionary/text_encoding.h"

static const char kRoleAttribute[] = "$@Role";
static const char kDefaultRole[] = "0";   /* input */
const char kNoneText[] = "none";

DictionarySide SideOf(const SavDictionary *dictionary)
{
    return DictionarySide{dictionary, FileEncoding(&dictionary->facts)};
}

std::string Decoded(const DictionarySide &side, std::string_view bytes)
{
    return DecodeText(bytes, side.encoding);
}

std::map<std::string, std::string> LabelsByValue(const DictionarySide &side, const DictionaryVariable &variable)
{
    std::map<std::string, std::string> labels;
    for (const ValueLabel &label : VariableValueLabels(side.dictionary, &variable)) {
        std::string value =
            variable.type == VARIABLE_NUMERIC ? NumberText(label.number) : QuotedText(Decoded(side, label.text));
        // Of two labels whose values give the same text the later one stays.
        labels[value] = QuotedText(Decoded(side, label.label));
    }
    return labels;
}

std::map<std::string, std::string> AttributesByName(const DictionarySide &side, const std::vector<Attribute> &list)
{
    std::map<std::string, std::string> attributes;
    for (const Attribute &attribute : list) {
        // Only a role of exactly one value, 0, is left out; another value, or several, is still
        // listed.
        if (attribute.name == kRoleAttribute && attribute.values.size() == 1 && attribute.values[0] == kDefaultRole)
            continue;
        std::string values;
        for (const std::string &value : attribute.values)
            values += (values.empty() ? "" : ", ") + QuotedText(Decoded(side, value));
        attributes[Decoded(side, attribute.name)] = values;
    }
    return attributes;
}

std::string WeightText(const DictionarySide &side)
{
    int32_t index = side.dictionary->facts.weight_index;
    // The header counts units from 1 and first_unit from 0: index 5 finds the variable whose first
    // unit is 4. An index that matches no variable's first unit comes out as "unit 5", and 0 as
    // none.
    for (const DictionaryVariable &variable : side.dictionary->variables)
        if (index > 0 && variable.first_unit == index - 1)
            return Decoded(side, variable.name);
    return index == 0 ? kNoneText : "unit " + std::to_string(index);
}

int EncodingIdentity(const DictionarySide &side, std::string *name)
{
    name->clear();
    if (side.encoding == ENCODING_UNKNOWN)
        *name = FileEncodingName(&side.dictionary->facts);
    return side.encoding;
}
