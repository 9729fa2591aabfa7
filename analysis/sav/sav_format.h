#ifndef MORVANIK_SAV_FORMAT_H
#define MORVANIK_SAV_FORMAT_H

#include <stdint.h>

/*
 * The layout of an SPSS system file, written once for every reader of it: the magic
 * texts, where the header's fields lie, the record types and the fixed parts of the
 * records, the largest file the format's 32-bit offsets describe. Header offsets count
 * from the start of the file; a record's from its type word.
 */

/* The first 4 bytes: uncompressed and bytecode-compressed files; zlib-compressed ones. */
#define SAV_MAGIC "$FL2"
#define SAV_MAGIC_ZLIB "$FL3"

enum {
    SAV_WORD_SIZE = 4,
    SAV_VALUE_SIZE = 8,              /* a case unit, a missing value, a label's value */
    SAV_MAGIC_SIZE = 4,

    SAV_HEADER_SIZE = 176,           /* covered by the header CRC */
    SAV_OFFSET_MAGIC = 0,
    SAV_OFFSET_PRODUCT_NAME = 4,
    SAV_PRODUCT_NAME_SIZE = 60,
    SAV_OFFSET_LAYOUT_CODE = 64,
    SAV_LAYOUT_CODE_SWAPPED_2 = 0x02000000,   /* layout codes 2 and 3 read from a big-endian file */
    SAV_LAYOUT_CODE_SWAPPED_3 = 0x03000000,
    SAV_OFFSET_CASE_UNITS = 68,
    SAV_OFFSET_COMPRESSION = 72,
    SAV_OFFSET_WEIGHT_INDEX = 76,
    SAV_OFFSET_CASE_COUNT = 80,
    SAV_OFFSET_BIAS = 84,
    SAV_OFFSET_CREATION_DATE = 92,
    SAV_CREATION_DATE_SIZE = 9,
    SAV_OFFSET_CREATION_TIME = 101,
    SAV_CREATION_TIME_SIZE = 8,
    SAV_OFFSET_FILE_LABEL = 109,
    SAV_FILE_LABEL_SIZE = 64,

    /* The header's compression codes. */
    SAV_COMPRESSION_NONE = 0,
    SAV_COMPRESSION_BYTECODE = 1,
    SAV_COMPRESSION_ZLIB = 2,

    /* Bytecode: groups of eight commands, each a unit of the case or one of these. */
    SAV_COMMAND_GROUP_SIZE = 8,
    SAV_COMMAND_PADDING = 0,
    SAV_COMMAND_END = 252,           /* the end of the data */
    SAV_COMMAND_RAW = 253,           /* the unit's 8 bytes follow the group */
    SAV_COMMAND_BLANKS = 254,        /* 8 blanks */
    SAV_COMMAND_SYSMIS = 255,        /* the system-missing value */

    /* A variable record: type, width, label flag, missing-value count, print and write
       formats, short name; then the label's length and text, then the missing values. */
    SAV_VARIABLE_OFFSET_WIDTH = 4,
    SAV_VARIABLE_OFFSET_LABEL_FLAG = 8,
    SAV_VARIABLE_OFFSET_MISSING_COUNT = 12,
    SAV_VARIABLE_OFFSET_PRINT_FORMAT = 16,
    SAV_VARIABLE_OFFSET_WRITE_FORMAT = 20,
    SAV_VARIABLE_OFFSET_NAME = 24,
    SAV_VARIABLE_OFFSET_LABEL_LENGTH = 32,
    SAV_VARIABLE_FIXED_SIZE = 32,
    SAV_SHORT_NAME_SIZE = 8,
    SAV_LABEL_ALIGNMENT = 4,
    SAV_CONTINUATION_WIDTH = -1,     /* the width of a long string's continuation record */
    SAV_LONGEST_SHORT_STRING = 255,  /* the widest string one variable record holds */
    SAV_MISSING_RANGE = -2,
    SAV_MISSING_RANGE_AND_ONE = -3,
    SAV_MOST_DISCRETE_MISSING = 3,

    SAV_SEGMENT_SIZE = 252,          /* bytes of a very long string each full segment holds */

    SAV_VALUE_LABEL_HEADER_SIZE = 8, /* type, count */
    SAV_SMALLEST_VALUE_LABEL = 16,   /* a value, a length byte, padding to 8 */
    SAV_DOCUMENT_LINE_SIZE = 80,
    SAV_EXTENSION_HEADER_SIZE = 16,  /* type, subtype, element size, count */
    SAV_TERMINATION_SIZE = 8,        /* the words 999 and 0 */
    SAV_MINIMUM_FILE_SIZE = SAV_HEADER_SIZE + SAV_TERMINATION_SIZE
};

/* Record types, the first word of each record. */
enum {
    RECORD_VARIABLE = 2,
    RECORD_VALUE_LABELS = 3,
    RECORD_VALUE_LABEL_VARIABLES = 4,
    RECORD_DOCUMENT = 6,
    RECORD_EXTENSION = 7,
    RECORD_TERMINATION = 999
};

/* The subtypes of the extension records (type 7) that the readers interpret. */
enum {
    EXTENSION_MACHINE_INTEGER = 3,
    EXTENSION_MACHINE_FLOAT = 4,
    EXTENSION_VARIABLE_SETS = 5,
    EXTENSION_DATE_INFO = 6,
    EXTENSION_MULTIPLE_RESPONSE = 7,
    EXTENSION_PRODUCT_INFO = 10,
    EXTENSION_DISPLAY = 11,
    EXTENSION_LONG_NAMES = 13,
    EXTENSION_VERY_LONG_STRINGS = 14,
    EXTENSION_CASE_COUNT = 16,
    EXTENSION_FILE_ATTRIBUTES = 17,
    EXTENSION_VARIABLE_ATTRIBUTES = 18,
    EXTENSION_MULTIPLE_RESPONSE_EXTENDED = 19,
    EXTENSION_ENCODING = 20,
    EXTENSION_LONG_STRING_LABELS = 21,
    EXTENSION_LONG_STRING_MISSING = 22
};

/* The largest file the format's 32-bit offsets describe; the report's analysis takes
   nothing larger. */
static const uint64_t SAV_LARGEST_FILE_SIZE = 0xFFFFFFFFu;

#endif
