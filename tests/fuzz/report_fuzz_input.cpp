/*
 * Turns a flat run of bytes into a SavAnalysis and a path, and turns them back into such bytes.
 * Nothing in the bytes marks where a field begins, so the reading and the writing function must go
 * through the same fields in the same order and widths; a field added to one has to be added to
 * the other at the same place. Reading moves one ByteReader forward and fills up with zeros once
 * the input runs out, while the path takes what remains after the fixed fields.
 */
#include "report_fuzz_input.h"

#include <string.h>

#include "sav/byte_reader.h"

enum { WORD_SIZE = 4 };

/* What is left of the input, up to count bytes, and zeros for the rest: every input
   means some analysis, however short. */
static void ReadPadded(ByteReader *reader, void *into, size_t count)
{
    // Zeroing first is what supplies the missing bytes: with 34 12 left and a word wanted, the
    // buffer holds 34 12 00 00, which is 0x1234.
    memset(into, 0, count);
    // Can't wrap, because the reads here ask for no more than is left.
    uint64_t left = reader->size - reader->offset;
    ReadBytes(reader, into, count < left ? count : left);
}

static uint32_t ReadUnsigned(ByteReader *reader)
{
    unsigned char b[WORD_SIZE];
    ReadPadded(reader, b, sizeof b);
    return LoadU32(b);
}

// Keeps the bit pattern: FF FF FF FF becomes -1.
static int32_t ReadSigned(ByteReader *reader) { return (int32_t)ReadUnsigned(reader); }

void ReadReportInput(const uint8_t *data, size_t size, SavAnalysis *analysis, char *path, size_t path_size)
{
    ByteReader reader = MakeByteReader(data, size, 0);
    SavHeaderFacts *header = &analysis->header;
    analysis->file_size = ReadUnsigned(&reader);
    // Fills the field to its full width; no terminator is added, so the text may have none.
    ReadPadded(&reader, header->product_name, sizeof header->product_name);
    header->case_units = ReadSigned(&reader);
    header->compression = ReadSigned(&reader);
    header->weight_index = ReadSigned(&reader);
    header->case_count = ReadSigned(&reader);
    uint8_t flags = 0;
    ReadPadded(&reader, &flags, sizeof flags);
    // The other six bits of the byte are ignored.
    header->zlib = (flags & FLAG_ZLIB) != 0;
    header->big_endian = (flags & FLAG_BIG_ENDIAN) != 0;
    ReadPadded(&reader, header->creation_date, sizeof header->creation_date);
    ReadPadded(&reader, header->creation_time, sizeof header->creation_time);
    analysis->dictionary_length = ReadUnsigned(&reader);
    analysis->data_start = ReadUnsigned(&reader);
    analysis->data_length = ReadUnsigned(&reader);
    analysis->tail_distance = ReadSigned(&reader);
    analysis->crc_header = ReadUnsigned(&reader);
    analysis->crc_dictionary = ReadUnsigned(&reader);
    analysis->crc_data = ReadUnsigned(&reader);
    analysis->variable_count = ReadSigned(&reader);

    size_t left = (size_t)(size - reader.offset);
    // Keeps one byte for the terminator, so path_size must be at least 1; at 0 the subtraction
    // would wrap. Input beyond the limit is dropped.
    size_t length = left < path_size - 1 ? left : path_size - 1;
    ReadBytes(&reader, path, length);
    path[length] = '\0';
}

// Shifts out the low byte first, whatever the machine's byte order: 0x1234 gives 34 12 00 00.
static void PutUnsigned(std::string *out, uint32_t value)
{
    for (int i = 0; i < WORD_SIZE; i++)
        out->push_back((char)(value >> (8 * i)));
}

// The path goes in whole and without a terminator; ReadReportInput cuts it to its buffer.
std::string WriteReportInput(const SavAnalysis &analysis, const std::string &path)
{
    const SavHeaderFacts &header = analysis.header;
    std::string out;
    PutUnsigned(&out, analysis.file_size);
    // The explicit size writes the full field, zero bytes included, which keeps the later fields
    // at their places.
    out.append(header.product_name, sizeof header.product_name);
    PutUnsigned(&out, (uint32_t)header.case_units);
    PutUnsigned(&out, (uint32_t)header.compression);
    PutUnsigned(&out, (uint32_t)header.weight_index);
    PutUnsigned(&out, (uint32_t)header.case_count);
    out.push_back((char)((header.zlib ? FLAG_ZLIB : 0) | (header.big_endian ? FLAG_BIG_ENDIAN : 0)));
    out.append(header.creation_date, sizeof header.creation_date);
    out.append(header.creation_time, sizeof header.creation_time);
    PutUnsigned(&out, analysis.dictionary_length);
    PutUnsigned(&out, analysis.data_start);
    PutUnsigned(&out, analysis.data_length);
    PutUnsigned(&out, (uint32_t)analysis.tail_distance);
    PutUnsigned(&out, analysis.crc_header);
    PutUnsigned(&out, analysis.crc_dictionary);
    PutUnsigned(&out, analysis.crc_data);
    PutUnsigned(&out, (uint32_t)analysis.variable_count);
    out += path;
    return out;
}
