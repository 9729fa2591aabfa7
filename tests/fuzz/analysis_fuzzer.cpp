/* The analysis over arbitrary file bytes: it must end, stay inside the bytes, and on
   success give regions that tile the file and CRCs that the reference agrees with. */
#include <string.h>

#include "crc/crc32.h"
#include "fuzz_check.h"
#include "sav/byte_reader.h"
#include "sav/sav_analysis.h"

static const char kTarget[] = "analysis";
static const unsigned char kTermination[SAV_TERMINATION_SIZE] = {0xE7, 0x03, 0, 0, 0, 0, 0, 0};

enum { OFFSET_CASE_UNITS = 68, OFFSET_COMPRESSION = 72, END_OF_DATA_CODE = 252, END_OF_DATA_SEARCH = 8 };

static void Expect(bool promise, const char *what)
{
    if (!promise)
        FuzzFail(kTarget, what);
}

/* A word of the header; the caller has seen the analysis succeed, so it lies inside. */
static int32_t Word(const uint8_t *data, size_t size, uint64_t offset)
{
    int32_t value = 0;
    Expect(ReadI32At(data, size, offset, &value), "a header word outside the file");
    return value;
}

static uint32_t ReferenceCrc(const uint8_t *data, uint32_t length)
{
    uint32_t unprocessed = 1;
    uint32_t crc = Crc32Bytewise(data, length, &unprocessed);
    Expect(unprocessed == 0, "the reference CRC left bytes");
    return crc;
}

static void CheckSuccess(const uint8_t *data, size_t size, const SavAnalysis *a)
{
    Expect(a->file_size == size, "file size");
    Expect(a->dictionary_length >= SAV_TERMINATION_SIZE, "dictionary shorter than its termination record");
    Expect(a->data_start == SAV_HEADER_SIZE + a->dictionary_length, "data start");
    Expect(memcmp(data + a->data_start - SAV_TERMINATION_SIZE, kTermination, sizeof kTermination) == 0,
           "no termination record before the data");
    for (size_t p = SAV_HEADER_SIZE; p + SAV_TERMINATION_SIZE < a->data_start; p++)
        Expect(memcmp(data + p, kTermination, sizeof kTermination) != 0, "an earlier termination record");

    Expect(a->tail_distance >= 0 && a->tail_distance < END_OF_DATA_SEARCH, "tail distance out of range");
    Expect((uint64_t)a->data_start + a->data_length + (uint64_t)a->tail_distance == size,
           "regions and tail don't add up to the file");
    int32_t expected_tail = 0;
    if (Word(data, size, OFFSET_COMPRESSION) == 1) {
        for (size_t back = 1; back <= END_OF_DATA_SEARCH; back++) {
            if (data[size - back] == END_OF_DATA_CODE) {
                expected_tail = (int32_t)(back - 1);
                break;
            }
        }
    }
    Expect(a->tail_distance == expected_tail, "tail distance");

    Expect(a->crc_header == ReferenceCrc(data, SAV_HEADER_SIZE), "header CRC");
    Expect(a->crc_dictionary == ReferenceCrc(data + SAV_HEADER_SIZE, a->dictionary_length), "dictionary CRC");
    Expect(a->crc_data == ReferenceCrc(data + a->data_start, a->data_length), "data CRC");

    int32_t case_units = Word(data, size, OFFSET_CASE_UNITS);
    Expect(a->header.case_units == case_units, "case units");
    Expect(a->variable_count >= 0 && (case_units <= 0 ? a->variable_count == 0 : a->variable_count <= case_units),
           "variable count out of range");
    Expect(memcmp(a->header.product_name, data + 4, sizeof a->header.product_name) == 0, "product name");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SavAnalysis analysis;
    memset(&analysis, 0xA5, sizeof analysis);
    int code = AnalyzeSavBytes(data, size, &analysis);
    Expect(code >= SAV_OK && code < SAV_RESULT_COUNT, "result code out of range");
    Expect(code != SAV_ERROR_MAPPING && code != SAV_ERROR_VIEW && code != SAV_ERROR_READ && code != SAV_ERROR_OPEN &&
               code != SAV_ERROR_CRC,
           "a file error from bytes in memory");
    if (size < SAV_MINIMUM_FILE_SIZE)
        Expect(code == SAV_ERROR_SIZE, "a short file not refused by its size");
    else if (memcmp(data, "$FL2", 4) != 0)
        Expect(code == SAV_ERROR_MAGIC, "a foreign file not refused by its magic");
    if (code == SAV_ERROR_NO_TERMINATION) {
        for (size_t p = SAV_HEADER_SIZE; p + SAV_TERMINATION_SIZE <= size; p++)
            Expect(memcmp(data + p, kTermination, sizeof kTermination) != 0, "a termination record not found");
    }
    if (code == SAV_OK)
        CheckSuccess(data, size, &analysis);
    return 0;
}
