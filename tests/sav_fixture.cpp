/*
 * Builds SPSS system files in memory for the tests, writes them to disk and hands them to the
 * analysis. BuildSav is the centre: it fills a header by offset, then appends records, other
 * bytes, termination and data in file order. The other builders go through it, so the layout is
 * stated once. The hexadecimal functions turn values into text that tests can show.
 */
#include "sav_fixture.h"

#include <stdio.h>
#include <string.h>

#include <gtest/gtest.h>

#include "sav/sav_analysis.h"
#include "test_folder.h"

/* Here, where every test program that writes fixture files links it in. */
static const bool kFolderPerTest = InstallFolderPerTest();

void PutWord(Bytes *bytes, int32_t value)
{
    // The unsigned copy makes the shifts well defined for negative values, and shifting gives
    // little-endian bytes on any host: -1 becomes FF FF FF FF, 2 becomes 02 00 00 00.
    uint32_t v = (uint32_t)value;
    for (int i = 0; i < 4; i++)
        bytes->push_back((unsigned char)(v >> (8 * i)));
}

void SetWord(Bytes *bytes, size_t offset, int32_t value)
{
    uint32_t v = (uint32_t)value;
    for (int i = 0; i < 4; i++)
        (*bytes)[offset + i] = (unsigned char)(v >> (8 * i));
}

static void PutText(Bytes *bytes, size_t offset, const std::string &text, size_t size)
{
    // Text longer than size is cut and shorter text filled with blanks, so the neighbouring fields
    // stay as they were.
    for (size_t i = 0; i < size; i++)
        (*bytes)[offset + i] = i < text.size() ? (unsigned char)text[i] : (unsigned char)' ';
}

static void PutRecord(Bytes *bytes, const SavVariableRecord &record, size_t index)
{
    PutWord(bytes, RECORD_VARIABLE);
    PutWord(bytes, record.type);
    PutWord(bytes, record.label_flag);
    PutWord(bytes, record.missing_count);
    PutWord(bytes, 0x050800);  /* print format F8.5 */
    PutWord(bytes, 0x050800);  /* write format */
    char name[32];
    // The remainder keeps the number within seven digits, so the name is eight characters: index
    // 12 gives V12 and five blanks.
    if (record.name.empty())
        snprintf(name, sizeof name, "V%-7u", (unsigned)(index % 10000000));
    else
        snprintf(name, sizeof name, "%-8.8s", record.name.c_str());
    bytes->insert(bytes->end(), name, name + 8);
    if (record.label_flag == 1) {
        // The word can disagree with the label, whose own bytes follow in full. A label_length of
        // -1 means the label's size, unless raw_label_length is set; then -1 itself is written.
        int32_t length = record.raw_label_length || record.label_length >= 0 ? record.label_length
                                                                              : (int32_t)record.label.size();
        PutWord(bytes, length);
        // Rounds up to a multiple of 4: 5 becomes 8, 8 stays 8 and 0 adds nothing.
        size_t padded = (record.label.size() + 3) & ~(size_t)3;
        for (size_t i = 0; i < padded; i++)
            bytes->push_back(i < record.label.size() ? (unsigned char)record.label[i] : ' ');
    }
    // A count of -3 writes three values as 3 does, the first of eight bytes 0x10, the second of
    // 0x11.
    int32_t missing = record.missing_count < 0 ? -record.missing_count : record.missing_count;
    for (int32_t i = 0; i < missing; i++)
        for (int k = 0; k < 8; k++)
            bytes->push_back((unsigned char)(0x10 + i));
}

Bytes BuildSav(const SavFixture &fixture)
{
    Bytes bytes(SAV_HEADER_SIZE, 0);
    PutText(&bytes, SAV_OFFSET_MAGIC, fixture.magic, SAV_MAGIC_SIZE);
    PutText(&bytes, SAV_OFFSET_PRODUCT_NAME, fixture.product, SAV_PRODUCT_NAME_SIZE);
    SetWord(&bytes, SAV_OFFSET_LAYOUT_CODE, 2);
    // Continuation records count too, since each is an element of records.
    SetWord(&bytes, SAV_OFFSET_CASE_UNITS, fixture.case_units_given ? fixture.case_units : (int32_t)fixture.records.size());
    SetWord(&bytes, SAV_OFFSET_COMPRESSION, fixture.compression);
    SetWord(&bytes, SAV_OFFSET_WEIGHT_INDEX, fixture.weight_index);
    SetWord(&bytes, SAV_OFFSET_CASE_COUNT, fixture.case_count);
    PutText(&bytes, SAV_OFFSET_CREATION_DATE, fixture.creation_date, SAV_CREATION_DATE_SIZE);
    PutText(&bytes, SAV_OFFSET_CREATION_TIME, fixture.creation_time, SAV_CREATION_TIME_SIZE);
    PutText(&bytes, SAV_OFFSET_FILE_LABEL, "MORVANIK FIXTURE FILE LABEL", SAV_FILE_LABEL_SIZE);
    for (size_t i = 0; i < fixture.records.size(); i++)
        PutRecord(&bytes, fixture.records[i], i);
    bytes.insert(bytes.end(), fixture.other.begin(), fixture.other.end());
    if (fixture.terminated) {
        PutWord(&bytes, RECORD_TERMINATION);
        PutWord(&bytes, 0);
    }
    bytes.insert(bytes.end(), fixture.data.begin(), fixture.data.end());
    return bytes;
}

size_t RecordsEnd(const SavFixture &fixture)
{
    // With everything after the records emptied, the file's length is the offset: two records
    // without labels or missing values give 176 + 2 * 32 = 240.
    SavFixture records_only = fixture;
    records_only.other.clear();
    records_only.terminated = false;
    records_only.data.clear();
    return BuildSav(records_only).size();
}

std::vector<SavVariableRecord> StringVariable(int32_t width)
{
    std::vector<SavVariableRecord> records(1);
    records[0].type = width;
    // The first record covers 8 bytes and each continuation 8 more: width 20 gives two
    // continuations, width 8 none.
    for (int32_t used = 8; used < width; used += 8) {
        SavVariableRecord continuation;
        continuation.type = -1;
        records.push_back(continuation);
    }
    return records;
}

Bytes SeveralPages(int32_t compression)
{
    const size_t page = 4096;
    SavFixture fixture;
    fixture.compression = compression;
    fixture.records.resize(2);
    fixture.data.assign(3 * page, 0x5A);
    fixture.data.back() = compression == 1 ? 252 : 0x5A;
    return BuildSav(fixture);
}

std::string WriteTempFile(const std::string &name, const Bytes &bytes)
{
    (void)kFolderPerTest;
    std::string path = testing::TempDir() + name;
    FILE *file = fopen(path.c_str(), "wb");
    if (file == NULL)
        return path;
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return path;
}

std::string WriteFilledSav(const std::string &name, size_t data_bytes, uint64_t *size)
{
    SavFixture fixture;
    fixture.compression = 1;
    fixture.records = std::vector<SavVariableRecord>(1);
    fixture.data.assign(data_bytes, 0x01);
    // The size comes to 176 + 32 + 8 + data_bytes.
    Bytes bytes = BuildSav(fixture);
    *size = bytes.size();
    return WriteTempFile(name, bytes);
}

std::string HexBytes(const std::string &text)
{
    std::string hex;
    char pair[4];
    // Read as plain char, a byte such as E9 could be negative and print as FFFFFFE9.
    for (unsigned char c : text) {
        snprintf(pair, sizeof pair, "%02X ", c);
        hex += pair;
    }
    return hex;
}

void AppendToString(const char *text, void *context)
{
    static_cast<std::string *>(context)->append(text);
}

std::string Hex(uint32_t value)
{
    char text[16];
    snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string Hex64(uint64_t value)
{
    char text[24];
    snprintf(text, sizeof text, "0x%016llX", (unsigned long long)value);
    return text;
}

std::string DoubleBits(double value)
{
    uint64_t bits;
    // Copies the bits without converting the number: 1.0 gives 0x3FF0000000000000.
    memcpy(&bits, &value, sizeof bits);
    return Hex64(bits);
}

std::string Hex8(uint32_t value)
{
    char text[16];
    snprintf(text, sizeof text, "%08X", value);
    return text;
}

void WriteFileAt(const std::string &path, const Bytes &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    // A failed ASSERT_NE leaves only this function, so the caller goes on with the failure
    // recorded.
    ASSERT_NE(file, (FILE *)NULL) << path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

int AnalyzePathMapped(const std::string &path, SavAnalysis *analysis)
{
    SavAnalysisOptions options = {};
    options.reading = SAV_READ_MAPPED;
    options.path = path.c_str();
    return AnalyzeSav(&options, analysis);
}

int AnalyzeHeldBytes(const unsigned char *bytes, uint64_t size, SavAnalysis *analysis)
{
    SavAnalysisOptions options = {};
    options.reading = SAV_READ_BYTES;
    options.bytes = bytes;
    options.size = size;
    return AnalyzeSav(&options, analysis);
}
