/*
 * Compares two dictionaries and words what differs, a line for each difference.
 * CompareDictionaries pairs the variables, compares the pairs property by property and then the
 * file's facts, adding to verdict->differences in that order; AppendDictionaryVerdict writes the
 * list out afterwards and needs the same two dictionaries with the verdict filled from them.
 * Properties are compared as the texts that are shown, so files in different encodings can still
 * match. Where both files have the same encoding, a comparison of the stored values comes first
 * and spares identical pairs the making of those texts.
 */
#include "compare/dictionary_verdict.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>

#include "compare/definition_texts.h"
#include "compare/property_text.h"
#include "compare/variable_matching.h"
#include "dictionary/text_encoding.h"
#include "sav/offset_format.h"

enum { MEASURE_UNKNOWN = 0 };

static void AddDifference(DictionaryVerdict *verdict, const std::string &line)
{
    verdict->differences.push_back(line);
}

/* "name: property a / b", when a and b differ. */
static void CompareProperty(DictionaryVerdict *verdict, const std::string &owner, const char *property,
                            const std::string &a, const std::string &b)
{
    if (a != b)
        AddDifference(verdict, owner + ": " + property + " " + a + " / " + b);
}

static std::string PositionText(const DictionaryVariable &variable)
{
    // Positions are counted from 0 in the dictionary and shown from 1.
    return "position " + std::to_string(variable.position + 1);
}

/* "owner: what key: a / b" for every key whose values differ, a missing one as none. */
static void CompareKeyed(DictionaryVerdict *verdict, const std::string &owner, const char *what,
                         const std::map<std::string, std::string> &a, const std::map<std::string, std::string> &b)
{
    // Both maps are ordered by key, so one pass side by side finds the keys that only one of them
    // has. With keys 1 and 3 in a and 2 and 3 in b, 1 is told against none, then none against 2,
    // and 3 only when its two texts differ.
    std::map<std::string, std::string>::const_iterator x = a.begin(), y = b.begin();
    while (x != a.end() || y != b.end()) {
        // The end checks come before the keys are compared, since an iterator at its end must not
        // be read.
        if (y == b.end() || (x != a.end() && x->first < y->first)) {
            AddDifference(verdict, owner + ": " + what + " " + x->first + ": " + x->second + " / " + kNoneText);
            ++x;
        } else if (x == a.end() || y->first < x->first) {
            // y can't be at its end here: the branch above has taken that case.
            AddDifference(verdict, owner + ": " + what + " " + y->first + ": " + kNoneText + " / " + y->second);
            ++y;
        } else {
            if (x->second != y->second)
                AddDifference(verdict, owner + ": " + what + " " + x->first + ": " + x->second + " / " + y->second);
            ++x;
            ++y;
        }
    }
}

/* Each display parameter on a line of its own, so that the one that changed is named. */
static void CompareDisplay(DictionaryVerdict *verdict, const std::string &owner, const DisplayParameters &a,
                           const DisplayParameters &b)
{
    /* A writer that leaves 7.11 out states no display, which is no difference. */
    if (!a.present || !b.present)
        return;
    /* Measure 0 is "unknown": a writer that has none to state. */
    if (a.measure != MEASURE_UNKNOWN && b.measure != MEASURE_UNKNOWN)
        CompareProperty(verdict, owner, "measure", MeasureText(a.measure), MeasureText(b.measure));
    /* A width of -1: the record gives only measure and alignment. */
    if (a.width >= 0 && b.width >= 0)
        CompareProperty(verdict, owner, "display width", std::to_string(a.width), std::to_string(b.width));
    // Alignment has no value that counts as unstated, so it is compared whenever both files have
    // display parameters.
    CompareProperty(verdict, owner, "alignment", AlignmentText(a.alignment), AlignmentText(b.alignment));
}

static void CompareVariable(DictionaryVerdict *verdict, const DictionarySide &a_side, const DictionaryVariable &a,
                            const DictionarySide &b_side, const DictionaryVariable &b)
{
    // The lines of a renamed variable stand under its name in B; the "variable renamed" line,
    // added earlier, ties it to the name in A.
    std::string owner = Decoded(b_side, b.name);
    CompareProperty(verdict, owner, "type", TypeAndWidthText(a), TypeAndWidthText(b));
    // A label is looked up in the variable's own dictionary and decoded by that file's encoding;
    // mixing the sides would read the wrong text.
    CompareProperty(verdict, owner, "label", QuotedText(Decoded(a_side, VariableLabel(a_side.dictionary, &a))),
                    QuotedText(Decoded(b_side, VariableLabel(b_side.dictionary, &b))));
    CompareProperty(verdict, owner, "missing values", MissingText(a.missing, a_side.encoding),
                    MissingText(b.missing, b_side.encoding));
    CompareProperty(verdict, owner, "print format", FormatText(a.print_format), FormatText(b.print_format));
    CompareProperty(verdict, owner, "write format", FormatText(a.write_format), FormatText(b.write_format));
    CompareKeyed(verdict, owner, "value label", LabelsByValue(a_side, a), LabelsByValue(b_side, b));
    CompareDisplay(verdict, owner, a.display, b.display);
    CompareKeyed(verdict, owner, "attribute", AttributesByName(a_side, VariableAttributes(a_side.dictionary, &a)),
                 AttributesByName(b_side, VariableAttributes(b_side.dictionary, &b)));
}

static bool SameDouble(double a, double b)
{
    // Compares bits, not numbers: 0.0 and -0.0 differ here, and a NaN equals a NaN of the same
    // bits. A pair found different here is not yet reported, as the texts made afterwards decide.
    return memcmp(&a, &b, sizeof a) == 0;
}

static bool SameFormat(const VariableFormat &a, const VariableFormat &b)
{
    return a.type == b.type && a.width == b.width && a.decimals == b.decimals;
}

static bool SameMissing(const MissingValues &a, const MissingValues &b)
{
    // The sizes have to agree before the loop below, which indexes b.values by the count of
    // a.values.
    if (a.code != b.code || a.has_range != b.has_range || a.values.size() != b.values.size() || a.texts != b.texts)
        return false;
    // The ends of the range count only where there is a range; what they hold otherwise makes no
    // difference.
    if (a.has_range && (!SameDouble(a.range_low, b.range_low) || !SameDouble(a.range_high, b.range_high)))
        return false;
    for (size_t i = 0; i < a.values.size(); i++)
        if (!SameDouble(a.values[i], b.values[i]))
            return false;
    return true;
}

static bool SameLabel(const ValueLabel &a, const ValueLabel &b)
{
    return SameDouble(a.number, b.number) && a.text == b.text && a.label == b.label;
}

static bool SameLabelSet(const std::vector<ValueLabel> &a, const std::vector<ValueLabel> &b)
{
    // Goes by order and length as well as content, so the same labels in another order are unequal
    // here. CompareVariable then compares them by value and finds nothing to name.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameLabel);
}

/* Two sets found equal last, so that a pair of sets shared by thousands of variables
   is compared once; x and y -1 before any. */
struct EqualSets {
    // x is an index into A's value_label_sets and y one into B's, so the two numbers of an equal
    // pair needn't be the same.
    int32_t x;
    int32_t y;
};

/* The sets of the two variables, set by set, their bytes without making copies. */
static bool SameLabels(const SavDictionary *da, const DictionaryVariable &a, const SavDictionary *db,
                       const DictionaryVariable &b, EqualSets *last)
{
    size_t count_a = 0, count_b = 0;
    const int32_t *sets_a = VariableLabelSets(da, &a, &count_a), *sets_b = VariableLabelSets(db, &b, &count_b);
    if (count_a != count_b)
        return false;
    for (size_t i = 0; i < count_a; i++) {
        int32_t x = sets_a[i], y = sets_b[i];
        // When many variables use set 3 in A and set 5 in B, the first pair compares the labels
        // and leaves {3, 5} in *last; the following ones stop at this test.
        if (x == last->x && y == last->y)
            continue;
        // An index beyond its dictionary's sets answers false instead of being read, which only
        // sends the variables to the full comparison.
        if (x < 0 || y < 0 || (size_t)x >= da->value_label_sets.size() || (size_t)y >= db->value_label_sets.size() ||
            !SameLabelSet(da->value_label_sets[(size_t)x], db->value_label_sets[(size_t)y]))
            return false;
        *last = EqualSets{x, y};
    }
    return true;
}

/* The same bytes in every property: nothing to tell between them in texts of the same
   encoding, so the property texts, costly for many variables, need not be made. */
static bool SameDefinition(const SavDictionary *da, const DictionaryVariable &a, const SavDictionary *db,
                           const DictionaryVariable &b, EqualSets *equal_sets)
{
    // True lets the caller skip the pair, so every property that CompareVariable looks at has to
    // be tested here too; one left out would hide its differences. False settles nothing: a
    // measure of 0 against 1 is unequal here, yet CompareDisplay finds no difference in it.
    return a.type == b.type && a.width == b.width && VariableLabel(da, &a) == VariableLabel(db, &b) &&
           SameMissing(a.missing, b.missing) && SameFormat(a.print_format, b.print_format) &&
           SameFormat(a.write_format, b.write_format) && SameLabels(da, a, db, b, equal_sets) &&
           a.display.present == b.display.present && a.display.measure == b.display.measure &&
           a.display.width == b.display.width && a.display.alignment == b.display.alignment &&
           VariableAttributeText(da, &a) == VariableAttributeText(db, &b);
}

static void CompareVariables(DictionaryVerdict *verdict, const DictionarySide &a, const DictionarySide &b)
{
    VariableMatching matching;
    MatchVariables(a.dictionary, b.dictionary, &matching);
    // Removed and added variables come first, then renames and moves, then the properties. The
    // order matters because only the first VERDICT_LINE_CAP lines are written out.
    for (size_t i : matching.removed) {
        const DictionaryVariable &variable = a.dictionary->variables[i];
        AddDifference(verdict, "variable removed: " + Decoded(a, variable.name) + " (" + PositionText(variable) +
                                   ", " + TypeAndWidthText(variable) + ")");
    }
    for (size_t i : matching.added) {
        const DictionaryVariable &variable = b.dictionary->variables[i];
        AddDifference(verdict, "variable added: " + Decoded(b, variable.name) + " (" + PositionText(variable) + ", " +
                                   TypeAndWidthText(variable) + ")");
    }
    for (const VariablePair &pair : matching.pairs) {
        const DictionaryVariable &x = a.dictionary->variables[pair.a];
        const DictionaryVariable &y = b.dictionary->variables[pair.b];
        // Renamed and moved are told apart from each other, so one pair can give both lines. The
        // rename gives the position in A, the move both positions.
        if (pair.renamed)
            AddDifference(verdict, "variable renamed: " + Decoded(a, x.name) + " -> " + Decoded(b, y.name) + " (" +
                                       PositionText(x) + ")");
        if (pair.moved)
            AddDifference(verdict, "variable moved: " + Decoded(b, y.name) + " (" + PositionText(x) + " -> " +
                                       std::to_string(y.position + 1) + ")");
    }
    // Equal bytes mean equal texts only in one encoding: byte E9 is a different letter in
    // Windows-1252 and in Windows-1251. With two encodings each pair therefore goes through the
    // decoded texts.
    bool same_encoding = a.encoding == b.encoding;
    // Kept outside the loop so that a pair of sets found equal for one variable is remembered for
    // the next.
    EqualSets equal_sets = {-1, -1};
    for (const VariablePair &pair : matching.pairs) {
        const DictionaryVariable &x = a.dictionary->variables[pair.a];
        const DictionaryVariable &y = b.dictionary->variables[pair.b];
        if (!same_encoding || !SameDefinition(a.dictionary, x, b.dictionary, y, &equal_sets))
            CompareVariable(verdict, a, x, b, y);
    }
}

static std::string LinesText(size_t count)
{
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

/* Documents as decoded lines: the counts when they differ, else the first line that does. */
static void CompareDocuments(DictionaryVerdict *verdict, const DictionarySide &a, const DictionarySide &b)
{
    const std::vector<std::string> &x = a.dictionary->facts.documents;
    const std::vector<std::string> &y = b.dictionary->facts.documents;
    // Differing counts end the comparison here, and the loop below relies on both lists having the
    // same length.
    if (x.size() != y.size()) {
        AddDifference(verdict, "file: documents " + LinesText(x.size()) + " / " + LinesText(y.size()));
        return;
    }
    for (size_t i = 0; i < x.size(); i++) {
        std::string line_a = Decoded(a, x[i]), line_b = Decoded(b, y[i]);
        if (line_a != line_b) {
            AddDifference(verdict, "file: documents, line " + std::to_string(i + 1) + ": " + QuotedText(line_a) +
                                       " / " + QuotedText(line_b));
            // Later lines are not looked at, so changed documents give one difference however many
            // lines changed.
            return;
        }
    }
}

/* Texts of two encodings that both decode compare as decoded text, so the encoding is
   then how the texts are stored, like the compression; only one that can't be decoded
   is a difference of its own. */
static void CompareEncoding(DictionaryVerdict *verdict, const DictionarySide &a, const DictionarySide &b)
{
    std::string identity_a, identity_b;
    int encoding_a = EncodingIdentity(a, &identity_a), encoding_b = EncodingIdentity(b, &identity_b);
    if (encoding_a != ENCODING_UNKNOWN && encoding_b != ENCODING_UNKNOWN)
        return;
    // Reached when at least one encoding can't be decoded. One known and one unknown differ by
    // their codes; two unknown ones have the same code and differ by the names the files give.
    if (encoding_a != encoding_b || identity_a != identity_b)
        AddDifference(verdict, "encoding: " + DecodeText(FileEncodingName(&a.dictionary->facts), ENCODING_UNKNOWN) +
                                   " / " + DecodeText(FileEncodingName(&b.dictionary->facts), ENCODING_UNKNOWN));
}

static void CompareFileFacts(DictionaryVerdict *verdict, const DictionarySide &a, const DictionarySide &b)
{
    const DictionaryFacts &x = a.dictionary->facts;
    const DictionaryFacts &y = b.dictionary->facts;
    CompareProperty(verdict, "file", "label", QuotedText(Decoded(a, x.file_label)), QuotedText(Decoded(b, y.file_label)));
    CompareDocuments(verdict, a, b);
    CompareEncoding(verdict, a, b);
    // Compared by the variable's name, not its unit index: a weight variable at unit 3 in A and
    // unit 7 in B is no difference as long as its name is the same.
    CompareProperty(verdict, "file", "weight", WeightText(a), WeightText(b));
    CompareKeyed(verdict, "file", "attribute", AttributesByName(a, x.attributes), AttributesByName(b, y.attributes));
    // The sets are compared as one decoded text, so the same sets written in another order count
    // as different too. The line doesn't say which set changed.
    if (Decoded(a, x.multiple_response) != Decoded(b, y.multiple_response))
        AddDifference(verdict, "file: multiple response sets differ");
    if (Decoded(a, x.variable_sets) != Decoded(b, y.variable_sets))
        AddDifference(verdict, "file: variable sets differ");
}

static std::string ReleaseText(const DictionaryFacts &facts)
{
    // The release numbers are used only when the file has the record that states them.
    if (!facts.has_machine_integer)
        return "no release";
    return "release " + std::to_string(facts.release[0]) + "." + std::to_string(facts.release[1]) + "." +
           std::to_string(facts.release[2]);
}

/* "product name" (release 1.6.2) */
static std::string WriterText(const DictionarySide &side)
{
    const DictionaryFacts &facts = side.dictionary->facts;
    /* The header's text in no stated encoding: UTF-8 where it is, so the line is. */
    std::string text = QuotedText(DecodeText(facts.product_name, ENCODING_UNKNOWN)) + " (" + ReleaseText(facts);
    // This text, unlike the product name before it, is decoded by the file's own encoding, and it
    // is left out when empty.
    if (!facts.product_info.empty())
        text += ", " + QuotedText(Decoded(side, facts.product_info));
    return text + ")";
}

void CompareDictionaries(const SavDictionary *a, const SavDictionary *b, DictionaryVerdict *verdict)
{
    *verdict = DictionaryVerdict();
    DictionarySide sides[2] = {SideOf(a), SideOf(b)};
    verdict->readable = a->stop == DICTIONARY_COMPLETE && b->stop == DICTIONARY_COMPLETE;
    // Kept as a flag of its own and out of the differences, so that files saved by two different
    // programs can still have equal content.
    verdict->writer_differs = WriterText(sides[0]) != WriterText(sides[1]);
    // The comparison runs even when a dictionary was not read to its end, over what was read of
    // it.
    CompareVariables(verdict, sides[0], sides[1]);
    CompareFileFacts(verdict, sides[0], sides[1]);
    // An empty list isn't enough: two dictionaries cut short may agree in what was read and differ
    // in the rest.
    verdict->content_equal = verdict->readable && verdict->differences.empty();
}

static void AppendLine(const std::string &line, const char *line_end, std::string *text)
{
    text->append(line);
    text->append(line_end);
}

static void AppendStop(const char *file, const SavDictionary *dictionary, const char *line_end, std::string *text)
{
    if (dictionary->stop == DICTIONARY_COMPLETE)
        return;
    char offset[OFFSET_TEXT_SIZE];
    // The cast gives snprintf the argument type the format is written for, which a variadic call
    // can't convert by itself.
    snprintf(offset, sizeof offset, OFFSET_FORMAT, (unsigned long long)dictionary->stop_offset);
    AppendLine(std::string("dictionary of ") + file + " read up to offset " + offset + " only: " +
                   dictionary->stop_reason,
               line_end, text);
}

void AppendDictionaryVerdict(const SavDictionary *a, const SavDictionary *b, const DictionaryVerdict *verdict,
                             const char *line_end, std::string *text)
{
    AppendStop("A", a, line_end, text);
    AppendStop("B", b, line_end, text);
    // The verdict holds only whether the writers differ, not their texts, so the sides are made
    // again to word them.
    DictionarySide sides[2] = {SideOf(a), SideOf(b)};
    // Without differences one line says why the records still aren't the same bytes: another
    // writer, or the same facts stated differently. When the writers agree and a dictionary was
    // not read to its end, the lines from AppendStop are all that is written.
    if (verdict->differences.empty()) {
        if (verdict->writer_differs)
            AppendLine("definitions equal: only the writer's identification differs, " + WriterText(sides[0]) +
                           " / " + WriterText(sides[1]),
                       line_end, text);
        else if (verdict->readable)
            AppendLine("definitions equal: the records state the same variables and facts in other words",
                       line_end, text);
        return;
    }
    size_t count = verdict->differences.size();
    AppendLine("definitions differ: " + std::to_string(count) + (count == 1 ? " difference" : " differences"),
               line_end, text);
    // The heading above gives the full count even when the list is cut. With three differences
    // more than the cap, the first VERDICT_LINE_CAP are written and then "... and 3 more".
    for (size_t i = 0; i < count && i < VERDICT_LINE_CAP; i++)
        AppendLine("  " + verdict->differences[i], line_end, text);
    if (count > VERDICT_LINE_CAP)
        AppendLine("  ... and " + std::to_string(count - VERDICT_LINE_CAP) + " more", line_end, text);
    // Comes after the list and isn't part of the count in the heading.
    if (verdict->writer_differs)
        AppendLine("writer: " + WriterText(sides[0]) + " / " + WriterText(sides[1]), line_end, text);
}
