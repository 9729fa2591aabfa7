/*
 * Checks that a file or buffer is an SPSS system file, then measures its parts and takes a CRC-32
 * of each. AnalyzeSavFile opens and maps a path, AnalyzeSavBytes takes memory the caller holds;
 * both refuse a bad size or magic, then meet in AnalyzeMapped. That finds the termination record,
 * splits the bytes there into header, dictionary and data, and counts the variables. The caller's
 * result is written only on success.
 */
#include "sav_analysis.h"

#include <string.h>

#include "crc32.h"
#include "file_access.h"
#include "termination_scan.h"

/* Offsets into the header, and into a variable record counted from its type word. */
enum {
    OFFSET_MAGIC = 0,
    OFFSET_PRODUCT_NAME = 4,
    OFFSET_CASE_UNITS = 68,
    OFFSET_COMPRESSION = 72,
    OFFSET_WEIGHT_INDEX = 76,
    OFFSET_CASE_COUNT = 80,
    OFFSET_CREATION_DATE = 92,
    OFFSET_CREATION_TIME = 101,
    // The walk over the variable records stands on each record's second word, 4 bytes past the
    // type word, and the offsets below count from there: the label flag, 8 bytes into the record,
    // is at 4.
    OFFSET_FIRST_TYPE_WORD = SAV_HEADER_SIZE + 4,
    RECORD_LABEL_FLAG = 4,
    RECORD_MISSING_COUNT = 8,
    RECORD_LABEL_LENGTH = 28,
    RECORD_FIXED_SIZE = 32,
    CONTINUATION_TYPE = -1,
    COMPRESSED = 1,
    END_OF_DATA_CODE = 252,
    END_OF_DATA_SEARCH = 8,
    WORD_SIZE = 4
};

static const char kMagic[] = "$FL2";
static const uint64_t kLargestFileSize = 0xFFFFFFFFu;

// Indexed by result code, so the order must follow the codes' values; a code added without its
// text would leave NULL here.
static const char *const kResultMessages[SAV_RESULT_COUNT] = {
    "",
    "ERROR 1  File open error",
    "ERROR 2  Not a SPSS file",
    "ERROR 3  File read error",
    "ERROR 4  Seems not to be a SPSS file",
    "ERROR 5  Unable to create file mapping",
    "ERROR 6  Unable to map view of file",
    "ERROR 7  Corrupt file: dictionary termination record not found",
    "ERROR 8  File read error while computing CRC32",
};

const char *SavResultMessage(int code)
{
    if (code <= SAV_OK || code >= SAV_RESULT_COUNT)
        return kResultMessages[SAV_OK];
    return kResultMessages[code];
}

/* Every word of the file is little-endian, whatever the host's order. */
static int32_t ReadWord(const unsigned char *bytes, uint64_t offset)
{
    unsigned char b[WORD_SIZE];
    memcpy(b, bytes + offset, sizeof b);
    return (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
}

/* True when a word at offset lies wholly inside size bytes. */
static bool WordFits(uint64_t offset, uint64_t size)
{
    // The subtraction comes only after offset <= size holds, so it can't wrap, as offset +
    // WORD_SIZE could.
    return offset <= size && WORD_SIZE <= size - offset;
}

static void ReadHeaderFacts(const unsigned char *header_copy, SavHeaderFacts *facts)
{
    memcpy(facts->product_name, header_copy + OFFSET_PRODUCT_NAME, sizeof facts->product_name);
    facts->case_units = ReadWord(header_copy, OFFSET_CASE_UNITS);
    facts->compression = ReadWord(header_copy, OFFSET_COMPRESSION);
    facts->weight_index = ReadWord(header_copy, OFFSET_WEIGHT_INDEX);
    facts->case_count = ReadWord(header_copy, OFFSET_CASE_COUNT);
    memcpy(facts->creation_date, header_copy + OFFSET_CREATION_DATE, sizeof facts->creation_date);
    memcpy(facts->creation_time, header_copy + OFFSET_CREATION_TIME, sizeof facts->creation_time);
}

/*
 * Visits case_units variable records and counts those that aren't continuations.
 * The dictionary is trusted no further than the file: a record that would be read
 * past the end, a negative label length, or a walk that passes the start of the
 * data all give 0. Positions are 64-bit so no record can wrap them around.
 */
static int32_t CountVariables(const unsigned char *bytes, uint64_t size, int32_t case_units, uint64_t data_start)
{
    if (case_units <= 0)
        return 0;
    // Starts at one variable per case unit and takes one off for each continuation: a string of
    // width 20 fills three units, one record and two continuations, and counts as 1.
    int32_t count = case_units;
    uint64_t q = OFFSET_FIRST_TYPE_WORD;
    for (int32_t round = 0; round < case_units; round++) {
        if (!WordFits(q, size))
            return 0;
        if (ReadWord(bytes, q) == CONTINUATION_TYPE) {
            count--;
            q += RECORD_FIXED_SIZE;
        } else {
            if (!WordFits(q + RECORD_MISSING_COUNT, size))
                return 0;
            uint64_t label_part = 0;
            if (ReadWord(bytes, q + RECORD_LABEL_FLAG) == 1) {
                if (!WordFits(q + RECORD_LABEL_LENGTH, size))
                    return 0;
                int32_t label_length = ReadWord(bytes, q + RECORD_LABEL_LENGTH);
                if (label_length < 0)
                    return 0;
                // The text is padded to a multiple of 4 and its length word added: length 5 gives
                // 8 + 4 = 12.
                label_part = (((uint64_t)label_length + 3) & ~(uint64_t)3) + WORD_SIZE;
            }
            // Widened before the negation, as the lowest 32-bit value has no positive counterpart.
            // The sign is dropped because ranges are stored as negative counts: -3 stands for
            // three values, 24 bytes.
            int64_t missing = ReadWord(bytes, q + RECORD_MISSING_COUNT);
            uint64_t missing_part = (uint64_t)(missing < 0 ? -missing : missing) * 8;
            q += missing_part + label_part + RECORD_FIXED_SIZE;
        }
        // Each round moves q on by at least 32 bytes, so this also ends the walk early when
        // case_units is absurdly large.
        if (q > data_start)
            return 0;
    }
    return count;
}

/* Steps from the termination scan on, over the whole file in memory. */
static int AnalyzeMapped(const unsigned char *bytes, uint32_t size, const unsigned char *header_copy,
                         SavAnalysis *analysis)
{
    uint32_t termination;
    if (!FindTerminationRecord(bytes, size, SAV_HEADER_SIZE, &termination))
        return SAV_ERROR_NO_TERMINATION;

    SavAnalysis result;
    memset(&result, 0, sizeof result);
    result.file_size = size;
    ReadHeaderFacts(header_copy, &result.header);
    result.data_start = termination + SAV_TERMINATION_SIZE;
    result.dictionary_length = result.data_start - SAV_HEADER_SIZE;

    uint32_t data_end = size - 1;
    // In compressed data the last 252 among the final 8 bytes ends the data. If it is fourth from
    // the end, back is 4, data_end is size - 4 and tail_distance 3. Where none is found, the data
    // run to the end of the file and the distance stays 0.
    if (ReadWord(bytes, OFFSET_COMPRESSION) == COMPRESSED) {
        for (uint32_t back = 1; back <= END_OF_DATA_SEARCH; back++) {
            if (bytes[size - back] == END_OF_DATA_CODE) {
                data_end = size - back;
                result.tail_distance = (int32_t)(back - 1);
                break;
            }
        }
    }
    /* The bytes searched never reach before the termination record, which holds no 252. */
    result.data_length = data_end + 1 - result.data_start;

    uint32_t unprocessed;
    // A byte left unprocessed in any region makes total fall short of size, so one comparison at
    // the end covers all three CRCs.
    uint64_t total = size;
    result.crc_header = Crc32Region(bytes, SAV_HEADER_SIZE, &unprocessed);
    total -= unprocessed;
    result.crc_dictionary = Crc32Region(bytes + SAV_HEADER_SIZE, result.dictionary_length, &unprocessed);
    total -= unprocessed;
    result.crc_data = Crc32Region(bytes + result.data_start, result.data_length, &unprocessed);
    total -= unprocessed;
    if (total != size)
        return SAV_ERROR_CRC;

    result.variable_count = CountVariables(bytes, size, result.header.case_units, result.data_start);
    *analysis = result;
    return SAV_OK;
}

static bool IsTooSmallOrLarge(uint64_t size)
{
    return size < SAV_MINIMUM_FILE_SIZE || size > kLargestFileSize;
}

static bool HasMagic(const unsigned char *header_copy)
{
    return memcmp(header_copy + OFFSET_MAGIC, kMagic, sizeof kMagic - 1) == 0;
}

int AnalyzeSavBytes(const unsigned char *bytes, uint64_t size, SavAnalysis *analysis)
{
    // The size is tested before the magic: it assures that the header's bytes are there to read,
    // and that size fits the 32 bits it is cast to below.
    if (bytes == NULL || IsTooSmallOrLarge(size))
        return SAV_ERROR_SIZE;
    if (!HasMagic(bytes))
        return SAV_ERROR_MAGIC;
    return AnalyzeMapped(bytes, (uint32_t)size, bytes, analysis);
}

// Each step runs only while code is SAV_OK, so the first failure is the one returned. The magic is
// checked on a header read beforehand, so a file without it is never mapped. SavFileRelease is
// reached whatever failed.
int AnalyzeSavFile(const char *path, SavAnalysis *analysis)
{
    SavFile file = {};
    unsigned char header_copy[SAV_HEADER_COPY_SIZE];
    int code = SavFileOpen(path, &file);
    if (code == SAV_OK)
        code = SavFileGetSize(&file);
    if (code == SAV_OK && IsTooSmallOrLarge(file.size))
        code = SAV_ERROR_SIZE;
    if (code == SAV_OK)
        code = SavFileReadStart(&file, header_copy, sizeof header_copy);
    if (code == SAV_OK && !HasMagic(header_copy))
        code = SAV_ERROR_MAGIC;
    if (code == SAV_OK)
        code = SavFileMap(&file);
    if (code == SAV_OK)
        code = AnalyzeMapped(file.view, (uint32_t)file.size, header_copy, analysis);
    SavFileRelease(&file);
    return code;
}
