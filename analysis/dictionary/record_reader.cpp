/*
 * Reads a dictionary from bytes in memory, a mapped view or a path, and answers questions about
 * the result. The three ways in meet in ReadDictionary, which scans for the termination record and
 * then lets WalkDictionary do the reading. The lookups below it work on the finished dictionary
 * and check its ranges and indexes before use, since it may also have been put together by hand.
 * Pointers and views they return point into the dictionary and last only while it stays unchanged.
 */
#include "dictionary/record_reader.h"

#include "dictionary/record_walk.h"
#include "dictionary/text_encoding.h"
#include "dictionary/walk_state.h"
#include "platform/fault_guard.h"
#include "platform/file_access.h"
#include "sav/sav_analysis.h"
#include "sav/termination_scan.h"

/* The report's scan for the first 999, 0, over at most the sizes the report takes.
   It holds no memory, so it may run on the mapping under the guard. */
struct TerminationScan {
    const unsigned char *bytes;
    uint64_t size;
    volatile bool found;
    volatile uint64_t end;
};

static void ScanForTermination(void *context)
{
    TerminationScan *scan = (TerminationScan *)context;
    // The scan works with 32-bit positions, so the size is capped before it is narrowed; a
    // termination record past the cap isn't found.
    uint32_t scanned = scan->size > SAV_LARGEST_FILE_SIZE ? (uint32_t)SAV_LARGEST_FILE_SIZE : (uint32_t)scan->size;
    uint32_t termination;
    bool big = SavIsBigEndian(scan->bytes, scan->size);
    if (FindTerminationRecordIn(scan->bytes, scanned, SAV_HEADER_SIZE, big, &termination)) {
        // end is written before found, so whoever sees found true has a valid end, which lies just
        // past the termination record.
        scan->end = (uint64_t)termination + SAV_TERMINATION_SIZE;
        scan->found = true;
    }
}

/* The scan runs first: its end, at or before the real one, tells the walk how much to
   copy at once. */
static void ReadDictionary(const unsigned char *bytes, uint64_t size, bool mapped, const DictionaryReading *reading,
                           SavDictionary *dictionary)
{
    *dictionary = SavDictionary();
    TerminationScan scan = {bytes, size, false, 0};
    uint64_t fault_offset = 0;
    // A smaller file isn't scanned: found stays false and the walk is given 0 as its expected end.
    if (size >= SAV_MINIMUM_FILE_SIZE) {
        if (!mapped)
            ScanForTermination(&scan);
        else if (!RunWithFaultGuard(bytes, size, ScanForTermination, &scan, &fault_offset))
            scan.found = false;
    }
    dictionary->scan_found = scan.found;
    dictionary->scan_end = scan.end;
    // What a NULL reading stands for.
    static const DictionaryReading everything = {true, true};
    WalkDictionary(bytes, size, mapped, scan.found ? scan.end : 0, reading == NULL ? everything : *reading, dictionary);
}

void ReadDictionaryBytes(const unsigned char *bytes, uint64_t size, SavDictionary *dictionary,
                         const DictionaryReading *reading)
{
    ReadDictionary(bytes, size, false, reading, dictionary);
}

void ReadDictionaryView(const unsigned char *view, uint64_t size, SavDictionary *dictionary,
                        const DictionaryReading *reading)
{
    *dictionary = SavDictionary();
    ReadDictionary(view, size, true, reading, dictionary);
}

int ReadDictionaryFile(const char *path, SavDictionary *dictionary)
{
    *dictionary = SavDictionary();
    SavFile file = {};
    int code = OpenSavFile(path, UINT64_MAX, &file);
    if (code == SAV_OK)
        code = MapSavFile(path, &file);
    if (code == SAV_OK) {
        ReadDictionary(file.view, file.size, true, NULL, dictionary);
        // Of the reasons for the walk to stop, only a read fault becomes an error code. After
        // SAV_OK the caller still has to look at stop to learn whether the dictionary was read to
        // its end.
        if (dictionary->stop == DICTIONARY_READ_FAULT)
            code = SAV_ERROR_CRC;
    }
    // Reached on failure too, which is why file starts out zeroed.
    SavFileRelease(&file);
    return code;
}

bool NamesAreDistinct(const SavDictionary *dictionary)
{
    // False doesn't prove a duplicate: a dictionary without an index gives false as well.
    return !dictionary->name_index.slots.empty() && dictionary->name_index.distinct == dictionary->variables.size();
}

const DictionaryVariable *FindVariable(const SavDictionary *dictionary, const std::string &matching)
{
    /* A dictionary put together by hand, or read without its index, is looked through. */
    if (dictionary->name_index.slots.empty()) {
        int encoding = FileEncoding(&dictionary->facts);
        // The first match in file order wins, as in the index, which keeps the first holder of a
        // name. matching must already be in the form MatchingName gives.
        for (const DictionaryVariable &variable : dictionary->variables)
            if (MatchingName(variable, encoding) == matching)
                return &variable;
        return NULL;
    }
    int32_t found = FindInNameIndex(&dictionary->name_index, dictionary->variables, matching);
    return found < 0 ? NULL : &dictionary->variables[(size_t)found];
}

const int32_t *VariableLabelSets(const SavDictionary *dictionary, const DictionaryVariable *variable, size_t *count)
{
    const std::vector<int32_t> &table = dictionary->variable_label_sets;
    const TableRange &range = variable->label_sets;
    // Subtracting after the first test avoids a sum that could wrap. In a table of 5, first 3 with
    // count 2 is held, while count 3 is not.
    bool held = range.first <= table.size() && range.count <= table.size() - range.first;
    *count = held ? range.count : 0;
    // An empty range and one outside the table look alike to the caller: NULL and a count of 0, so
    // a loop over count needs no check for NULL.
    return held && range.count > 0 ? &table[range.first] : NULL;
}

std::vector<ValueLabel> VariableValueLabels(const SavDictionary *dictionary, const DictionaryVariable *variable)
{
    std::vector<ValueLabel> labels;
    size_t count = 0;
    const int32_t *sets = VariableLabelSets(dictionary, variable, &count);
    for (size_t i = 0; i < count; i++) {
        int32_t index = sets[i];
        // An index that names no set is passed over, and the variable's other sets still count.
        if (index < 0 || (size_t)index >= dictionary->value_label_sets.size())
            continue;
        for (const ValueLabel &label : dictionary->value_label_sets[(size_t)index]) {
            ValueLabel own = ValueLabel();
            // Only the member that fits the variable's type is filled. A string value is brought
            // to this variable's own width, so each variable gets its own copy of the label.
            if (variable->type == VARIABLE_NUMERIC)
                own.number = label.number;
            else
                own.text = StringValueAtWidth(label.text, variable->width);
            own.label = label.label;
            labels.push_back(std::move(own));
        }
    }
    return labels;
}

/* Empty for a span the text doesn't hold, as a dictionary put together by hand may give. */
static std::string_view SpanText(const SavDictionary *dictionary, const TextSpan &span)
{
    const std::string &text = dictionary->variable_text;
    // For a text of 10 bytes, offset 8 with length 3 gives an empty view, as just 2 bytes are
    // left.
    if (span.offset > text.size() || span.length > text.size() - span.offset)
        return std::string_view();
    // Made a view before substr, so that no bytes are copied.
    return std::string_view(text).substr(span.offset, span.length);
}

std::string_view VariableLabel(const SavDictionary *dictionary, const DictionaryVariable *variable)
{
    return SpanText(dictionary, variable->label);
}

std::string_view VariableAttributeText(const SavDictionary *dictionary, const DictionaryVariable *variable)
{
    return SpanText(dictionary, variable->attributes);
}

std::vector<Attribute> VariableAttributes(const SavDictionary *dictionary, const DictionaryVariable *variable)
{
    std::vector<Attribute> attributes;
    // Parsed anew at each call, up to a '/' or the end of the variable's text.
    ParseAttributes(VariableAttributeText(dictionary, variable), 0, &attributes);
    return attributes;
}
