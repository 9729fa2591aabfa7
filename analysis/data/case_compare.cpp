/*
 * Compares two sources of cases variable by variable and gathers counts, listed differences and a
 * summary per variable into one ValuesComparison. PrepareCaseCompare comes first: it pairs the
 * variables, settles each pair's tolerance and chooses how its values are to be compared.
 * CompareCase then takes one case of each source, tries the whole rows byte for byte where the
 * layouts allow it, and otherwise goes through the pairs, noting each that differs.
 * FinishCaseCompare comes last and hands over the summaries of the pairs that differed. The pairs
 * point into the sources' dictionaries, so both sources must outlive the run, and the run's
 * scratch strings are shared by its methods, so two threads can't use one run at once.
 */
#include "data/case_compare.h"

#include <math.h>
#include <string.h>

#include "compare/variable_matching.h"
#include "data/value_text.h"
#include "dictionary/text_encoding.h"
#include "sav/byte_reader.h"

/* The pairs as the dictionary verdict makes them, so that a variable it calls renamed
   has its values compared under both names rather than left out as in one file only. */
static void MatchPairs(CaseCompare *run)
{
    ValuesComparison *comparison = run->comparison;
    int encoding[2] = {run->sources[0]->encoding, run->sources[1]->encoding};
    const std::vector<DictionaryVariable> &in_a = run->sources[0]->dictionary.variables;
    const std::vector<DictionaryVariable> &in_b = run->sources[1]->dictionary.variables;
    VariableMatching matching;
    MatchVariables(&run->sources[0]->dictionary, &run->sources[1]->dictionary, &matching);
    for (const VariablePair &matched : matching.pairs) {
        const DictionaryVariable &variable = in_a[matched.a], &match = in_b[matched.b];
        // Made in place and filled through a reference, which holds only until the next
        // emplace_back may move the pairs.
        run->pairs.emplace_back();
        MatchedPair &pair = run->pairs.back();
        pair.variable[0] = &variable;
        pair.variable[1] = &match;
        pair.differing = 0;
        pair.summary = VariableDifferences();
        pair.summary.name = DecodeText(variable.name, encoding[0]);
        // A renamed variable goes by both names, as in "OLD -> NEW", here and in each difference
        // listed for it.
        if (matched.renamed)
            pair.summary.name += " -> " + DecodeText(match.name, encoding[1]);
        // A number paired with a string counts as not numeric: it gets no tolerance and no largest
        // difference.
        pair.summary.numeric = variable.type == VARIABLE_NUMERIC && match.type == VARIABLE_NUMERIC;
    }
    for (size_t removed : matching.removed)
        comparison->only_in[0].push_back(DecodeText(in_a[removed].name, encoding[0]));
    for (size_t added : matching.added)
        comparison->only_in[1].push_back(DecodeText(in_b[added].name, encoding[1]));
}

// With both parts zero, numbers must be equal to count as the same.
static bool Tolerates(const Tolerance *tolerance)
{
    return tolerance->absolute > 0 || tolerance->relative > 0;
}

/* Each pair's tolerance: its own where one names it, else the one for every number. */
static bool PlanTolerances(CaseCompare *run)
{
    const ValuesOptions *options = run->options;
    ValuesComparison *comparison = run->comparison;
    comparison->tolerance = options->tolerance;
    for (MatchedPair &pair : run->pairs) {
        pair.tolerance = options->tolerance;
        pair.tolerant = pair.summary.numeric && Tolerates(&pair.tolerance);
    }
    // A variable's own tolerance replaces the general one rather than adding to it, so an own
    // tolerance of zero makes that variable exact again where the general one is 0.5.
    for (const VariableTolerance &own : options->tolerances) {
        /* the name as typed, in UTF-8 */
        std::string matching = MatchingName(own.name, ENCODING_UTF8);
        MatchedPair *found = NULL;
        // Looked up by the first file's name alone, so a renamed variable is found under its old
        // name; the first match is kept.
        for (MatchedPair &pair : run->pairs)
            if (found == NULL && MatchingName(*pair.variable[0], run->sources[0]->encoding) == matching)
                found = &pair;
        // A refusal ends the preparation before any pair has its way of comparing, so the run
        // can't be used for cases after it.
        if (found == NULL || !found->summary.numeric) {
            comparison->refusal = "--tolerance names " + own.name +
                                  (found == NULL ? ", which the two files don't both hold" : ", which holds strings");
            return false;
        }
        found->tolerance = own.tolerance;
        found->tolerant = Tolerates(&own.tolerance);
        comparison->tolerances.push_back(VariableTolerance{found->summary.name, own.tolerance});
    }
    return true;
}

// Whether both strings lie in the same runs of bytes of their rows, which equal first units and
// widths alone don't show for a string of several segments.
static bool SamePieceLayout(const MatchedPair &pair)
{
    const std::vector<StringPiece> &a = pair.pieces[0], &b = pair.pieces[1];
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].offset != b[i].offset || a[i].length != b[i].length)
            return false;
    return true;
}

// Chooses the cheapest comparison that is right for each pair, then whether whole rows can be
// compared at once. It reads same_encoding, which must be set before.
static void PlanPairs(CaseCompare *run)
{
    for (MatchedPair &pair : run->pairs) {
        bool strings = true, numbers = true, short_strings = true;
        for (int i = 0; i < 2; i++) {
            const DictionaryVariable *variable = pair.variable[i];
            bool is_string = variable->type == VARIABLE_STRING;
            strings = strings && is_string;
            numbers = numbers && !is_string;
            // Short means one run of bytes inside the variable's own units, so that comparing
            // width bytes stays within them: a width of 10 in 2 units fits, as 10 is at most 16.
            short_strings = short_strings && variable->segments.size() <= 1 &&
                            (uint64_t)variable->width <= (uint64_t)variable->units * UNIT_SIZE;
            pair.offset[i] = (uint64_t)variable->first_unit * UNIT_SIZE;
            pair.width[i] = (uint64_t)variable->width;
        }
        pair.way = numbers ? PAIR_NUMBERS : strings && short_strings && run->same_encoding ? PAIR_SHORT_STRINGS
                                                                                          : PAIR_GENERAL;
        // Longer strings in one encoding are compared piece by piece. What stays general is a
        // string against a number, or strings in two encodings, whose bytes can't be compared as
        // they are.
        if (pair.way == PAIR_GENERAL && strings && run->same_encoding) {
            pair.way = PAIR_STRING_PIECES;
            for (int i = 0; i < 2; i++)
                StringPieces(pair.variable[i], &pair.pieces[i]);
        }
    }
    /* Where both files lay out the same variables in the same units, a case whose units
       are equal byte for byte holds equal values, and only the others need a look. */
    const ValuesSource *a = run->sources[0], *b = run->sources[1];
    // Needs every variable of the first file paired and as many in the second, so that no variable
    // is in one file only.
    bool same = run->same_encoding && a->layout.big_endian == b->layout.big_endian &&
                a->layout.case_units == b->layout.case_units &&
                a->dictionary.variables.size() == b->dictionary.variables.size() &&
                run->pairs.size() == a->dictionary.variables.size();
    int64_t covered = 0;
    for (size_t v = 0; same && v < run->pairs.size(); v++) {
        const MatchedPair &pair = run->pairs[v];
        const DictionaryVariable *x = pair.variable[0], *y = pair.variable[1];
        same = pair.way != PAIR_GENERAL && x->first_unit == y->first_unit && x->units == y->units &&
               x->width == y->width && (pair.way != PAIR_STRING_PIECES || SamePieceLayout(pair));
        covered += x->units;
    }
    // The units must also add up to the whole case: variables of 1, 2 and 1 units cover a case of
    // 4. Where they don't, only the shortcut is lost, and each case is compared pair by pair.
    run->same_rows = same && covered == a->layout.case_units;
}

// The order matters: tolerances are looked up among the pairs, and the ways depend on the pairs
// and on same_encoding. Returns false with comparison->refusal set when a tolerance can't be
// applied.
bool PrepareCaseCompare(const ValuesSource *a, const ValuesSource *b, const ValuesOptions *options,
                        ValuesComparison *comparison, CaseCompare *run)
{
    run->sources[0] = a;
    run->sources[1] = b;
    run->options = options;
    run->comparison = comparison;
    run->same_encoding = a->encoding == b->encoding;
    MatchPairs(run);
    comparison->variables_compared = (int64_t)run->pairs.size();
    if (!PlanTolerances(run))
        return false;
    PlanPairs(run);
    return true;
}

// The relative part is taken from the second file's number, so swapping the files can change the
// answer. With absolute 0.5 and relative 0.01, a y of 200 allows 2.5: 202 is close, 203 is not.
// Equality is tested first, and a missing value is never brought close to a number by a tolerance.
static bool NumbersClose(double x, double y, const MatchedPair *pair)
{
    if (x == y)
        return true;
    if (!pair->tolerant || IsSystemMissing(x) || IsSystemMissing(y))
        return false;
    return fabs(x - y) <= pair->tolerance.absolute + pair->tolerance.relative * fabs(y);
}

// The general way, for any two types and encodings. A string never equals a number, whatever they
// hold.
static bool SameValue(CaseCompare *run, const CaseRows *a, int64_t ia, const CaseRows *b, int64_t ib,
                      const MatchedPair *pair)
{
    const DictionaryVariable *va = pair->variable[0], *vb = pair->variable[1];
    bool string_a = va->type == VARIABLE_STRING, string_b = vb->type == VARIABLE_STRING;
    if (string_a != string_b)
        return false;
    if (!string_a)
        return NumbersClose(CaseNumber(a, ia, va), CaseNumber(b, ib, vb), pair);
    size_t la = 0, lb = 0;
    // Each side has a scratch of its own, since CaseString may return bytes inside it: with one
    // for both, the second call would overwrite the first string.
    const unsigned char *sa = CaseString(a, ia, va, &run->scratch[0], &la);
    const unsigned char *sb = CaseString(b, ib, vb, &run->scratch[1], &lb);
    if (run->same_encoding)
        return la == lb && memcmp(sa, sb, la) == 0;
    // In two encodings the same text may have different bytes, so both are turned into UTF-8
    // first.
    return StringAsUtf8(sa, la, run->sources[0]->encoding) == StringAsUtf8(sb, lb, run->sources[1]->encoding);
}

static size_t TrimmedLength(const unsigned char *bytes, size_t length)
{
    while (length > 0 && bytes[length - 1] == ' ')
        length--;
    return length;
}

// True for no bytes at all, so an empty piece counts as blank.
static bool AllBlanks(const unsigned char *bytes, uint64_t length)
{
    for (uint64_t i = 0; i < length; i++)
        if (bytes[i] != ' ')
            return false;
    return true;
}

/* The pieces from piece *at, byte *into, on: all blanks. */
static bool BlanksFrom(const unsigned char *row, const std::vector<StringPiece> &pieces, size_t at, uint64_t into)
{
    // The offset into a piece holds for the first one only; the pieces after it are looked at from
    // their start. With at past the last piece nothing is left, and the answer is true.
    for (; at < pieces.size(); at++, into = 0)
        if (!AllBlanks(row + pieces[at].offset + into, pieces[at].length - into))
            return false;
    return true;
}

/* Two strings equal without their trailing blanks: equal as far as the shorter goes, the
   rest of the longer blanks. Compared where their pieces lie, nothing copied. */
static bool SamePieces(const unsigned char *row_a, const std::vector<StringPiece> &a, const unsigned char *row_b,
                       const std::vector<StringPiece> &b)
{
    // Each step goes to the nearer end of the two current pieces, so it finishes at least one and
    // the loop ends, even over a piece of length zero. Pieces of 5 and 3 bytes against one of 6
    // take steps of 5 and 1; the first string's last 2 bytes must then be blanks.
    size_t i = 0, j = 0;
    uint64_t into_a = 0, into_b = 0;
    while (i < a.size() && j < b.size()) {
        uint64_t left_a = a[i].length - into_a, left_b = b[j].length - into_b;
        uint64_t step = left_a < left_b ? left_a : left_b;
        if (memcmp(row_a + a[i].offset + into_a, row_b + b[j].offset + into_b, (size_t)step) != 0)
            return false;
        into_a += step;
        into_b += step;
        if (into_a == a[i].length) {
            i++;
            into_a = 0;
        }
        if (into_b == b[j].length) {
            j++;
            into_b = 0;
        }
    }
    return BlanksFrom(row_a, a, i, into_a) && BlanksFrom(row_b, b, j, into_b);
}

// Uses the case size of the rows' own source, since the two files' cases may differ in size.
static const unsigned char *RowOf(const CaseRows *rows, int64_t i)
{
    return rows->units + (uint64_t)i * (uint64_t)rows->source->layout.case_units * UNIT_SIZE;
}

/* The two values of a pair, by the pair's way. */
static bool SameInRows(CaseCompare *run, const MatchedPair *pair, const CaseRows *ra, int64_t ia,
                       const CaseRows *rb, int64_t ib)
{
    const unsigned char *a = RowOf(ra, ia) + pair->offset[0], *b = RowOf(rb, ib) + pair->offset[1];
    if (pair->way == PAIR_NUMBERS) {
        uint64_t x = LoadU64In(a, run->sources[0]->layout.big_endian);
        uint64_t y = LoadU64In(b, run->sources[1]->layout.big_endian);
        // Equal bits settle most pairs without floating point, and make two NaNs of the same bits
        // equal, which == would not.
        return x == y || NumbersClose(DoubleOfBits(x), DoubleOfBits(y), pair);
    }
    if (pair->way == PAIR_SHORT_STRINGS) {
        size_t wa = (size_t)pair->width[0], wb = (size_t)pair->width[1];
        // Equal bytes over equal widths need no trimming; otherwise "AB" in a width of 2 must
        // still equal "AB" padded to 8.
        if (wa == wb && memcmp(a, b, wa) == 0)
            return true;
        size_t la = TrimmedLength(a, wa), lb = TrimmedLength(b, wb);
        return la == lb && memcmp(a, b, la) == 0;
    }
    // The pieces' offsets count from the start of the row, so the rows are passed and not a and b,
    // which already have the variable's offset added.
    if (pair->way == PAIR_STRING_PIECES)
        return SamePieces(RowOf(ra, ia), pair->pieces[0], RowOf(rb, ib), pair->pieces[1]);
    return SameValue(run, ra, ia, rb, ib, pair);
}

// One case size serves both rows, as same_rows holds only where the two are equal. False doesn't
// mean that the values differ, only that they have to be compared one by one.
bool SameUnits(const CaseCompare *run, const CaseRows *a, int64_t ia, const CaseRows *b, int64_t ib)
{
    return run->same_rows &&
           memcmp(RowOf(a, ia), RowOf(b, ib), (size_t)((uint64_t)a->source->layout.case_units * UNIT_SIZE)) == 0;
}

// Prepared at the first difference that needs it and kept by the pair, so variables that don't
// differ cost nothing here.
static ValueShowing *ShowingOf(CaseCompare *run, MatchedPair *pair, int file)
{
    if (!pair->showing[file]) {
        pair->showing[file].reset(new ValueShowing());
        PrepareShowing(&run->sources[file]->dictionary, pair->variable[file], run->sources[file]->encoding,
                       pair->showing[file].get());
    }
    return pair->showing[file].get();
}

// Fills the raw and the shown text of both sides. Strings are done in the first loop; numbers
// wait, because how they are shown depends on whether the other side is a number too.
static void ShowValues(CaseCompare *run, MatchedPair *pair, const CaseRows *rows[2], const int64_t at[2],
                       ValueDifference *difference)
{
    double numbers[2] = {0, 0};
    bool is_number[2];
    for (int file = 0; file < 2; file++) {
        const DictionaryVariable *variable = pair->variable[file];
        is_number[file] = variable->type != VARIABLE_STRING;
        if (is_number[file]) {
            numbers[file] = CaseNumber(rows[file], at[file], variable);
            difference->raw[file] = CaseNumberText(numbers[file]);
            continue;
        }
        size_t length = 0;
        const unsigned char *bytes = CaseString(rows[file], at[file], variable, &run->scratch[file], &length);
        difference->raw[file] = StringAsUtf8(bytes, length, run->sources[file]->encoding);
        difference->value[file] = ShownString(ShowingOf(run, pair, file), bytes, length);
    }
    if (!is_number[0] || !is_number[1]) {
        for (int file = 0; file < 2; file++)
            if (is_number[file])
                difference->value[file] = ShownNumber(ShowingOf(run, pair, file), numbers[file], false);
        return;
    }
    std::string formatted[2];
    for (int file = 0; file < 2; file++)
        formatted[file] = FormattedNumber(&pair->variable[file]->print_format, numbers[file]);
    // Each number is formatted by its own file's print format, and two that differ can come out
    // alike: 1.001 and 1.002 both read 1.00 with two decimals. ShownNumber is told when that
    // happens.
    bool exact = formatted[0] == formatted[1];
    for (int file = 0; file < 2; file++)
        difference->value[file] = ShownNumber(ShowingOf(run, pair, file), numbers[file], formatted[file], exact);
}

/* The largest difference between two numbers, neither missing, and where it is. */
static void NoteLargest(CaseCompare *run, MatchedPair *pair, const CaseRows *a, int64_t ia, const CaseRows *b,
                        int64_t ib)
{
    double x = CaseNumber(a, ia, pair->variable[0]), y = CaseNumber(b, ib, pair->variable[1]);
    if (IsSystemMissing(x) || IsSystemMissing(y))
        return;
    double distance = fabs(x - y);
    VariableDifferences *summary = &pair->summary;
    // The first distance is taken whatever it is, even 0; after that only a larger one replaces
    // it, so a tie keeps the earlier case.
    if (summary->has_largest && !(distance > summary->largest))
        return;
    summary->has_largest = true;
    summary->largest = distance;
    // Case numbers shown count from 1, while first_case and ia count from 0: a first_case of 1000
    // and an ia of 4 give case 1005.
    summary->largest_case = a->first_case + ia + 1;
    if (!run->key_variables.empty())
        summary->largest_key = KeyText(run, a, ia);
}

static void NoteDifference(CaseCompare *run, MatchedPair *pair, const CaseRows *a, int64_t ia, const CaseRows *b,
                           int64_t ib)
{
    ValuesComparison *comparison = run->comparison;
    // Counted before the cap is looked at, so the totals hold however few differences are listed.
    pair->differing++;
    comparison->difference_count++;
    if (pair->summary.numeric)
        NoteLargest(run, pair, a, ia, b, ib);
    int64_t cap = run->options->max_differences;
    // A cap of 0 lists every difference. Past the cap the texts are still made if a sink wants
    // them, and otherwise the costly part is skipped.
    bool listed = cap == 0 || (int64_t)comparison->differences.size() < cap;
    if (!listed && run->options->sink == NULL)
        return;
    ValueDifference difference;
    difference.case_number = a->first_case + ia + 1;
    difference.case_number_b = b->first_case + ib + 1;
    if (!run->key_variables.empty())
        difference.key = KeyText(run, a, ia);
    difference.variable = pair->summary.name;
    const CaseRows *rows[2] = {a, b};
    const int64_t at[2] = {ia, ib};
    ShowValues(run, pair, rows, at, &difference);
    // The sink comes before the list, since the move below empties the difference.
    if (run->options->sink != NULL)
        run->options->sink->Take(difference);
    if (listed)
        comparison->differences.push_back(std::move(difference));
}

// Returns whether the two cases differ. It doesn't stop at the first differing pair, because each
// pair keeps its own count and largest difference.
bool CompareCase(CaseCompare *run, const CaseRows *a, int64_t ia, const CaseRows *b, int64_t ib)
{
    if (SameUnits(run, a, ia, b, ib))
        return false;
    bool differs = false;
    for (MatchedPair &pair : run->pairs) {
        if (!SameInRows(run, &pair, a, ia, b, ib)) {
            differs = true;
            NoteDifference(run, &pair, a, ia, b, ib);
        }
    }
    // Adds one for the case, however many of its variables differ.
    run->comparison->differing_cases += differs;
    return differs;
}

// Joins the key variables' values with commas. Strings are read in the first source's encoding, so
// the rows must be that source's. It overwrites scratch[0], so bytes that CaseString returned
// there don't outlast a call.
std::string KeyText(CaseCompare *run, const CaseRows *rows, int64_t i)
{
    std::string text;
    for (const DictionaryVariable *variable : run->key_variables) {
        if (!text.empty())
            text += ", ";
        if (variable->type != VARIABLE_STRING) {
            text += FormattedNumber(&variable->print_format, CaseNumber(rows, i, variable));
            continue;
        }
        size_t length = 0;
        const unsigned char *bytes = CaseString(rows, i, variable, &run->scratch[0], &length);
        text += CaseStringText(bytes, length, run->sources[0]->encoding);
    }
    return text;
}

// To be called once, after the last case: a second call would append the same summaries again.
// Variables without a difference are left out, and the rest keep the order of the pairs.
void FinishCaseCompare(CaseCompare *run)
{
    for (MatchedPair &pair : run->pairs)
        if (pair.differing > 0) {
            pair.summary.cases = pair.differing;
            run->comparison->variables.push_back(pair.summary);
        }
}
