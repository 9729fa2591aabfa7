/*
 * Builds the text shown for a value: its formatted form, then its label in quotes and a mark if it
 * is user-missing. PrepareShowing has to run first, since the two Shown functions read the
 * variable, encoding and labels it stores. It keeps a pointer to the variable, which must outlive
 * the showing.
 */
#include "format/shown_value.h"

#include <string.h>

#include <algorithm>

#include "data/value_text.h"
#include "dictionary/text_encoding.h"
#include "format/print_format.h"

void PrepareShowing(const SavDictionary *dictionary, const DictionaryVariable *variable, int encoding,
                    ValueShowing *showing)
{
    showing->variable = variable;
    showing->encoding = encoding;
    showing->labels = VariableValueLabels(dictionary, variable);
    // ShownNumber's binary search needs this order. Being stable, the sort leaves labels for equal
    // numbers in their given order, so the first one wins.
    if (variable->type == VARIABLE_NUMERIC)
        std::stable_sort(showing->labels.begin(), showing->labels.end(),
                         [](const ValueLabel &x, const ValueLabel &y) { return x.number < y.number; });
}

std::string FormattedNumber(const VariableFormat *format, double value)
{
    // Tested first because FormatNumber refuses this value too, and the fallback below would print
    // it as an ordinary number.
    if (IsSystemMissing(value))
        return "system-missing";
    std::string text;
    if (!FormatNumber(value, format, &text))
        text = DecimalText(value);
    return text;
}

bool IsUserMissingNumber(const MissingValues *missing, double value)
{
    if (IsSystemMissing(value))
        return false;
    // Both ends belong to the range; single values are checked besides it.
    if (missing->has_range && value >= missing->range_low && value <= missing->range_high)
        return true;
    return std::find(missing->values.begin(), missing->values.end(), value) != missing->values.end();
}

static size_t Trimmed(const std::string &text)
{
    size_t length = text.size();
    while (length > 0 && text[length - 1] == ' ')
        length--;
    return length;
}

static std::string Marks(const ValueShowing *showing, const std::string *label, bool missing)
{
    std::string marks;
    if (label != NULL)
        marks += " \"" + DecodeText(*label, showing->encoding) + "\"";
    if (missing)
        marks += " (missing)";
    return marks;
}

std::string ShownNumber(const ValueShowing *showing, double value, bool exact)
{
    // The other overload lets a caller that already has the formatted text pass it in.
    return ShownNumber(showing, value, FormattedNumber(&showing->variable->print_format, value), exact);
}

std::string ShownNumber(const ValueShowing *showing, double value, const std::string &formatted, bool exact)
{
    const DictionaryVariable *variable = showing->variable;
    std::string text = formatted;
    if (exact && !IsSystemMissing(value))
        text += " [" + DecimalText(value) + "]";
    const std::string *label = NULL;
    auto at = std::lower_bound(showing->labels.begin(), showing->labels.end(), value,
                               [](const ValueLabel &x, double number) { return x.number < number; });
    // The search stops at the first label not below the value, which may be a larger number or the
    // end.
    if (at != showing->labels.end() && at->number == value && !IsSystemMissing(value))
        label = &at->label;
    return text + Marks(showing, label, IsUserMissingNumber(&variable->missing, value));
}

std::string ShownString(const ValueShowing *showing, const unsigned char *bytes, size_t length)
{
    const std::string *label = NULL;
    for (const ValueLabel &candidate : showing->labels)
        if (Trimmed(candidate.text) == length && memcmp(candidate.text.data(), bytes, length) == 0) {
            label = &candidate.label;
            break;
        }
    bool missing = false;
    for (const std::string &text : showing->variable->missing.texts)
        missing = missing || (Trimmed(text) == length && memcmp(text.data(), bytes, length) == 0);
    return CaseStringText(bytes, length, showing->encoding) + Marks(showing, label, missing);
}
