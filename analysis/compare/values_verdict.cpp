/*
 * Writes the outcome of comparing the values of two files as lines of text, appended to the
 * caller's string. AppendValuesVerdict is the entry: it settles the cases where nothing was
 * compared, then gives counts, keys and tolerance, and ends with either a line for equal values or
 * the list of differences. The comparison is only read here, and its lists may hold fewer entries
 * than its counters say, in which case the remainder is given as a number. By-key comparisons name
 * a case by its key, the others by its number.
 */
#include "compare/values_verdict.h"

#include <stdio.h>

#include "data/value_text.h"
#include "text/display_width.h"

/* A variable's name takes this many columns, or its own when longer. */
enum { NAME_COLUMNS = 12 };

// Indexed like the two-element arrays of the comparison: 0 is A, 1 is B.
static const char *const kFileLetters[2] = {"A", "B"};

static void AppendLine(const std::string &line, const char *line_end, std::string *text)
{
    text->append(line);
    text->append(line_end);
}

// The longest int64_t takes 20 characters with its sign, so 24 leave room for the terminator.
static std::string Count(int64_t value)
{
    char number[24];
    snprintf(number, sizeof number, "%lld", (long long)value);
    return number;
}

// Only 1 takes the singular: "0 cases", "1 case", "2 cases".
static std::string Cases(int64_t value)
{
    return Count(value) + (value == 1 ? " case" : " cases");
}

/* "uncompressed / bytecode-compressed", or one name when both are stored alike; the
   encodings after it when they differ, the texts having compared as decoded text. */
static std::string Storage(const ValuesComparison *comparison)
{
    char names[2][DATA_STORAGE_NAME_SIZE];
    for (int i = 0; i < 2; i++)
        DataStorageName(comparison->compression[i], names[i], sizeof names[i]);
    std::string text = names[0];
    if (comparison->compression[0] != comparison->compression[1])
        text += std::string(" / ") + names[1];
    if (comparison->encoding[0] != comparison->encoding[1])
        text += "; encoded " + comparison->encoding[0] + " / " + comparison->encoding[1];
    return text;
}

static void AppendCounts(const ValuesComparison *comparison, const char *line_end, std::string *text)
{
    // Two counts at their widest take 12 + 20 + 3 + 20 = 55 characters, so the line fits. The
    // label's 12 columns match the blanks written into "matched", "tolerance" and "variables" in
    // the other lines; change them together.
    char line[80];
    if (comparison->cases[0] == comparison->cases[1])
        snprintf(line, sizeof line, "%-12s%lld", "cases", (long long)comparison->cases[0]);
    else
        snprintf(line, sizeof line, "%-12s%lld / %lld", "cases", (long long)comparison->cases[0],
                 (long long)comparison->cases[1]);
    AppendLine(line, line_end, text);
}

// The separator goes before each item but the first, so an empty list gives an empty text and
// there is none at the end.
static std::string Joined(const std::vector<std::string> &items, const char *between)
{
    std::string text;
    for (size_t i = 0; i < items.size(); i++)
        text += (i == 0 ? "" : between) + items[i];
    return text;
}

// The absolute part is written even when it is 0, while a relative part of 0 is dropped: 0.5 and 0
// give "0.5", 0.001 and 0.0001 give "0.001 + 0.0001 * |B|".
static std::string ToleranceText(const Tolerance *tolerance)
{
    std::string text = DecimalText(tolerance->absolute);
    if (tolerance->relative != 0)
        text += " + " + DecimalText(tolerance->relative) + " * |B|";
    return text;
}

/* The tolerance, where one was asked for: "tolerance   |A - B| <= 0.001 + 0.0001 * |B|; income 0.5". */
static void AppendTolerance(const ValuesComparison *comparison, const char *line_end, std::string *text)
{
    const Tolerance *every = &comparison->tolerance;
    // With no general tolerance but one for a single variable, the line is still written and
    // begins with 0 for the others: "|A - B| <= 0; income 0.5".
    bool general = every->absolute != 0 || every->relative != 0;
    if (!general && comparison->tolerances.empty())
        return;
    std::string line = "tolerance   |A - B| <= ";
    line += general ? ToleranceText(every) : "0";
    for (const VariableTolerance &own : comparison->tolerances)
        line += "; " + own.name + " " + ToleranceText(&own.tolerance);
    AppendLine(line, line_end, text);
}

/* By key: the cases matched, those in one file only and the keys held twice, by their values. */
static void AppendKeys(const ValuesComparison *comparison, const char *line_end, std::string *text)
{
    const KeyMatching *keys = &comparison->keys;
    std::string names = Joined(keys->names, ", ");
    AppendLine("matched     " + Cases(keys->matched) + " by " + names, line_end, text);
    for (int i = 0; i < 2; i++) {
        if (keys->only_count[i] > 0) {
            // The counter covers all such cases and the list only those kept: 12 counted with 10
            // listed ends in "and 2 more". The size is cast first so that the subtraction is
            // signed.
            int64_t rest = keys->only_count[i] - (int64_t)keys->only_keys[i].size();
            AppendLine(std::string("only in ") + kFileLetters[i] + "   " + Cases(keys->only_count[i]) + ": " + names +
                           " " + Joined(keys->only_keys[i], "; ") +
                           (rest > 0 ? " and " + Count(rest) + " more" : ""),
                       line_end, text);
        }
        if (keys->duplicate_count[i] > 0) {
            int64_t rest = keys->duplicate_count[i] - (int64_t)keys->duplicate_keys[i].size();
            // Count is used here and not Cases, because the number is of keys and not of cases.
            AppendLine(std::string("duplicate keys in ") + kFileLetters[i] + ": " + Count(keys->duplicate_count[i]) +
                           ", " + names + " " + Joined(keys->duplicate_keys[i], "; ") +
                           (rest > 0 ? " and " + Count(rest) + " more" : ""),
                       line_end, text);
        }
    }
}

// These are variables held by one file alone. The similar "only in" lines of AppendKeys are about
// cases. All the names are written, with no cap.
static void AppendOnlyIn(const ValuesComparison *comparison, const char *line_end, std::string *text)
{
    for (int i = 0; i < 2; i++) {
        const std::vector<std::string> &names = comparison->only_in[i];
        if (names.empty())
            continue;
        std::string line = std::string("only in ") + kFileLetters[i] + ", not compared: ";
        for (size_t k = 0; k < names.size(); k++)
            line += (k == 0 ? "" : ", ") + names[k];
        AppendLine(line, line_end, text);
    }
}

/* "case 17", or by key the key's names and values: "id 1043". */
static std::string Where(const ValuesComparison *comparison, int64_t case_number, const std::string &key)
{
    // Only one of the two arguments is used: the key is ignored without by_key, the case number
    // with it.
    if (!comparison->by_key)
        return "case " + Count(case_number);
    return Joined(comparison->keys.names, ", ") + " " + key;
}

static std::string VariableRow(const ValuesComparison *comparison, const VariableDifferences *variable)
{
    /* a long name, a pair renamed's above all, keeps a blank before its count */
    size_t columns = DisplayWidth(variable->name);
    // Width is measured in display columns, not bytes, so names outside ASCII line up too. "age"
    // gets 9 blanks. The comparison must come before the subtraction, which would wrap for a name
    // wider than 12.
    std::string line = "  " + variable->name + std::string(columns < NAME_COLUMNS ? NAME_COLUMNS - columns : 1, ' ') +
                       Cases(variable->cases);
    // Rows without a largest difference end after the number of cases. Otherwise the place
    // follows: "in case 17", or "at id 1043" by key.
    if (variable->has_largest)
        line += ", largest difference " + DecimalText(variable->largest) +
                (comparison->by_key ? " at " : " in ") +
                Where(comparison, variable->largest_case, variable->largest_key);
    return line;
}

static void AppendDifferences(const ValuesComparison *comparison, const char *line_end, std::string *text)
{
    // Without keys, cases are paired by position, so only as many as the shorter file holds can be
    // compared: 100 and 120 give 100. By key, the matched cases take that place.
    int64_t shared = comparison->cases[0] < comparison->cases[1] ? comparison->cases[0] : comparison->cases[1];
    const char *counted = "";
    if (comparison->by_key) {
        shared = comparison->keys.matched;
        counted = " matched";
    }
    // The opening is replaced when no compared case differs, since the files can still be unequal
    // by what lies outside the compared cases. With unequal case counts and no key it stays
    // "values differ", and the line on the longer file below says why.
    std::string line = "values differ";
    if (comparison->differing_cases > 0)
        line += " in " + Count(comparison->differing_cases) + " of " + Count(shared) + counted +
                (shared == 1 ? " case" : " cases");
    else if (comparison->by_key)
        line = "values equal in the " + Count(shared) + " matched " + (shared == 1 ? "case" : "cases");
    else if (comparison->cases[0] == comparison->cases[1])
        line = "values equal as far as both could be read (" + Cases(shared) + ")";
    AppendLine(line + "; stored " + Storage(comparison), line_end, text);
    for (const VariableDifferences &variable : comparison->variables)
        AppendLine(VariableRow(comparison, &variable), line_end, text);
    if (comparison->variables_compared > 0) {
        // The list has a row for each unequal variable, so its size gives the other number: 12
        // compared with 3 rows makes 9 equal. Capping that list would make both numbers wrong.
        int64_t unequal = (int64_t)comparison->variables.size();
        AppendLine("variables   " + Count(comparison->variables_compared) + " compared, " +
                       Count(comparison->variables_compared - unequal) + " equal, " + Count(unequal) + " unequal",
                   line_end, text);
    }
    // Skipped by key, where position means nothing and AppendKeys has already named the unmatched
    // cases. With 100 and 120 cases the line reads "B holds 20 more cases, from case 101", shared
    // being the shorter count.
    if (!comparison->by_key && comparison->cases[0] != comparison->cases[1]) {
        int longer = comparison->cases[1] > comparison->cases[0] ? 1 : 0;
        AppendLine(std::string(kFileLetters[longer]) + " holds " +
                       Count(comparison->cases[longer] - comparison->cases[1 - longer]) + " more " +
                       (comparison->cases[longer] - comparison->cases[1 - longer] == 1 ? "case" : "cases") +
                       ", from case " + Count(shared + 1),
                   line_end, text);
    }
    AppendOnlyIn(comparison, line_end, text);
    for (const ValueDifference &difference : comparison->differences)
        AppendLine(Where(comparison, difference.case_number, difference.key) + ", " + difference.variable + ": " +
                       difference.value[0] + " / " + difference.value[1],
                   line_end, text);
    // With 250 differences counted and 40 kept, the last line reads "(210 more differing values
    // not shown)".
    int64_t left_out = comparison->difference_count - (int64_t)comparison->differences.size();
    if (left_out > 0)
        AppendLine("(" + Count(left_out) + " more differing " + (left_out == 1 ? "value" : "values") +
                       " not shown)",
                   line_end, text);
}

// The order of the tests matters: the early returns come before any line that presents the counts
// or results as those of a finished comparison.
void AppendValuesVerdict(const ValuesComparison *comparison, const char *line_end, std::string *text)
{
    if (!comparison->refusal.empty()) {
        AppendLine("values not compared: " + comparison->refusal, line_end, text);
        return;
    }
    // Both files may have a problem, so each gets its own line.
    if (!comparison->compared) {
        for (int i = 0; i < 2; i++)
            if (!comparison->problem[i].empty())
                AppendLine(std::string("values not compared: the cases of ") + kFileLetters[i] +
                               " can't be read: " + comparison->problem[i],
                           line_end, text);
        return;
    }
    AppendCounts(comparison, line_end, text);
    if (comparison->by_key)
        AppendKeys(comparison, line_end, text);
    AppendTolerance(comparison, line_end, text);
    // Tested before equal, so that two files without a common variable are reported as not
    // compared, whatever equal says.
    if (comparison->variables_compared == 0) {
        AppendLine("no variable in common: values not compared", line_end, text);
        AppendOnlyIn(comparison, line_end, text);
        return;
    }
    // Variables held by one file alone don't prevent the verdict "values equal"; they are listed
    // after it as not compared.
    if (comparison->equal) {
        AppendLine("values equal; stored " + Storage(comparison), line_end, text);
        AppendOnlyIn(comparison, line_end, text);
        return;
    }
    AppendDifferences(comparison, line_end, text);
    // The damage is told last, after the differences found in the cases before it, and for each
    // file by itself.
    for (int i = 0; i < 2; i++)
        if (comparison->fault[i].kind != DATA_FAULT_NONE)
            AppendLine(std::string("damaged data in ") + kFileLetters[i] + ", read up to case " +
                           Count(comparison->cases[i]) + ": " + comparison->fault[i].text,
                       line_end, text);
}
