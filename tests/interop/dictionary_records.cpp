/*
 * Walks a system file's dictionary from the end of the fixed header, one record at a time, and
 * collects the records, the variables and the very long strings. ReadDictionary takes the type
 * word, has the matching function measure the record, and steps forward by that length until it
 * meets the termination record. The length functions share one convention: 0 means that the record
 * can't be measured or doesn't fit in the file. A range has to pass Fits before Word or
 * TrimmedName reads it, as neither checks bounds.
 */
#include "dictionary_records.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    WORD = 4,
    VALUE = 8,
    VARIABLE_FIXED_PART = 32,
    VARIABLE_NAME_OFFSET = 24,
    VARIABLE_NAME_SIZE = 8,
    EXTENSION_HEADER = 16,
    VALUE_LABEL_ALIGNMENT = 8,
    DOCUMENT_LINE = 80,
    LABEL_ALIGNMENT = 4,
    SUBTYPE_VERY_LONG_STRINGS = 14,
    CONTINUATION = -1
};

// Subtracts instead of adding, so that a huge need can't wrap round and pass. In a 100-byte file,
// offset 96 fits a need of 4 but not of 5.
static bool Fits(const std::vector<unsigned char> &file, uint64_t offset, uint64_t need)
{
    return offset <= file.size() && need <= file.size() - offset;
}

// Builds the word from its bytes, lowest first, so the result doesn't depend on the host's byte
// order or on alignment.
static int32_t Word(const std::vector<unsigned char> &file, uint64_t offset)
{
    uint32_t value;
    unsigned char b[WORD];
    memcpy(b, file.data() + offset, sizeof b);
    value = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    return (int32_t)value;
}

// The division drops the remainder: RoundUp(5, 4) is 8 / 4 * 4 = 8, while 0 and exact multiples
// stay as they are.
static uint64_t RoundUp(uint64_t value, uint64_t unit)
{
    return (value + unit - 1) / unit * unit;
}

// The result is false in every case, so a caller can set the message and leave in one return
// statement.
static bool Fail(std::string *error, const char *what, uint64_t offset)
{
    char text[128];
    snprintf(text, sizeof text, "%s at offset %llu", what, (unsigned long long)offset);
    *error = text;
    return false;
}

static std::string TrimmedName(const std::vector<unsigned char> &file, uint64_t offset)
{
    std::string name((const char *)file.data() + offset, VARIABLE_NAME_SIZE);
    size_t end = name.find_last_not_of(' ');
    // A field of blanks only gives an empty name.
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

/* Length of the variable record at offset, or 0 if it doesn't fit. */
static uint64_t VariableRecordLength(const std::vector<unsigned char> &file, uint64_t offset)
{
    if (!Fits(file, offset, VARIABLE_FIXED_PART))
        return 0;
    uint64_t length = VARIABLE_FIXED_PART;
    if (Word(file, offset + 2 * WORD) == 1) {
        if (!Fits(file, offset + length, WORD))
            return 0;
        int32_t label_length = Word(file, offset + length);
        if (label_length < 0)
            return 0;
        // The length word holds the unpadded size, but the text is stored padded. A 5-byte label
        // adds 4 + 8 bytes, which takes the record from 32 to 44.
        length += WORD + RoundUp((uint64_t)label_length, LABEL_ALIGNMENT);
    }
    // The sign doesn't change how many values are stored: -3 takes 24 bytes, as 3 does. The count
    // is widened to 64 bits before it is negated, because the lowest 32-bit number has no positive
    // counterpart.
    int64_t missing = Word(file, offset + 3 * WORD);
    length += (uint64_t)(missing < 0 ? -missing : missing) * VALUE;
    return Fits(file, offset, length) ? length : 0;
}

/* Value labels: a count, then per label an 8-byte value, a length byte and the text,
   the last two padded together to a multiple of 8. */
static uint64_t ValueLabelsLength(const std::vector<unsigned char> &file, uint64_t offset)
{
    if (!Fits(file, offset, 2 * WORD))
        return 0;
    int32_t count = Word(file, offset + WORD);
    if (count < 0)
        return 0;
    uint64_t position = offset + 2 * WORD;
    for (int32_t i = 0; i < count; i++) {
        // Covers the value and the length byte that the next step reads. The text itself is
        // checked by the next round or by the final Fits.
        if (!Fits(file, position, VALUE + 1))
            return 0;
        // The length byte counts towards the padding: 7 bytes of text take 8 after the value, 8
        // bytes take 16.
        position += VALUE + RoundUp(1 + (uint64_t)file[position + VALUE], VALUE_LABEL_ALIGNMENT);
    }
    return Fits(file, offset, position - offset) ? position - offset : 0;
}

/* A count and that many words: the record types 4 and, with 80-byte lines, 6. */
static uint64_t CountedLength(const std::vector<unsigned char> &file, uint64_t offset, uint64_t item)
{
    if (!Fits(file, offset, 2 * WORD))
        return 0;
    int32_t count = Word(file, offset + WORD);
    if (count < 0)
        return 0;
    // With 4-byte items a count of 3 gives 8 + 12 = 20 bytes; two document lines give 168.
    uint64_t length = 2 * WORD + (uint64_t)count * item;
    return Fits(file, offset, length) ? length : 0;
}

static uint64_t ExtensionLength(const std::vector<unsigned char> &file, uint64_t offset)
{
    if (!Fits(file, offset, EXTENSION_HEADER))
        return 0;
    int32_t size = Word(file, offset + 2 * WORD);
    int32_t count = Word(file, offset + 3 * WORD);
    if (size < 0 || count < 0)
        return 0;
    // Both factors are below 2^31, so the 64-bit product can't overflow. Size 4 and count 8 give
    // 16 + 32 = 48 bytes.
    uint64_t length = EXTENSION_HEADER + (uint64_t)size * (uint64_t)count;
    return Fits(file, offset, length) ? length : 0;
}

/* "NAME=00300" entries, each ended by a zero byte and a TAB. */
static void ReadVeryLongStrings(const std::vector<unsigned char> &file, const DictionaryRecord &record,
                                std::vector<VeryLongString> *strings)
{
    // The record must already have been measured, as a length below the header's 16 bytes would
    // wrap here.
    std::string text((const char *)file.data() + record.offset + EXTENSION_HEADER,
                     (size_t)(record.length - EXTENSION_HEADER));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\t', start);
        if (end == std::string::npos)
            end = text.size();
        std::string entry = text.substr(start, end - start);
        size_t zero = entry.find('\0');
        if (zero != std::string::npos)
            entry.erase(zero);
        size_t equals = entry.find('=');
        // A piece without an equals sign, such as an empty one, is skipped and is no error.
        if (equals != std::string::npos) {
            VeryLongString string;
            string.name = entry.substr(0, equals);
            // Base 10 is given so that the leading zeros of "00300" don't make it octal.
            string.width = (int32_t)strtol(entry.c_str() + equals + 1, NULL, 10);
            strings->push_back(string);
        }
        start = end + 1;
    }
}

bool ReadDictionary(const std::vector<unsigned char> &file, Dictionary *dictionary, std::string *error)
{
    *dictionary = Dictionary();
    uint64_t offset = DICTIONARY_START;
    for (;;) {
        if (!Fits(file, offset, 2 * WORD))
            return Fail(error, "dictionary runs past the end of the file", offset);
        DictionaryRecord record = {Word(file, offset), 0, offset, 0};
        switch (record.type) {
        case RECORD_VARIABLE:
            record.length = VariableRecordLength(file, offset);
            break;
        case RECORD_VALUE_LABELS:
            record.length = ValueLabelsLength(file, offset);
            break;
        case RECORD_VALUE_LABEL_VARIABLES:
            record.length = CountedLength(file, offset, WORD);
            break;
        case RECORD_DOCUMENT:
            record.length = CountedLength(file, offset, DOCUMENT_LINE);
            break;
        case RECORD_EXTENSION:
            record.length = ExtensionLength(file, offset);
            if (record.length != 0)
                record.subtype = Word(file, offset + WORD);
            break;
        case RECORD_TERMINATION:
            record.length = TERMINATION_RECORD_SIZE;
            break;
        default:
            // Without a known type there is no length to step over, so the walk can't go on.
            return Fail(error, "unknown record type", offset);
        }
        // This also keeps the loop moving: past this point the offset grows in every round.
        if (record.length == 0)
            return Fail(error, "record runs past the end of the file", offset);
        dictionary->records.push_back(record);

        if (record.type == RECORD_VARIABLE) {
            VariableRecord variable;
            variable.width = Word(file, offset + WORD);
            variable.name = TrimmedName(file, offset + VARIABLE_NAME_OFFSET);
            // Taken before the push, so the first record is 1. Continuation records count too: an
            // A20 variable takes three units.
            variable.unit = (int32_t)dictionary->variables.size() + 1;
            dictionary->variables.push_back(variable);
        }
        if (record.type == RECORD_EXTENSION && record.subtype == SUBTYPE_VERY_LONG_STRINGS)
            ReadVeryLongStrings(file, record, &dictionary->very_long_strings);
        if (record.type == RECORD_TERMINATION) {
            dictionary->termination_offset = offset;
            return true;
        }
        offset += record.length;
    }
}

// The result points into the dictionary's own vector and holds only while that vector is
// unchanged.
const DictionaryRecord *FindRecord(const Dictionary &dictionary, int32_t type, int32_t subtype)
{
    for (const DictionaryRecord &record : dictionary.records)
        if (record.type == type && record.subtype == subtype)
            return &record;
    return NULL;
}
