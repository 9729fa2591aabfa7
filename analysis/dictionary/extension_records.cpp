/*
 * Interprets the data of one extension record according to its subtype. ReadExtension checks the
 * shape of the fixed-size records and passes them to small readers that fill the dictionary's
 * facts. Display words, long names and the other texts about variables are put aside in the walk
 * state instead, to be worked out later. ParseAttributes serves both the file's attributes here
 * and the text of a single variable's attributes.
 */
#include <string.h>

#include <string_view>
#include <utility>

#include "dictionary/walk_state.h"
#include "sav/byte_reader.h"

enum {
    // The three release words and the five codes that ReadMachineInteger takes after them.
    MACHINE_INTEGER_WORDS = 8,
    MACHINE_FLOAT_VALUES = 3,
    CASE_COUNT_WORDS = 2,
    INTEGER_SIZE = 4,
    DOUBLE_SIZE = 8
};

static std::string TextOf(const unsigned char *data, uint64_t length)
{
    // Copies by length, so NUL bytes stay in the text and the result doesn't depend on data
    // staying in place.
    return std::string((const char *)data, (size_t)length);
}

static void ReadMachineInteger(DictionaryFacts *facts, const unsigned char *data, uint64_t length, bool big)
{
    // The reader moves on with each call, so the calls must keep the order of the fields in the
    // record. Their results can be ignored because ReadExtension has already made sure of eight
    // words of four bytes.
    ByteReader reader = MakeByteReaderIn(data, length, 0, big);
    facts->has_machine_integer = true;
    for (int i = 0; i < 3; i++)
        ReadI32(&reader, &facts->release[i]);
    ReadI32(&reader, &facts->machine_code);
    ReadI32(&reader, &facts->float_format);
    ReadI32(&reader, &facts->compression_code);
    ReadI32(&reader, &facts->endianness);
    ReadI32(&reader, &facts->character_code);
}

static void ReadMachineFloat(DictionaryFacts *facts, const unsigned char *data, uint64_t length, bool big)
{
    ByteReader reader = MakeByteReaderIn(data, length, 0, big);
    facts->has_machine_float = true;
    ReadF64(&reader, &facts->system_missing);
    ReadF64(&reader, &facts->highest);
    ReadF64(&reader, &facts->lowest);
}

static void ReadCaseCount(DictionaryFacts *facts, const unsigned char *data, uint64_t length, bool big)
{
    ByteReader reader = MakeByteReaderIn(data, length, 0, big);
    int64_t one;
    // The first word is read just to get past it; the count is the second. The flag is set only
    // when both could be read.
    facts->has_case_count64 = ReadI64(&reader, &one) && ReadI64(&reader, &facts->case_count64);
}

/* Display parameters: kept as words until the variables are known, since whether a
   variable takes two words or three follows from the count and the variables. */
static void KeepDisplay(WalkState *walk, const unsigned char *data, int32_t count)
{
    // A later display record replaces the words of an earlier one. count must not be negative, and
    // data must hold that many four-byte words.
    walk->display.resize((size_t)count);
    for (int32_t i = 0; i < count; i++)
        ReadI32InAt(data, (uint64_t)count * INTEGER_SIZE, (uint64_t)i * INTEGER_SIZE, walk->big_endian,
                    &walk->display[i]);
}

/*
 * Records whose size and count don't have the shape their subtype needs are kept in
 * the record table but not interpreted, as a reader that doesn't know them would:
 * they describe nothing the rest of the file depends on.
 */
void ReadExtension(WalkState *walk, int32_t subtype, int32_t size, int32_t count, const unsigned char *data)
{
    DictionaryFacts *facts = &walk->dictionary->facts;
    // Widened before multiplying: 65536 times 65536 doesn't fit 32 bits.
    uint64_t length = (uint64_t)size * (uint64_t)count;
    switch (subtype) {
    case EXTENSION_MACHINE_INTEGER:
        if (size == INTEGER_SIZE && count == MACHINE_INTEGER_WORDS)
            ReadMachineInteger(facts, data, length, walk->big_endian);
        break;
    case EXTENSION_MACHINE_FLOAT:
        if (size == DOUBLE_SIZE && count == MACHINE_FLOAT_VALUES)
            ReadMachineFloat(facts, data, length, walk->big_endian);
        break;
    case EXTENSION_CASE_COUNT:
        if (size == DOUBLE_SIZE && count == CASE_COUNT_WORDS)
            ReadCaseCount(facts, data, length, walk->big_endian);
        break;
    case EXTENSION_DISPLAY:
        if (size == INTEGER_SIZE)
            KeepDisplay(walk, data, count);
        break;
    case EXTENSION_PRODUCT_INFO:
        // Assigned, so the last such record counts, whereas the texts added with += join the
        // records in file order with nothing put between them.
        facts->product_info = TextOf(data, length);
        break;
    case EXTENSION_ENCODING:
        facts->encoding = TextOf(data, length);
        break;
    case EXTENSION_VARIABLE_SETS:
        facts->variable_sets += TextOf(data, length);
        break;
    case EXTENSION_MULTIPLE_RESPONSE:
    // Both subtypes go into one text, in the order the file gives them.
    case EXTENSION_MULTIPLE_RESPONSE_EXTENDED:
        facts->multiple_response += TextOf(data, length);
        break;
    case EXTENSION_FILE_ATTRIBUTES:
        ParseAttributes(std::string_view((const char *)data, (size_t)length), 0, &facts->attributes);
        break;
    case EXTENSION_LONG_NAMES:
        walk->long_names += TextOf(data, length);
        break;
    case EXTENSION_VERY_LONG_STRINGS:
        walk->very_long_strings += TextOf(data, length);
        break;
    case EXTENSION_VARIABLE_ATTRIBUTES:
        walk->variable_attributes += TextOf(data, length);
        break;
    case EXTENSION_LONG_STRING_LABELS:
        walk->long_string_labels += TextOf(data, length);
        break;
    case EXTENSION_LONG_STRING_MISSING:
        walk->long_string_missing += TextOf(data, length);
        break;
    default:
        break;
    }
}

/* One value in quotes and its line end: 'text'\n. Writers quote with apostrophes and
   don't escape inside, so the value ends at the last apostrophe before the newline. */
static std::string_view AttributeValue(std::string_view line)
{
    // In 'it's' the outer apostrophes are at 0 and 5, which gives the four characters between
    // them. A line with fewer than two apostrophes is returned whole.
    size_t first = line.find('\'');
    size_t last = line.rfind('\'');
    if (first == std::string_view::npos || last <= first)
        return line;
    return line.substr(first + 1, last - first - 1);
}

// Reads name(values) groups from at up to a '/' or the text's end, adding to attributes; with NULL
// it just finds where they end. The position returned can lie past the text's end when a closing
// parenthesis is missing, so callers must compare it with < and not with ==.
size_t ParseAttributes(std::string_view text, size_t at, std::vector<Attribute> *attributes)
{
    while (at < text.size() && text[at] != '/') {
        size_t open = text.find('(', at);
        // A name with no parenthesis after it gives no attribute, and the rest of the text is
        // given up.
        if (open == std::string_view::npos)
            return text.size();
        Attribute attribute;
        if (attributes != NULL)
            attribute.name = std::string(text.substr(at, open - at));
        at = open + 1;
        while (at < text.size() && text[at] != ')') {
            size_t newline = text.find('\n', at);
            // A value without a line end takes the rest of the text: A('x') still gives x, as
            // AttributeValue cuts at the last apostrophe, and the parsing ends there.
            if (newline == std::string_view::npos)
                newline = text.size();
            if (attributes != NULL)
                attribute.values.push_back(std::string(AttributeValue(text.substr(at, newline - at))));
            at = newline + 1;
        }
        // Steps over the closing parenthesis to the next name or the '/'.
        at++;
        if (attributes != NULL)
            attributes->push_back(std::move(attribute));
    }
    return at;
}
