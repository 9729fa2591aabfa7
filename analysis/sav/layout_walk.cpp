/*
 * Walks a system file's dictionary record by record from the end of the header, taking each
 * record's length from its own words, and notes counts and places in a SavLayout. WalkSavLayout
 * makes the first walk, which also finds the very long string record. ParseVeryLongWidths turns
 * such a record's text into a sorted list of names and widths, and CountJoinedVariables walks
 * again with that list to count all segments of a very long string as one variable. A length of 0
 * means a refused record: it ends the walk and leaves complete false.
 */
#include "sav/layout_walk.h"

#include <string.h>

#include <algorithm>

#include "sav/byte_reader.h"
#include "sav/sav_analysis.h"

enum { CASE_COUNT_WORDS = 2 };   /* the 8-byte words of record 7.16 */

struct Walker {
    const unsigned char *bytes;
    uint64_t size;
    bool big_endian;
    int32_t continuations_due;   /* after the string last started */
};

// False, with *value untouched, when the word would run past the end, so callers may pass an
// offset they haven't checked.
RECORD_READ_INLINE bool WordAt(const Walker *walker, uint64_t offset, int32_t *value)
{
    return ReadI32InAt(walker->bytes, walker->size, offset, walker->big_endian, value);
}

// The division drops the remainder: 5 in units of 4 gives 8 / 4 * 4 = 8, while 4 gives 7 / 4 * 4 =
// 4.
static uint64_t RoundUp(uint64_t value, uint64_t unit)
{
    return (value + unit - 1) / unit * unit;
}

/* The length of the variable record at offset and its width; 0 when it is malformed or
   runs past the end, as the dictionary's reader refuses it. */
static uint64_t VariableRecordLength(const Walker *walker, uint64_t offset, int32_t *width)
{
    /* Shorter than its fixed part, a record is refused whatever its words say. */
    if (!BytesFit(offset, SAV_VARIABLE_FIXED_SIZE, walker->size))
        return 0;
    const unsigned char *fixed = walker->bytes + offset;
    bool big = walker->big_endian;
    *width = RecordWord(fixed, SAV_VARIABLE_FIXED_SIZE, SAV_VARIABLE_OFFSET_WIDTH, big);
    int32_t label_flag = RecordWord(fixed, SAV_VARIABLE_FIXED_SIZE, SAV_VARIABLE_OFFSET_LABEL_FLAG, big);
    int32_t missing = RecordWord(fixed, SAV_VARIABLE_FIXED_SIZE, SAV_VARIABLE_OFFSET_MISSING_COUNT, big);
    // A missing count of -1 lies between the two bounds but stands for no form of missing values,
    // so it is refused on its own.
    if (*width < SAV_CONTINUATION_WIDTH || *width > SAV_LONGEST_SHORT_STRING || (label_flag != 0 && label_flag != 1) ||
        missing < SAV_MISSING_RANGE_AND_ONE || missing > SAV_MOST_DISCRETE_MISSING || missing == -1)
        return 0;
    uint64_t length = SAV_VARIABLE_FIXED_SIZE;
    if (label_flag == 1) {
        int32_t label_length = 0;
        if (!WordAt(walker, offset + SAV_VARIABLE_OFFSET_LABEL_LENGTH, &label_length) || label_length < 0)
            return 0;
        // The label's length word counts the text without its padding, which has to be added to
        // reach the next record.
        length += SAV_WORD_SIZE + RoundUp((uint64_t)label_length, SAV_LABEL_ALIGNMENT);
    }
    // A negative count marks a range, but its magnitude is still the number of values stored: -3
    // and 3 both add three.
    length += (uint64_t)(missing < 0 ? -missing : missing) * SAV_VALUE_SIZE;
    return BytesFit(offset, length, walker->size) ? length : 0;
}

/* A value label record with the variables record that must follow it, as one length. */
static uint64_t ValueLabelsLength(const Walker *walker, uint64_t offset)
{
    int32_t count = 0;
    // Checking the count against the smallest size its labels could take refuses an absurd count
    // before the loop starts.
    if (!WordAt(walker, offset + SAV_WORD_SIZE, &count) || count < 0 ||
        !BytesFit(offset, SAV_VALUE_LABEL_HEADER_SIZE + (uint64_t)count * SAV_SMALLEST_VALUE_LABEL, walker->size))
        return 0;
    uint64_t at = offset + SAV_VALUE_LABEL_HEADER_SIZE;
    for (int32_t i = 0; i < count; i++) {
        // The value and the length byte after it must both fit before that byte is read.
        if (!BytesFit(at, SAV_VALUE_SIZE + 1, walker->size))
            return 0;
        // The length byte is padded together with the text: with 8-byte values, a 7-byte label
        // takes 8 bytes after its value, and a 10-byte one takes 16.
        at += SAV_VALUE_SIZE + RoundUp(1 + (uint64_t)walker->bytes[at + SAV_VALUE_SIZE], SAV_VALUE_SIZE);
    }
    int32_t type = 0, variables = 0;
    if (!WordAt(walker, at, &type) || type != RECORD_VALUE_LABEL_VARIABLES || !WordAt(walker, at + SAV_WORD_SIZE, &variables) ||
        variables < 0)
        return 0;
    uint64_t end = at + 2 * SAV_WORD_SIZE + (uint64_t)variables * SAV_WORD_SIZE;
    return end <= walker->size ? end - offset : 0;
}

// Lines have a fixed size, so their count alone gives the length; a record of no lines is still
// accepted, with just its two words.
static uint64_t DocumentLength(const Walker *walker, uint64_t offset)
{
    int32_t lines = 0;
    if (!WordAt(walker, offset + SAV_WORD_SIZE, &lines) || lines < 0)
        return 0;
    uint64_t length = 2 * SAV_WORD_SIZE + (uint64_t)lines * SAV_DOCUMENT_LINE_SIZE;
    return BytesFit(offset, length, walker->size) ? length : 0;
}

/* Whether the extension record at offset has elements of size bytes. */
static bool HasWordSize(const Walker *walker, uint64_t offset, int32_t size)
{
    int32_t element = 0;
    return WordAt(walker, offset + 2 * SAV_WORD_SIZE, &element) && element == size;
}

// *subtype is set as soon as the header fits, even if the record is then refused, so look at the
// length first.
static uint64_t ExtensionLength(const Walker *walker, uint64_t offset, int32_t *subtype)
{
    if (!BytesFit(offset, SAV_EXTENSION_HEADER_SIZE, walker->size))
        return 0;
    const unsigned char *header = walker->bytes + offset;
    bool big = walker->big_endian;
    *subtype = RecordWord(header, SAV_EXTENSION_HEADER_SIZE, SAV_WORD_SIZE, big);
    int32_t size = RecordWord(header, SAV_EXTENSION_HEADER_SIZE, 2 * SAV_WORD_SIZE, big);
    int32_t count = RecordWord(header, SAV_EXTENSION_HEADER_SIZE, 3 * SAV_WORD_SIZE, big);
    if (size < 0 || count < 0)
        return 0;
    /* Both below 2^31, so the product fits 64 bits. */
    uint64_t length = SAV_EXTENSION_HEADER_SIZE + (uint64_t)size * (uint64_t)count;
    return BytesFit(offset, length, walker->size) ? length : 0;
}

/* Called for each variable record that isn't a continuation. */
typedef void (*PartVisit)(const Walker *walker, uint64_t offset, int32_t width, void *context);

/* One variable record: false when it is malformed. A continuation is never a variable,
   wherever it stands, as the count walk has always had it. */
static bool WalkVariable(Walker *walker, uint64_t offset, uint64_t *length, SavLayout *layout, PartVisit visit,
                         void *context)
{
    int32_t width = 0;
    *length = VariableRecordLength(walker, offset, &width);
    if (*length == 0)
        return false;
    layout->variable_records++;
    // Continuations out of place only clear the flag; the walk goes on, since the record's length
    // is still good.
    if (width == SAV_CONTINUATION_WIDTH) {
        if (walker->continuations_due == 0)
            layout->continuations_in_order = false;
        else
            walker->continuations_due--;
        return true;
    }
    if (walker->continuations_due > 0)
        layout->continuations_in_order = false;
    // With 8-byte values, a string of width 20 rounds up to 24, three units, so two continuations
    // are due. Numbers and strings of one unit need none.
    walker->continuations_due = width > SAV_VALUE_SIZE ? (int32_t)(RoundUp((uint64_t)width, SAV_VALUE_SIZE) / SAV_VALUE_SIZE) - 1 : 0;
    layout->parts++;
    if (visit != NULL)
        visit(walker, offset, width, context);
    return true;
}

/* The length of the record at offset that isn't a variable record; 0 when it can't be
   read, and *end true at the termination record. */
static uint64_t OtherRecordLength(const Walker *walker, uint64_t offset, int32_t type, SavLayout *layout, bool *end)
{
    int32_t subtype = 0;
    uint64_t length = 0;
    switch (type) {
    case RECORD_VALUE_LABELS:
        return ValueLabelsLength(walker, offset);
    case RECORD_DOCUMENT:
        return DocumentLength(walker, offset);
    case RECORD_EXTENSION:
        length = ExtensionLength(walker, offset, &subtype);
        // The first very long string record wins. An offset of 0 can mean "none yet" because
        // records start after the header.
        if (length != 0 && subtype == EXTENSION_VERY_LONG_STRINGS && layout->very_long_offset == 0) {
            layout->very_long_offset = offset + SAV_EXTENSION_HEADER_SIZE;
            layout->very_long_length = length - SAV_EXTENSION_HEADER_SIZE;
        }
        // The length alone isn't enough: sixteen 1-byte elements are as long as two 8-byte ones,
        // so the element size is checked too. Unlike the record above, a later match replaces an
        // earlier one.
        if (length == SAV_EXTENSION_HEADER_SIZE + CASE_COUNT_WORDS * SAV_VALUE_SIZE &&
            subtype == EXTENSION_CASE_COUNT && HasWordSize(walker, offset, SAV_VALUE_SIZE))
            layout->case_count_offset = offset + SAV_EXTENSION_HEADER_SIZE;
        return length;
    case RECORD_TERMINATION:
        *end = BytesFit(offset, SAV_TERMINATION_SIZE, walker->size);
        // A termination record cut short by the end of the file gives 0, so the walk counts as
        // incomplete.
        return *end ? SAV_TERMINATION_SIZE : 0;
    // A variables record that doesn't directly follow its value labels lands here as well, as
    // ValueLabelsLength takes in the one that does.
    default:
        return 0;
    }
}

// Each accepted record has a length above 0, so the loop moves forward every time and must end.
// When it stops early, layout keeps what was gathered up to there.
static void WalkRecords(Walker *walker, SavLayout *layout, PartVisit visit, void *context)
{
    memset(layout, 0, sizeof *layout);
    layout->continuations_in_order = true;
    walker->continuations_due = 0;
    uint64_t offset = SAV_HEADER_SIZE;
    for (;;) {
        int32_t type = 0;
        if (!WordAt(walker, offset, &type))
            return;
        uint64_t length = 0;
        bool end = false;
        if (type == RECORD_VARIABLE) {
            if (!WalkVariable(walker, offset, &length, layout, visit, context))
                return;
        } else {
            length = OtherRecordLength(walker, offset, type, layout, &end);
            if (length == 0)
                return;
        }
        offset += length;
        if (end) {
            layout->complete = true;
            layout->structural_end = offset;
            return;
        }
    }
}

void WalkSavLayout(const unsigned char *bytes, uint64_t size, bool big_endian, SavLayout *layout)
{
    Walker walker = {bytes, size, big_endian, 0};
    WalkRecords(&walker, layout, NULL, NULL);
}

// The shortest entry is "=" and a tab, and the last needs no tab: the 5 bytes of "=", tab, "=",
// tab, "=" give 5 / 2 + 1 = 3.
size_t MostVeryLongWidths(size_t length)
{
    /* Each entry holds its '=' and ends at a tab or at the end. */
    return length / 2 + 1;
}

/* The width text as strtol reads it, saturated; 0 for a width no very long string has. */
static int32_t WidthOf(const unsigned char *text, size_t length)
{
    size_t at = 0;
    while (at < length && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        at++;
    bool negative = at < length && text[at] == '-';
    if (at < length && (text[at] == '-' || text[at] == '+'))
        at++;
    int64_t value = 0;
    // Once past INT32_MAX the value stops growing while the remaining digits are skipped, so it
    // can't overflow 64 bits and is refused below.
    for (; at < length && text[at] >= '0' && text[at] <= '9'; at++)
        if (value <= INT32_MAX)
            value = value * 10 + (text[at] - '0');
    if (negative || value <= SAV_LONGEST_SHORT_STRING || value > INT32_MAX)
        return 0;
    return (int32_t)value;
}

// When one name is the start of the other, the shorter comes first: "AB" before "ABC". The search
// in VisitPart relies on the same order.
static bool NameBefore(const SavVeryLongWidth &a, const SavVeryLongWidth &b)
{
    size_t shorter = a.name_length < b.name_length ? a.name_length : b.name_length;
    int order = memcmp(a.name, b.name, shorter);
    return order != 0 ? order < 0 : a.name_length < b.name_length;
}

static bool SameName(const SavVeryLongWidth &a, const SavVeryLongWidth &b)
{
    return a.name_length == b.name_length && memcmp(a.name, b.name, a.name_length) == 0;
}

// The caller must give widths room for MostVeryLongWidths(length) entries, as nothing here checks
// it. The result is sorted by name without duplicates and may be shorter than the number of
// entries read.
size_t ParseVeryLongWidths(const unsigned char *text, size_t length, SavVeryLongWidth *widths)
{
    size_t count = 0;
    size_t at = 0;
    while (at < length) {
        const unsigned char *tab = (const unsigned char *)memchr(text + at, '\t', length - at);
        size_t end = tab == NULL ? length : (size_t)(tab - text);
        const unsigned char *equals = (const unsigned char *)memchr(text + at, '=', end - at);
        size_t key_length = equals == NULL ? 0 : (size_t)(equals - text) - at;
        // An entry without '=' or with too long a name is dropped, but one whose width reads as 0
        // is kept, so that it can still override an earlier entry of the same name.
        if (equals != NULL && key_length <= SAV_SHORT_NAME_SIZE) {
            SavVeryLongWidth &entry = widths[count++];
            memset(&entry, 0, sizeof entry);
            memcpy(entry.name, text + at, key_length);
            entry.name_length = (uint8_t)key_length;
            entry.width = WidthOf(equals + 1, end - (size_t)(equals + 1 - text));
        }
        at = end + 1;
    }
    /* The last of equal names wins: reversed, a stable sort puts it first of its run. */
    std::reverse(widths, widths + count);
    std::stable_sort(widths, widths + count, NameBefore);
    // std::unique keeps the first of each run: of A=300 followed by A=400, the reversal puts 400
    // first and 400 stays.
    return (size_t)(std::unique(widths, widths + count, SameName) - widths);
}

// widths must be in NameBefore's order; segments_due is the number of coming parts that still
// belong to the last very long string.
struct JoinCount {
    const SavVeryLongWidth *widths;
    size_t count;
    int32_t segments_due;
    int32_t variables;
};

/* The short name as the dictionary's reader keys it: without trailing blanks and NULs. */
static void VisitPart(const Walker *walker, uint64_t offset, int32_t width, void *context)
{
    JoinCount *join = (JoinCount *)context;
    // A due segment is skipped whatever its own name and width, so it is never looked up or
    // counted.
    if (join->segments_due > 0) {
        join->segments_due--;
        return;
    }
    join->variables++;
    // A width of 0 is a number, which can't be a very long string.
    if (width == 0 || join->count == 0)
        return;
    // Only the name and its length are filled in, since the two comparisons read nothing else.
    SavVeryLongWidth key;
    memcpy(key.name, walker->bytes + offset + SAV_VARIABLE_OFFSET_NAME, SAV_SHORT_NAME_SIZE);
    size_t length = SAV_SHORT_NAME_SIZE;
    while (length > 0 && (key.name[length - 1] == ' ' || key.name[length - 1] == '\0'))
        length--;
    key.name_length = (uint8_t)length;
    const SavVeryLongWidth *end = join->widths + join->count;
    const SavVeryLongWidth *found = std::lower_bound(join->widths, end, key, NameBefore);
    // With 252-byte segments, a width of 600 gives 851 / 252 = 3 segments; this part is the first,
    // so 2 are due.
    if (found != end && SameName(*found, key) && found->width > 0)
        join->segments_due = (found->width + SAV_SEGMENT_SIZE - 1) / SAV_SEGMENT_SIZE - 1;
}

int32_t CountJoinedVariables(const unsigned char *bytes, uint64_t size, bool big_endian, const SavLayout *layout,
                             const SavVeryLongWidth *widths, size_t count)
{
    Walker walker = {bytes, size, big_endian, 0};
    JoinCount join = {widths, count, 0, 0};
    SavLayout again;
    WalkRecords(&walker, &again, VisitPart, &join);
    // The joined count stands only if this walk met as many parts as the one that filled layout;
    // otherwise the plain number of parts is given.
    return again.parts == layout->parts ? join.variables : layout->parts;
}
