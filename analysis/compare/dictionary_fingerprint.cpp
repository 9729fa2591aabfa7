#include "compare/dictionary_fingerprint.h"

#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compare/definition_texts.h"
#include "compare/property_text.h"
#include "crc/crc32_kernels.h"
#include "dictionary/text_encoding.h"

const char kDefinitionsChecksumName[] = "CRC-32";

static const uint32_t kPreset = 0xFFFFFFFFu;
/* Each variable starts with its tag and the file's facts with theirs, so that where
   one ends and the next begins can't be read two ways. */
enum { TAG_VARIABLE = 'V', TAG_FILE = 'F', TAG_DISPLAY = 'D', TAG_NO_DISPLAY = '-' };
enum { MEASURE_UNKNOWN = 0, MEASURE_NOMINAL = 1 };

static void AppendWord32(std::string *out, uint32_t value)
{
    char bytes[4];
    for (int i = 0; i < 4; i++)
        bytes[i] = (char)(value >> (8 * i));
    out->append(bytes, sizeof bytes);
}

/* A text after its length, so that no two lists of texts join to the same bytes. */
static void AppendText(std::string *out, std::string_view text)
{
    AppendWord32(out, (uint32_t)text.size());
    out->append(text.data(), text.size());
}

static void AppendKeyed(std::string *out, const std::map<std::string, std::string> &texts)
{
    AppendWord32(out, (uint32_t)texts.size());
    for (const std::pair<const std::string, std::string> &entry : texts) {
        AppendText(out, entry.first);
        AppendText(out, entry.second);
    }
}

static void AppendDisplay(std::string *out, const DisplayParameters &display)
{
    if (!display.present) {
        out->push_back((char)TAG_NO_DISPLAY);
        return;
    }
    /* A measure of "unknown" is read as nominal, as PSPP reads it: so a writer that has no
       measure to state and PSPP's re-save of its file get the same fingerprint. */
    int32_t measure = display.measure == MEASURE_UNKNOWN ? MEASURE_NOMINAL : display.measure;
    out->push_back((char)TAG_DISPLAY);
    AppendWord32(out, (uint32_t)measure);
    AppendWord32(out, (uint32_t)display.width);
    AppendWord32(out, (uint32_t)display.alignment);
}

/* The forms of value labels and attributes already made, and what they were made of:
   the variables of a wide file share sets of labels and a role, whose forms are then
   made once. A numeric variable's form follows from its one set alone; any other's is
   kept for the next variable. */
struct SharedForms {
    std::vector<std::string> numeric_set_forms;   /* by set, empty until made */
    std::vector<bool> numeric_set_made;
    bool labels_made;
    std::vector<int32_t> sets;
    int32_t type;
    int32_t width;
    std::string labels;
    bool attributes_made;
    std::string attribute_text;
    std::string attributes;
    bool format_made;
    VariableFormat format;
    std::string format_form;
};

static bool SameFormat(const VariableFormat &a, const VariableFormat &b)
{
    return a.type == b.type && a.width == b.width && a.decimals == b.decimals;
}

/* A format's text, made again only when the format differs from the last one: the
   variables of a wide file mostly share one. */
static const std::string &FormatForm(const VariableFormat &format, SharedForms *shared)
{
    if (!shared->format_made || !SameFormat(format, shared->format)) {
        shared->format = format;
        shared->format_form = FormatText(format);
        shared->format_made = true;
    }
    return shared->format_form;
}

/* The form of a numeric variable's labels from its one set, made the first time. */
static const std::string &NumericSetForm(const DictionarySide &side, const DictionaryVariable &variable, size_t set,
                                         SharedForms *shared)
{
    if (shared->numeric_set_made.size() < side.dictionary->value_label_sets.size()) {
        shared->numeric_set_made.resize(side.dictionary->value_label_sets.size(), false);
        shared->numeric_set_forms.resize(side.dictionary->value_label_sets.size());
    }
    if (!shared->numeric_set_made[set]) {
        AppendKeyed(&shared->numeric_set_forms[set], LabelsByValue(side, variable));
        shared->numeric_set_made[set] = true;
    }
    return shared->numeric_set_forms[set];
}

static void AppendLabels(std::string *out, const DictionarySide &side, const DictionaryVariable &variable,
                         SharedForms *shared)
{
    size_t count = 0;
    const int32_t *sets = VariableLabelSets(side.dictionary, &variable, &count);
    if (variable.type == VARIABLE_NUMERIC && count == 1 && sets[0] >= 0 &&
        (size_t)sets[0] < side.dictionary->value_label_sets.size()) {
        out->append(NumericSetForm(side, variable, (size_t)sets[0], shared));
        return;
    }
    bool same = shared->labels_made && shared->type == variable.type && shared->width == variable.width &&
                std::equal(sets, sets + count, shared->sets.begin(), shared->sets.end());
    if (!same) {
        shared->sets.assign(sets, sets + count);
        shared->type = variable.type;
        shared->width = variable.width;
        shared->labels.clear();
        AppendKeyed(&shared->labels, LabelsByValue(side, variable));
        shared->labels_made = true;
    }
    out->append(shared->labels);
}

static void AppendAttributes(std::string *out, const DictionarySide &side, const DictionaryVariable &variable,
                             SharedForms *shared)
{
    std::string_view text = VariableAttributeText(side.dictionary, &variable);
    if (!shared->attributes_made || text != shared->attribute_text) {
        shared->attribute_text.assign(text.data(), text.size());
        shared->attributes.clear();
        AppendKeyed(&shared->attributes, AttributesByName(side, VariableAttributes(side.dictionary, &variable)));
        shared->attributes_made = true;
    }
    out->append(shared->attributes);
}

/* Whether two variables' missing values are the same, bit for bit: then so are their texts. */
static bool SameMissing(const MissingValues &a, const MissingValues &b)
{
    return a.code == b.code && a.has_range == b.has_range &&
           memcmp(&a.range_low, &b.range_low, sizeof a.range_low) == 0 &&
           memcmp(&a.range_high, &b.range_high, sizeof a.range_high) == 0 && a.values.size() == b.values.size() &&
           (a.values.empty() || memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof a.values[0]) == 0) &&
           a.texts == b.texts;
}

static bool SameDisplay(const DisplayParameters &a, const DisplayParameters &b)
{
    return a.present == b.present && a.measure == b.measure && a.width == b.width && a.alignment == b.alignment;
}

/* Spans and ranges empty on both sides hold the same, nothing, whatever they point at:
   so most variables are told alike without reading the dictionary's texts. */
static bool SameLabelSets(const SavDictionary *dictionary, const DictionaryVariable &a, const DictionaryVariable &b)
{
    if (a.label_sets.count == 0 && b.label_sets.count == 0)
        return true;
    size_t a_count = 0, b_count = 0;
    const int32_t *a_sets = VariableLabelSets(dictionary, &a, &a_count);
    const int32_t *b_sets = VariableLabelSets(dictionary, &b, &b_count);
    return std::equal(a_sets, a_sets + a_count, b_sets, b_sets + b_count);
}

static bool SameAttributes(const SavDictionary *dictionary, const DictionaryVariable &a, const DictionaryVariable &b)
{
    return (a.attributes.length == 0 && b.attributes.length == 0) ||
           VariableAttributeText(dictionary, &a) == VariableAttributeText(dictionary, &b);
}

/* Whether everything of a variable's form after its label is what it is for the other:
   the variables of a wide survey mostly differ from their neighbours by their names and
   labels alone. Its labels' form follows from its type and width too. */
static bool SameAfterLabel(const SavDictionary *dictionary, const DictionaryVariable &a, const DictionaryVariable &b)
{
    return a.type == b.type && a.width == b.width && SameFormat(a.print_format, b.print_format) &&
           SameFormat(a.write_format, b.write_format) && SameDisplay(a.display, b.display) &&
           SameMissing(a.missing, b.missing) && SameAttributes(dictionary, a, b) && SameLabelSets(dictionary, a, b);
}

/* The form of everything of a variable after its label. */
static void AppendAfterLabel(std::string *out, const DictionarySide &side, const DictionaryVariable &variable,
                             SharedForms *shared)
{
    AppendText(out, MissingText(variable.missing, side.encoding));
    AppendText(out, FormatForm(variable.print_format, shared));
    AppendText(out, FormatForm(variable.write_format, shared));
    AppendLabels(out, side, variable, shared);
    AppendDisplay(out, variable.display);
    AppendAttributes(out, side, variable, shared);
}

static bool SameLabel(const SavDictionary *dictionary, const DictionaryVariable &a, const DictionaryVariable &b)
{
    return (a.label.length == 0 && b.label.length == 0) || VariableLabel(dictionary, &a) == VariableLabel(dictionary, &b);
}

/* The last variable's form beside its name, and the forms before and after its label
   it was made of: whose each is, and room for a label that decoding changes. */
struct LastForm {
    const DictionaryVariable *beside_name_of;
    std::string beside_name;
    const DictionaryVariable *type_of;
    std::string type;
    const DictionaryVariable *after_label_of;
    std::string after_label;
    std::string decoded;
};

/* The form of everything of a variable but its name, from the forms around its label
   where they are still what they say. */
static void MakeBesideName(const DictionarySide &side, const DictionaryVariable &variable, SharedForms *shared,
                           LastForm *last)
{
    if (last->type_of == NULL || last->type_of->type != variable.type || last->type_of->width != variable.width) {
        last->type.clear();
        AppendText(&last->type, TypeAndWidthText(variable));
        last->type_of = &variable;
    }
    if (last->after_label_of == NULL || !SameAfterLabel(side.dictionary, *last->after_label_of, variable)) {
        last->after_label.clear();
        AppendAfterLabel(&last->after_label, side, variable, shared);
        last->after_label_of = &variable;
    }
    std::string_view label = DecodedText(VariableLabel(side.dictionary, &variable), side.encoding, &last->decoded);
    last->beside_name.assign(last->type);
    AppendText(&last->beside_name, label);
    last->beside_name.append(last->after_label);
    last->beside_name_of = &variable;
}

/* The forms of this many bytes or more go into the checksum at once: a variable's form
   alone is too short for the fast kernel to pay. */
enum { kChecksumRun = 16 * 1024 };

/* The forms not yet checksummed, put in place: a wide file's variables are each a few
   short pieces, which appending one by one cost more than checksumming them. */
struct FormRun {
    std::unique_ptr<unsigned char[]> bytes;   /* not filled first: only what is put is read */
    size_t room;
    size_t used;
    int kernel;
    uint32_t crc;
};

static void ChecksumRun(FormRun *run)
{
    run->crc = Crc32UpdateWith(run->kernel, run->crc, run->bytes.get(), run->used);
    run->used = 0;
}

static unsigned char *PutBytes(unsigned char *out, const void *bytes, size_t count)
{
    memcpy(out, bytes, count);
    return out + count;
}

/* A length as AppendWord32 writes it. */
static unsigned char *PutWord32(unsigned char *out, uint32_t value)
{
    for (size_t i = 0; i < sizeof value; i++)
        *out++ = (unsigned char)(value >> (8 * i));
    return out;
}

static void PutVariable(FormRun *run, const std::string &name, const std::string &beside_name)
{
    size_t size = 1 + sizeof(uint32_t) + name.size() + beside_name.size();
    if (run->room - run->used < size) {
        ChecksumRun(run);
        if (run->room < size) {
            run->bytes.reset(new unsigned char[size]);
            run->room = size;
        }
    }
    unsigned char *out = run->bytes.get() + run->used;
    *out++ = (unsigned char)TAG_VARIABLE;
    out = PutWord32(out, (uint32_t)name.size());
    out = PutBytes(out, name.data(), name.size());
    PutBytes(out, beside_name.data(), beside_name.size());
    run->used += size;
    if (run->used >= kChecksumRun)
        ChecksumRun(run);
}

static void PutVariableForm(FormRun *run, const DictionarySide &side, const DictionaryVariable &variable,
                            SharedForms *shared, LastForm *last)
{
    if (last->beside_name_of == NULL || !SameLabel(side.dictionary, *last->beside_name_of, variable) ||
        !SameAfterLabel(side.dictionary, *last->beside_name_of, variable))
        MakeBesideName(side, variable, shared, last);
    if (variable.matching_name.empty())
        PutVariable(run, MatchingName(variable, side.encoding), last->beside_name);
    else
        PutVariable(run, variable.matching_name, last->beside_name);
}

static void AppendFileFacts(std::string *out, const DictionarySide &side)
{
    const DictionaryFacts &facts = side.dictionary->facts;
    out->push_back((char)TAG_FILE);
    AppendText(out, Decoded(side, facts.file_label));
    AppendWord32(out, (uint32_t)facts.documents.size());
    for (const std::string &line : facts.documents)
        AppendText(out, Decoded(side, line));
    /* The encoding only where it can't be decoded: otherwise the texts above are the
       same in any encoding. */
    std::string encoding_name;
    EncodingIdentity(side, &encoding_name);
    AppendText(out, encoding_name);
    AppendText(out, WeightText(side));
    AppendKeyed(out, AttributesByName(side, facts.attributes));
    AppendText(out, Decoded(side, facts.multiple_response));
    AppendText(out, Decoded(side, facts.variable_sets));
}

/* Variable by variable, so that a dictionary of many thousands needs no more than a
   run of variables' forms at a time. */
bool FingerprintDefinitions(const SavDictionary *dictionary, uint32_t *checksum)
{
    if (dictionary->stop != DICTIONARY_COMPLETE)
        return false;
    DictionarySide side = SideOf(dictionary);
    FormRun run = {std::unique_ptr<unsigned char[]>(new unsigned char[2 * kChecksumRun]), 2 * kChecksumRun, 0,
                   Crc32BestKernel(), kPreset};
    SharedForms shared = SharedForms();
    LastForm last = {NULL, std::string(), NULL, std::string(), NULL, std::string(), std::string()};
    for (const DictionaryVariable &variable : dictionary->variables)
        PutVariableForm(&run, side, variable, &shared, &last);
    ChecksumRun(&run);
    std::string facts;
    AppendFileFacts(&facts, side);
    run.crc = Crc32UpdateWith(run.kernel, run.crc, (const unsigned char *)facts.data(), facts.size());
    *checksum = ~run.crc;
    return true;
}
