#ifndef MORVANIK_COMPARE_DEFINITION_TEXTS_H
#define MORVANIK_COMPARE_DEFINITION_TEXTS_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/record_reader.h"

/*
 * The definitions of a file as the dictionary verdict compares them, texts decoded to
 * UTF-8. The verdict and the definitions' fingerprint both take them from here, so that
 * two fingerprints agree exactly where the verdict finds nothing to name.
 */

/* One file's side of a comparison: its dictionary and how its texts decode. */
struct DictionarySide {
    const SavDictionary *dictionary;
    int encoding;
};

/* What stands for a property or a weight that a file doesn't have. */
extern const char kNoneText[];

DictionarySide SideOf(const SavDictionary *dictionary);

std::string Decoded(const DictionarySide &side, std::string_view bytes);

/* Value labels keyed by their value as text, so that numbers and decoded strings
   compare alike whatever order the writers put them in. */
std::map<std::string, std::string> LabelsByValue(const DictionarySide &side, const DictionaryVariable &variable);

/* Attributes by name, their values joined; the role a writer states at its default
   counts as not stated. */
std::map<std::string, std::string> AttributesByName(const DictionarySide &side, const std::vector<Attribute> &list);

/* The weight variable's name, from the header's 1-based unit index. */
std::string WeightText(const DictionarySide &side);

/* What the encoding counts as: the code page where it is one that decodes, and *name
   empty; else ENCODING_UNKNOWN and the name the file gives. */
int EncodingIdentity(const DictionarySide &side, std::string *name);

#endif
