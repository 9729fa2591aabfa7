/*
 * Reads the dictionary of a system file front to back: the header first, then record after record,
 * chosen by the type word, until the termination record or a stop. A walker for a record type asks
 * NeedBytes for the bytes before it reads them, and once the record is sound appends it to the
 * records list, from whose last entry WalkRecords works out the next offset. WalkState carries
 * what the steps share: the byte source, the byte order, the continuations still due and the label
 * sets. A failure goes through StopWalk, and the walkers then return. JoinVariables comes last,
 * over whatever the record walk collected.
 */
#include "dictionary/record_walk.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <utility>

#include "crc/crc32.h"
#include "sav/byte_reader.h"
#include "sav/offset_format.h"
#include "sav/sav_analysis.h"

/* Room for the value label and extension records beside the variables'. */
enum { RECORDS_BESIDE_VARIABLES = 32 };
/* A variable record's label length where its label flag says it has none. */
enum { NO_LABEL = -1 };

// Only notes the stop: nothing is unwound, so a caller has to return right after it, and
// WalkRecords looks at the stopped flag before it goes on. What was read before the stop stays in
// the dictionary. Variadic arguments get no conversion to the format's types, which is why callers
// cast 64-bit offsets to unsigned long long.
void StopWalk(WalkState *walk, int stop, uint64_t offset, const char *format, ...)
{
    // vsnprintf cuts a longer reason to 199 characters and a final NUL, so a long message loses
    // its end but never overruns the buffer.
    char reason[200];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(reason, sizeof reason, format, arguments);
    va_end(arguments);
    walk->stopped = true;
    walk->dictionary->stop = stop;
    walk->dictionary->stop_offset = offset;
    walk->dictionary->stop_reason = reason;
}

// Two different failures end here: a record that claims more than the file has, reported at the
// offset asked for, and bytes that lie within the size but can't be read, reported where the fault
// occurred. Either way the walk is already stopped when this returns false, and the caller needs
// only to return.
bool NeedBytesBeyond(WalkState *walk, uint64_t offset, uint64_t count, const char *record)
{
    if (!BytesFit(offset, count, walk->source.size)) {
        // The bytes left are given as 0 when the offset itself lies past the end, since the
        // unsigned subtraction would wrap to a huge number.
        StopWalk(walk, DICTIONARY_PAST_END, offset,
                 "%s at offset " OFFSET_FORMAT " runs past the end of the file (%llu bytes needed, %llu left)", record,
                 (unsigned long long)offset, (unsigned long long)count,
                 (unsigned long long)(offset <= walk->source.size ? walk->source.size - offset : 0));
        return false;
    }
    // Comes after the size check, so that offset + count is known to lie within the file and can't
    // overflow.
    if (!MakeReadable(&walk->source, offset + count)) {
        StopWalk(walk, DICTIONARY_READ_FAULT, walk->source.fault_offset,
                 "the file could not be read at offset " OFFSET_FORMAT, (unsigned long long)walk->source.fault_offset);
        return false;
    }
    return true;
}

/* The bytes of a text without its padding: trailing blanks and NULs. */
static size_t UnpaddedLength(const unsigned char *bytes, size_t count)
{
    // Works from the end only, so blanks inside a text stay: "AB C" followed by two blanks gives
    // 4. A text that is all padding gives 0.
    while (count > 0 && (bytes[count - 1] == ' ' || bytes[count - 1] == '\0'))
        count--;
    return count;
}

std::string WithoutPadding(const unsigned char *bytes, size_t count)
{
    return std::string((const char *)bytes, UnpaddedLength(bytes, count));
}

// Takes the word in the file's byte order. The result of the read isn't passed on, and a read that
// fails would look like the value 0, so callers have the word covered by NeedBytes first.
RECORD_READ_INLINE int32_t WordAt(const WalkState *walk, uint64_t offset)
{
    int32_t value = 0;
    ReadI32InAt(walk->source.bytes, walk->source.available, offset, walk->big_endian, &value);
    return value;
}

/* Filled in place: a record built beside the list and copied in waited on its own
   stores. */
RECORD_READ_INLINE void AddRecord(WalkState *walk, int32_t type, int32_t subtype, uint64_t offset, uint64_t length)
{
    SavRecord &record = walk->dictionary->records.emplace_back();
    record.type = type;
    record.subtype = subtype;
    record.offset = offset;
    record.length = length;
    // Without checksums crc keeps the 0 that emplace_back gave it. With them the record's bytes
    // are read here from the source, so a record may be added only once NeedBytes has covered its
    // whole length.
    if (walk->record_checksums) {
        uint32_t unprocessed;
        record.crc = Crc32Region(walk->source.bytes + offset, (uint32_t)length, &unprocessed);
    }
}

static uint64_t RoundUp(uint64_t value, uint64_t unit)
{
    // A multiple of the unit stays as it is, 0 included; with a unit of 8, 9 becomes 16. The unit
    // must not be 0.
    return (value + unit - 1) / unit * unit;
}

// The reader moves on by each field's size, so the calls below must keep the order of the fields
// in the file. Their results go unchecked because WalkDictionary has made the whole header
// readable, and walk->big_endian must be set before the call or the numbers come out byte-swapped.
static void ReadHeader(WalkState *walk)
{
    DictionaryFacts *facts = &walk->dictionary->facts;
    const GuardedBytes *source = &walk->source;
    ByteReader reader = MakeByteReaderIn(source->bytes, SAV_HEADER_SIZE, 0, walk->big_endian);
    unsigned char magic[SAV_MAGIC_SIZE];
    unsigned char product[SAV_PRODUCT_NAME_SIZE];
    unsigned char date[SAV_CREATION_DATE_SIZE], time[SAV_CREATION_TIME_SIZE], label[SAV_FILE_LABEL_SIZE];
    int32_t nominal_units;
    // Read only to move the reader past it: HasMagic has already compared these bytes.
    ReadBytes(&reader, magic, sizeof magic);
    ReadBytes(&reader, product, sizeof product);
    ReadI32(&reader, &facts->layout_code);
    ReadI32(&reader, &nominal_units);
    ReadI32(&reader, &facts->compression);
    ReadI32(&reader, &facts->weight_index);
    ReadI32(&reader, &facts->case_count);
    ReadF64(&reader, &facts->bias);
    ReadBytes(&reader, date, sizeof date);
    ReadBytes(&reader, time, sizeof time);
    ReadBytes(&reader, label, sizeof label);
    facts->case_units = nominal_units;
    facts->product_name = WithoutPadding(product, sizeof product);
    // Date and time keep their full field width, blanks included, unlike the product name and the
    // file label.
    facts->creation_date = std::string((const char *)date, sizeof date);
    facts->creation_time = std::string((const char *)time, sizeof time);
    facts->file_label = WithoutPadding(label, sizeof label);
    facts->big_endian = walk->big_endian;
}

static bool HasMagic(const unsigned char *bytes)
{
    return memcmp(bytes, SAV_MAGIC, SAV_MAGIC_SIZE) == 0 || memcmp(bytes, SAV_MAGIC_ZLIB, SAV_MAGIC_SIZE) == 0;
}

static VariableFormat FormatOf(int32_t word)
{
    // One byte each, from the third byte down: 0x00050802 gives type 5, width 8, decimals 2. The
    // masks drop the top byte, and with it the sign bits that shifting a negative word brings in.
    VariableFormat format = {(word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF};
    return format;
}

/* The values as the record holds them, count of them from its missing-value code: each
   as a double and as its 8 bytes, for the variable's type to choose from once the
   variables are joined. */
static void ReadMissingValues(const unsigned char *values, uint64_t size, bool big_endian, int32_t code,
                              MissingValues *missing)
{
    // The size of the code is the number of 8-byte values stored. For -3 that is 3: the first two
    // are the range's ends, and the loop starts at index 2 and takes one discrete value from byte
    // 16. For -2 the loop has nothing to do.
    int32_t count = code < 0 ? -code : code;
    int32_t first_discrete = 0;
    missing->code = code;
    if (code == SAV_MISSING_RANGE || code == SAV_MISSING_RANGE_AND_ONE) {
        missing->has_range = true;
        ReadF64InAt(values, size, 0, big_endian, &missing->range_low);
        ReadF64InAt(values, size, SAV_VALUE_SIZE, big_endian, &missing->range_high);
        first_discrete = 2;
    }
    for (int32_t i = first_discrete; i < count; i++) {
        uint64_t at = (uint64_t)i * SAV_VALUE_SIZE;
        double value = 0;
        // Leaves before either list grows, so values and texts keep the same length and the same
        // index means the same value in both.
        if (!ReadF64InAt(values, size, at, big_endian, &value))
            return;
        missing->values.push_back(value);
        missing->texts.push_back(std::string((const char *)values + at, SAV_VALUE_SIZE));
    }
}

/* A variable's fields of the record at offset, length bytes that NeedBytes has made
   readable, its label label_length bytes as the record's walk checked them (or
   NO_LABEL). Set one by one, the rest as made: a wide file starts thousands. */
static void StartVariable(WalkState *walk, uint64_t offset, uint64_t length, int32_t width, int32_t label_length,
                          int32_t missing_code)
{
    SavDictionary *dictionary = walk->dictionary;
    const unsigned char *record = walk->source.bytes + offset;
    DictionaryVariable &part = dictionary->variables.emplace_back();
    // case_units still counts only the units before this record, since WalkVariableRecord raises
    // it after this call; it is therefore the 0-based index of this variable's first unit.
    part.first_unit = dictionary->case_units;
    part.units = 1;
    part.type = width == 0 ? VARIABLE_NUMERIC : VARIABLE_STRING;
    part.width = width;
    part.record_offset = offset;
    // Starts with one unit even for a longer string: its continuation records add the others to
    // both the variable and this segment. The width is already the full one.
    StringSegment segment = {part.first_unit, 1, width};
    part.segments.push_back(segment);
    bool big = walk->big_endian;
    part.print_format = FormatOf(RecordWord(record, SAV_VARIABLE_FIXED_SIZE, SAV_VARIABLE_OFFSET_PRINT_FORMAT, big));
    part.write_format = FormatOf(RecordWord(record, SAV_VARIABLE_FIXED_SIZE, SAV_VARIABLE_OFFSET_WRITE_FORMAT, big));
    const unsigned char *name = record + SAV_VARIABLE_OFFSET_NAME;
    part.short_name.append((const char *)name, UnpaddedLength(name, SAV_SHORT_NAME_SIZE));
    uint64_t values = SAV_VARIABLE_FIXED_SIZE;
    if (label_length != NO_LABEL) {
        std::string &text = dictionary->variable_text;
        // An offset rather than a pointer, because variable_text may move its bytes as later
        // labels are appended. The span is taken before the append, when the text's size is where
        // the label will begin.
        part.label = TextSpan{text.size(), (size_t)label_length};
        text.append((const char *)record + SAV_VARIABLE_FIXED_SIZE + SAV_WORD_SIZE, (size_t)label_length);
        // The label is kept at its exact length, but the file pads it to the alignment, and the
        // missing values begin after that padding. The sum must match the one in
        // WalkVariableRecord, which sized the record.
        values += SAV_WORD_SIZE + RoundUp((uint64_t)label_length, SAV_LABEL_ALIGNMENT);
    }
    /* length holds the label and then the missing values: values never passes it. */
    if (missing_code != 0)
        ReadMissingValues(record + values, length - values, big, missing_code, &part.missing);
}

/* Type 2. A continuation extends the string before it; anything else starts a variable
   (or a segment of a very long string) at the next unit of the case. */
static void WalkVariableRecord(WalkState *walk, uint64_t offset)
{
    const char *kind = "variable record";
    // The record's length is known only in steps: the fixed part holds the label flag and the
    // missing-value count, the flag says whether a label length follows, and that length sizes the
    // rest. So the bytes are asked for three times, each time before the fields that need them are
    // read.
    if (!NeedBytes(walk, offset, SAV_VARIABLE_FIXED_SIZE, kind))
        return;
    const unsigned char *fixed = walk->source.bytes + offset;
    bool big = walk->big_endian;
    int32_t width = RecordWord(fixed, SAV_VARIABLE_FIXED_SIZE, SAV_VARIABLE_OFFSET_WIDTH, big);
    int32_t label_flag = RecordWord(fixed, SAV_VARIABLE_FIXED_SIZE, SAV_VARIABLE_OFFSET_LABEL_FLAG, big);
    int32_t missing_code = RecordWord(fixed, SAV_VARIABLE_FIXED_SIZE, SAV_VARIABLE_OFFSET_MISSING_COUNT, big);
    if (width < SAV_CONTINUATION_WIDTH || width > SAV_LONGEST_SHORT_STRING)
        return StopWalk(walk, DICTIONARY_BAD_RECORD, offset, "variable record at offset " OFFSET_FORMAT " has width %d",
                        (unsigned long long)offset, width);
    if (label_flag != 0 && label_flag != 1)
        return StopWalk(walk, DICTIONARY_BAD_RECORD, offset, "variable record at offset " OFFSET_FORMAT " has label flag %d",
                        (unsigned long long)offset, label_flag);
    // -1 lies between the accepted limits but means neither a range nor a number of values, so it
    // is refused by itself.
    if (missing_code < SAV_MISSING_RANGE_AND_ONE || missing_code > SAV_MOST_DISCRETE_MISSING || missing_code == -1)
        return StopWalk(walk, DICTIONARY_BAD_COUNT, offset,
                        "variable record at offset " OFFSET_FORMAT " has missing-value count %d", (unsigned long long)offset,
                        missing_code);
    uint64_t length = SAV_VARIABLE_FIXED_SIZE;
    int32_t label_length = NO_LABEL;
    if (label_flag == 1) {
        if (!NeedBytes(walk, offset, SAV_VARIABLE_FIXED_SIZE + SAV_WORD_SIZE, kind))
            return;
        label_length = WordAt(walk, offset + SAV_VARIABLE_OFFSET_LABEL_LENGTH);
        if (label_length < 0)
            return StopWalk(walk, DICTIONARY_BAD_COUNT, offset,
                            "variable record at offset " OFFSET_FORMAT " has label length %d", (unsigned long long)offset,
                            label_length);
        length += SAV_WORD_SIZE + RoundUp((uint64_t)label_length, SAV_LABEL_ALIGNMENT);
    }
    // A range code takes as many values as its size without the sign: -2 adds 16 bytes and -3 adds
    // 24, the same as a count of 3. With the label length below 2^31, the 64-bit sum can't
    // overflow.
    length += (uint64_t)(missing_code < 0 ? -missing_code : missing_code) * SAV_VALUE_SIZE;
    if (!NeedBytes(walk, offset, length, kind))
        return;

    SavDictionary *dictionary = walk->dictionary;
    if (width == SAV_CONTINUATION_WIDTH) {
        // A count above 0 also means that a string variable has been started, so variables.back()
        // below is there to be extended.
        if (walk->continuations_due == 0)
            return StopWalk(walk, DICTIONARY_BAD_RECORD, offset,
                            "continuation record at offset " OFFSET_FORMAT " follows no string that needs one",
                            (unsigned long long)offset);
        walk->continuations_due--;
        DictionaryVariable &part = dictionary->variables.back();
        // A continuation gives only its unit: the label, formats and missing values its record may
        // carry are passed over, though they count in the record's length. The variable has a
        // single segment at this point, so the unit goes to segments[0].
        part.units++;
        part.segments[0].units++;
    } else {
        if (walk->continuations_due > 0)
            return StopWalk(walk, DICTIONARY_BAD_RECORD, offset,
                            "variable record at offset " OFFSET_FORMAT " comes where %d continuation records are due",
                            (unsigned long long)offset, walk->continuations_due);
        StartVariable(walk, offset, length, width, label_length, missing_code);
        // The string's first 8 bytes belong to this record, and each continuation stands for 8
        // more. A width of 20 rounds up to 24, which is 3 units and so 2 continuations; a width of
        // 255 needs 31. Numbers and strings of up to 8 bytes need none.
        walk->continuations_due = width > SAV_VALUE_SIZE ? (int32_t)RoundUp((uint64_t)width, SAV_VALUE_SIZE) / SAV_VALUE_SIZE - 1 : 0;
    }
    // Counts continuations too, since each variable record stands for one unit of the case. It
    // must follow StartVariable, which uses the old count as the variable's first unit.
    dictionary->case_units++;
    AddRecord(walk, RECORD_VARIABLE, 0, offset, length);
}

/* Type 3 and the type 4 that must follow it, kept as one label set. */
static void WalkValueLabels(WalkState *walk, uint64_t offset)
{
    const char *kind = "value label record";
    if (!NeedBytes(walk, offset, 2 * SAV_WORD_SIZE, kind))
        return;
    int32_t count = WordAt(walk, offset + SAV_WORD_SIZE);
    if (count < 0)
        return StopWalk(walk, DICTIONARY_BAD_COUNT, offset, "value label record at offset " OFFSET_FORMAT " has count %d",
                        (unsigned long long)offset, count);
    /* Each label takes at least 16 bytes: a count the file can't hold is refused before
       the labels are read one by one. */
    if (!NeedBytes(walk, offset, 2 * SAV_WORD_SIZE + (uint64_t)count * 2 * SAV_VALUE_SIZE, kind))
        return;
    // Built locally and moved into the walk only when both records have been read, so a stop
    // halfway leaves no partial set behind.
    LabelSet set;
    set.offset = offset;
    uint64_t at = offset + 2 * SAV_WORD_SIZE;
    for (int32_t i = 0; i < count; i++) {
        if (!NeedBytes(walk, at, SAV_VALUE_SIZE + 1, kind))
            return;
        uint8_t label_length = walk->source.bytes[at + SAV_VALUE_SIZE];
        // The length byte and the label are padded together to a multiple of 8, after the 8-byte
        // value. A 10-byte label takes 8 + 16 = 24 bytes; an empty one takes 16, the least that
        // the check on the count above allows for.
        uint64_t entry = SAV_VALUE_SIZE + RoundUp(1 + (uint64_t)label_length, SAV_VALUE_SIZE);
        if (!NeedBytes(walk, at, entry, kind))
            return;
        // Kept as raw bytes: whether they are a number or a text depends on the variables, which
        // are named only in the record that follows.
        set.values.push_back(std::string((const char *)walk->source.bytes + at, SAV_VALUE_SIZE));
        set.labels.push_back(std::string((const char *)walk->source.bytes + at + SAV_VALUE_SIZE + 1, label_length));
        at += entry;
    }
    // Added before the second record is checked, so that a stop there still lists this one. The
    // type 4 record is added after it and becomes the last entry, from which WalkRecords goes on
    // past both.
    AddRecord(walk, RECORD_VALUE_LABELS, 0, offset, at - offset);

    uint64_t variables = at;
    const char *variables_kind = "value label variables record";
    if (!NeedBytes(walk, variables, 2 * SAV_WORD_SIZE, variables_kind))
        return;
    int32_t type = WordAt(walk, variables);
    int32_t variable_count = WordAt(walk, variables + SAV_WORD_SIZE);
    if (type != RECORD_VALUE_LABEL_VARIABLES)
        return StopWalk(walk, DICTIONARY_BAD_RECORD, variables,
                        "record type %d at offset " OFFSET_FORMAT ", where the variables of the value labels must follow",
                        type, (unsigned long long)variables);
    if (variable_count < 0)
        return StopWalk(walk, DICTIONARY_BAD_COUNT, variables,
                        "value label variables record at offset " OFFSET_FORMAT " has count %d", (unsigned long long)variables,
                        variable_count);
    uint64_t length = 2 * SAV_WORD_SIZE + (uint64_t)variable_count * SAV_WORD_SIZE;
    if (!NeedBytes(walk, variables, length, variables_kind))
        return;
    // The unit indexes are stored as the record gives them and not matched to variables here, as
    // the walk still accepts variable records after this one.
    for (int32_t i = 0; i < variable_count; i++)
        set.units.push_back(WordAt(walk, variables + 2 * SAV_WORD_SIZE + (uint64_t)i * SAV_WORD_SIZE));
    AddRecord(walk, RECORD_VALUE_LABEL_VARIABLES, 0, variables, length);
    walk->label_sets.push_back(std::move(set));
}

static void WalkDocument(WalkState *walk, uint64_t offset)
{
    const char *kind = "document record";
    if (!NeedBytes(walk, offset, 2 * SAV_WORD_SIZE, kind))
        return;
    int32_t lines = WordAt(walk, offset + SAV_WORD_SIZE);
    if (lines < 0)
        return StopWalk(walk, DICTIONARY_BAD_COUNT, offset, "document record at offset " OFFSET_FORMAT " has %d lines",
                        (unsigned long long)offset, lines);
    uint64_t length = 2 * SAV_WORD_SIZE + (uint64_t)lines * SAV_DOCUMENT_LINE_SIZE;
    if (!NeedBytes(walk, offset, length, kind))
        return;
    // Lines are appended, so a second document record continues the list of the first. A blank
    // line becomes an empty string and keeps its place.
    for (int32_t i = 0; i < lines; i++)
        walk->dictionary->facts.documents.push_back(
            WithoutPadding(walk->source.bytes + offset + 2 * SAV_WORD_SIZE + (uint64_t)i * SAV_DOCUMENT_LINE_SIZE,
                           SAV_DOCUMENT_LINE_SIZE));
    AddRecord(walk, RECORD_DOCUMENT, 0, offset, length);
}

static void WalkExtension(WalkState *walk, uint64_t offset)
{
    const char *kind = "extension record";
    if (!NeedBytes(walk, offset, SAV_EXTENSION_HEADER_SIZE, kind))
        return;
    int32_t subtype = WordAt(walk, offset + SAV_WORD_SIZE);
    int32_t size = WordAt(walk, offset + 2 * SAV_WORD_SIZE);
    int32_t count = WordAt(walk, offset + 3 * SAV_WORD_SIZE);
    if (size < 0 || count < 0)
        return StopWalk(walk, DICTIONARY_BAD_COUNT, offset,
                        "extension record 7.%d at offset " OFFSET_FORMAT " has element size %d and count %d", subtype,
                        (unsigned long long)offset, size, count);
    /* Both below 2^31, so the product fits 64 bits. */
    uint64_t length = SAV_EXTENSION_HEADER_SIZE + (uint64_t)size * (uint64_t)count;
    if (!NeedBytes(walk, offset, length, kind))
        return;
    // The record is listed before its contents are read, so it appears among the records even if
    // ReadExtension stops the walk. The whole payload has been made readable by then. The next
    // offset comes from the length here and doesn't depend on how much of the payload
    // ReadExtension uses.
    AddRecord(walk, RECORD_EXTENSION, subtype, offset, length);
    ReadExtension(walk, subtype, size, count, walk->source.bytes + offset + SAV_EXTENSION_HEADER_SIZE);
}

/* Walks from offset 176 to the termination record or the first record it can't read. */
static void WalkRecords(WalkState *walk)
{
    SavDictionary *dictionary = walk->dictionary;
    uint64_t offset = SAV_HEADER_SIZE;
    while (!walk->stopped) {
        // The end of the file reached between records shows up here, which is why the name passed
        // for the message speaks of a missing termination record.
        if (!NeedBytes(walk, offset, SAV_WORD_SIZE, "the dictionary (no termination record)"))
            return;
        int32_t type = WordAt(walk, offset);
        switch (type) {
        case RECORD_VARIABLE:
            WalkVariableRecord(walk, offset);
            break;
        case RECORD_VALUE_LABELS:
            WalkValueLabels(walk, offset);
            break;
        case RECORD_DOCUMENT:
            WalkDocument(walk, offset);
            break;
        case RECORD_EXTENSION:
            WalkExtension(walk, offset);
            break;
        case RECORD_TERMINATION:
            if (!NeedBytes(walk, offset, SAV_TERMINATION_SIZE, "termination record"))
                return;
            AddRecord(walk, RECORD_TERMINATION, 0, offset, SAV_TERMINATION_SIZE);
            // Set only on this path; after a stop the field keeps the value the caller gave it.
            dictionary->structural_end = offset + SAV_TERMINATION_SIZE;
            return;
        // WalkValueLabels consumes the type 4 record that belongs to a type 3, so one that arrives
        // here stands alone.
        case RECORD_VALUE_LABEL_VARIABLES:
            return StopWalk(walk, DICTIONARY_BAD_RECORD, offset,
                            "value label variables record at offset " OFFSET_FORMAT " follows no value labels",
                            (unsigned long long)offset);
        default:
            return StopWalk(walk, DICTIONARY_UNKNOWN_RECORD, offset, "unknown record type %d at offset " OFFSET_FORMAT,
                            type, (unsigned long long)offset);
        }
        // Must come before records.back(): a walker that stopped may have added nothing, and the
        // list is empty if that was the first record.
        if (walk->stopped)
            return;
        // Since a record's length includes its type word, the offset always moves forward and the
        // loop ends. After value labels the last entry is the type 4 record, not the type 3 the
        // loop started from.
        const SavRecord &last = dictionary->records.back();
        offset = last.offset + last.length;
    }
}

// The dictionary must arrive in its starting state, with empty lists and case_units at 0: the walk
// appends and counts up without clearing, and a complete walk leaves stop as it was.
void WalkDictionary(const unsigned char *view, uint64_t size, bool mapped, uint64_t expected_end,
                    const DictionaryReading &reading, SavDictionary *dictionary)
{
    WalkState walk;
    InitGuardedBytes(&walk.source, view, size, mapped, expected_end);
    walk.dictionary = dictionary;
    walk.continuations_due = 0;
    walk.big_endian = false;
    walk.record_checksums = reading.record_checksums;
    walk.name_index = reading.name_index;
    walk.stopped = false;
    walk.text_encoding = 0;
    if (size < SAV_MINIMUM_FILE_SIZE)
        return StopWalk(&walk, DICTIONARY_NOT_SAV, 0, "the file is too short for a system file's header");
    /* The size holds the header, so only a read fault stops here, and NeedBytes has
       said so: a file that lost its pages is not a file of another kind. */
    if (!NeedBytes(&walk, 0, SAV_HEADER_SIZE, "header"))
        return;
    // The magic is compared as bytes, so it can be checked while the byte order is still unknown.
    if (!HasMagic(walk.source.bytes))
        return StopWalk(&walk, DICTIONARY_NOT_SAV, 0, "the file does not start with " SAV_MAGIC " or " SAV_MAGIC_ZLIB);
    // Has to be settled before ReadHeader and the record walk, since the numbers they read go
    // through this flag.
    walk.big_endian = SavIsBigEndian(walk.source.bytes, SAV_HEADER_SIZE);
    ReadHeader(&walk);
    /* The header's case size, where the file could hold that many records, saves the
       part list's regrowth on large dictionaries. */
    int32_t nominal = dictionary->facts.case_units;
    // The header's number is only a hint. It is compared with how many variable records of the
    // smallest size fit behind the header, so a false count can't reserve far more than the file's
    // size warrants. One that is negative, 0 or too large just leaves the lists to grow as they
    // fill; the count that matters is dictionary->case_units, taken from the records.
    if (nominal > 0 && (uint64_t)nominal <= (size - SAV_HEADER_SIZE) / SAV_VARIABLE_FIXED_SIZE) {
        dictionary->variables.reserve((size_t)nominal);
        dictionary->records.reserve((size_t)nominal + RECORDS_BESIDE_VARIABLES);
    }
    WalkRecords(&walk);
    // Runs after a stop in the record walk as well, so the variables read up to that point are
    // joined too. The earlier returns, before any record was read, skip it.
    JoinVariables(&walk);
}
