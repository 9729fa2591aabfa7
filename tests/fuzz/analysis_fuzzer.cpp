/* The analysis over arbitrary file bytes: it must end, stay inside the bytes, and on
   success give regions that tile the file and CRCs that zlib agrees with. */
#include <string.h>

#include <zlib.h>

#include "fuzz_check.h"
#include "sav/byte_reader.h"
#include "sav/sav_analysis.h"

static const char kTarget[] = "analysis";
static const unsigned char kTermination[SAV_TERMINATION_SIZE] = {0xE7, 0x03, 0, 0, 0, 0, 0, 0};
static const unsigned char kBigEndianTermination[SAV_TERMINATION_SIZE] = {0, 0, 0x03, 0xE7, 0, 0, 0, 0};

enum { END_OF_DATA_SEARCH = 8 };

static void Expect(bool promise, const char *what)
{
    if (!promise)
        FuzzFail(kTarget, what);
}

/* A file whose layout code, 2 or 3, reads so only with its bytes swapped has every word
   big-endian. */
static bool BigEndian(const uint8_t *data, size_t size)
{
    int32_t code = 0;
    ReadI32At(data, size, SAV_OFFSET_LAYOUT_CODE, &code);
    return code == SAV_LAYOUT_CODE_SWAPPED_2 || code == SAV_LAYOUT_CODE_SWAPPED_3;
}

/* A word of the header; the caller has seen the analysis succeed, so it lies inside. */
static int32_t Word(const uint8_t *data, size_t size, uint64_t offset)
{
    int32_t value = 0;
    Expect(ReadI32InAt(data, size, offset, BigEndian(data, size), &value), "a header word outside the file");
    return value;
}

/* zlib's CRC-32 of the same bytes; an empty region is FFFFFFFF by the program's own
   convention, where zlib gives 0. */
static uint32_t ZlibCrc(const uint8_t *data, uint32_t length)
{
    if (length == 0)
        return 0xFFFFFFFFu;
    return (uint32_t)crc32(crc32(0L, Z_NULL, 0), data, (uInt)length);
}

/* Whether any of count bytes at data is the end-of-data code. */
static bool HoldsEndCode(const uint8_t *data, size_t count)
{
    return memchr(data, SAV_COMMAND_END, count) != NULL;
}

static void CheckSuccess(const uint8_t *data, size_t size, const SavAnalysis *a)
{
    Expect(a->file_size == size, "file size");
    Expect(a->dictionary_length >= SAV_TERMINATION_SIZE, "dictionary shorter than its termination record");
    Expect(a->data_start == SAV_HEADER_SIZE + a->dictionary_length, "data start");
    Expect(a->data_start <= size && a->data_length <= size - a->data_start, "data beyond the end of the file");
    const unsigned char *termination = BigEndian(data, size) ? kBigEndianTermination : kTermination;
    Expect(a->header.big_endian == BigEndian(data, size), "the byte order");
    Expect(memcmp(data + a->data_start - SAV_TERMINATION_SIZE, termination, SAV_TERMINATION_SIZE) == 0,
           "no termination record before the data");
    for (size_t p = SAV_HEADER_SIZE; p + SAV_TERMINATION_SIZE < a->data_start; p++)
        Expect(memcmp(data + p, termination, SAV_TERMINATION_SIZE) != 0, "an earlier termination record");

    /* The regions tile the file: header, dictionary, data, and at most 7 bytes after an
       end-of-data code, none of them another one. */
    Expect(a->tail_distance >= 0 && a->tail_distance < END_OF_DATA_SEARCH, "tail distance out of range");
    uint64_t data_end = (uint64_t)a->data_start + a->data_length;
    Expect(data_end + (uint64_t)a->tail_distance == size, "regions and tail don't add up to the file");
    if (data_end + (uint64_t)a->tail_distance != size)
        return;
    bool compressed = Word(data, size, SAV_OFFSET_COMPRESSION) == 1;
    bool data_end_is_code = a->data_length > 0 && data[data_end - 1] == SAV_COMMAND_END;
    Expect(!HoldsEndCode(data + data_end, (size_t)a->tail_distance), "an end-of-data code after the data end");
    if (!compressed)
        Expect(a->tail_distance == 0, "a tail after uncompressed data");
    if (compressed)
        Expect(data_end_is_code == HoldsEndCode(data + size - END_OF_DATA_SEARCH, END_OF_DATA_SEARCH),
               "the data end at an end-of-data code when, and only when, the last 8 bytes hold one");
    if (a->tail_distance > 0)
        Expect(data_end_is_code, "a tail that follows no end-of-data code");

    Expect(a->crc_header == ZlibCrc(data, SAV_HEADER_SIZE), "header CRC");
    Expect(a->crc_dictionary == ZlibCrc(data + SAV_HEADER_SIZE, a->dictionary_length), "dictionary CRC");
    Expect(a->crc_data == ZlibCrc(data + a->data_start, a->data_length), "data CRC");

    int32_t case_units = Word(data, size, SAV_OFFSET_CASE_UNITS);
    Expect(a->header.case_units == case_units, "case units");
    /* A case size that says nothing leaves the count to the variable records, each 32 bytes. */
    bool unknown = case_units == 0 || case_units == -1;
    int64_t most = unknown ? (int64_t)(size - SAV_HEADER_SIZE) / 32 : case_units < 0 ? 0 : case_units;
    Expect(a->variable_count >= 0 && a->variable_count <= most, "variable count out of range");
    Expect(memcmp(a->header.product_name, data + 4, sizeof a->header.product_name) == 0, "product name");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SavAnalysis analysis;
    memset(&analysis, 0xA5, sizeof analysis);
    SavAnalysisOptions options = {};
    options.reading = SAV_READ_BYTES;
    options.bytes = data;
    options.size = size;
    int code = AnalyzeSav(&options, &analysis);
    Expect(code >= SAV_OK && code < SAV_RESULT_COUNT, "result code out of range");
    Expect(code != SAV_ERROR_MAPPING && code != SAV_ERROR_VIEW && code != SAV_ERROR_READ && code != SAV_ERROR_OPEN &&
               code != SAV_ERROR_CRC,
           "a file error from bytes in memory");
    if (size < SAV_MINIMUM_FILE_SIZE)
        Expect(code == SAV_ERROR_SIZE, "a short file not refused by its size");
    else if (memcmp(data, SAV_MAGIC, SAV_MAGIC_SIZE) != 0 && memcmp(data, SAV_MAGIC_ZLIB, SAV_MAGIC_SIZE) != 0)
        Expect(code == SAV_ERROR_MAGIC, "a foreign file not refused by its magic");
    if (code == SAV_ERROR_NO_TERMINATION) {
        const unsigned char *termination = BigEndian(data, size) ? kBigEndianTermination : kTermination;
        for (size_t p = SAV_HEADER_SIZE; p + SAV_TERMINATION_SIZE <= size; p++)
            Expect(memcmp(data + p, termination, SAV_TERMINATION_SIZE) != 0, "a termination record not found");
    }
    if (code == SAV_OK)
        CheckSuccess(data, size, &analysis);
    return 0;
}
