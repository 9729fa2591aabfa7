#include "report/report.h"

#include <string.h>

#include "platform/full_path.h"

/* A piece of report text under construction, never longer than its buffer allows. */
struct Piece {
    char text[REPORT_PIECE_SIZE];
    size_t length;
};

static void ClearPiece(Piece *piece)
{
    memset(piece->text, 0, sizeof piece->text);
    piece->length = 0;
}

static void AddBytes(Piece *piece, const char *bytes, size_t count)
{
    size_t room = sizeof piece->text - 1 - piece->length;
    if (count > room)
        count = room;
    memcpy(piece->text + piece->length, bytes, count);
    piece->length += count;
}

static void AddText(Piece *piece, const char *text) { AddBytes(piece, text, strlen(text)); }

/* A header text of size bytes, up to its first zero byte. */
static void AddField(Piece *piece, const char *field, size_t size)
{
    const void *zero = memchr(field, '\0', size);
    AddBytes(piece, field, zero == NULL ? size : (size_t)((const char *)zero - field));
}

static void AddDecimal(Piece *piece, int32_t value)
{
    char text[DECIMAL_TEXT_SIZE];
    AddText(piece, FormatDecimal(value, text, sizeof text));
}

static void AddUnsigned(Piece *piece, uint32_t value)
{
    char text[DECIMAL_TEXT_SIZE];
    AddText(piece, FormatDecimalUnsigned(value, text, sizeof text));
}

static void AddHex8(Piece *piece, uint32_t value)
{
    char text[HEX8_TEXT_SIZE];
    AddText(piece, FormatHex8(value, text, sizeof text));
}

static void Deliver(Piece *piece, ReportAppend append, void *context)
{
    append(piece->text, context);
    ClearPiece(piece);
}

static const char kLineEnd[] = "\r\n";

/* The full path, or the path as given when its full form is longer than 255 characters. */
static void AddPathPiece(Piece *piece, const char *path)
{
    AddText(piece, kLineEnd);
    char full[FULL_PATH_SIZE];
    AddText(piece, GetFullPath(path, full, sizeof full) > 0 ? full : path);
    AddText(piece, "\r\n\r\n");
}

static void AddHeaderPiece(Piece *piece, const SavAnalysis *analysis)
{
    const SavHeaderFacts *header = &analysis->header;
    AddField(piece, header->product_name, sizeof header->product_name);
    AddText(piece, "\r\ncreation date        ");
    AddField(piece, header->creation_date, sizeof header->creation_date);
    AddText(piece, "\r\ncreation time        ");
    AddField(piece, header->creation_time, sizeof header->creation_time);
    AddText(piece, "\r\nnumber of cases      ");
    /* Only -1 says the writer left the count out; any other value stands as written. */
    if (header->case_count == -1)
        AddText(piece, "no information");
    else
        AddDecimal(piece, header->case_count);
    AddText(piece, "\r\nnumber of variables  ");
    AddDecimal(piece, analysis->variable_count);
    AddText(piece, "\r\ncase size            ");
    /* The product is taken modulo 2^32, as a 32-bit multiplication gives it. */
    AddDecimal(piece, (int32_t)((uint32_t)header->case_units * 8u));
    AddText(piece, " bytes");
}

static void AddLayoutPiece(Piece *piece, const SavAnalysis *analysis)
{
    AddText(piece, "\r\nfile size            ");
    AddUnsigned(piece, analysis->file_size);
    AddText(piece, " bytes");
    /* The index as the header holds it: the weight variable's first 8-byte unit in a
       case, not its number among the variables. */
    if (analysis->header.weight_index != 0) {
        AddText(piece, "\r\nindex of weight variable  ");
        AddDecimal(piece, analysis->header.weight_index);
    } else {
        AddText(piece, "\r\ndata are unweighted");
    }
    /* Bytecode (1), and zlib (2) in a $FL3 file, are compressed; any other code stands
       for uncompressed data, as it always has. */
    int32_t compression = analysis->header.compression;
    bool compressed = compression == 1 || (compression == 2 && analysis->header.zlib);
    AddText(piece, compressed ? "\r\ndata are compressed\r\n" : "\r\ndata are uncompressed\r\n");
}

/* "CRC32 of <region>  1A2B3C4D (length: n bytes)", after a line end. */
static void AddChecksumLine(Piece *piece, const char *label, uint32_t crc, uint32_t length)
{
    AddText(piece, label);
    AddHex8(piece, crc);
    AddText(piece, " (length: ");
    AddUnsigned(piece, length);
    AddText(piece, " bytes)");
}

static void AddChecksumPiece(Piece *piece, const SavAnalysis *analysis)
{
    AddChecksumLine(piece, "\r\nCRC32 of header      ", analysis->crc_header, SAV_HEADER_SIZE);
    AddChecksumLine(piece, "\r\nCRC32 of dictionary  ", analysis->crc_dictionary, analysis->dictionary_length);
    AddChecksumLine(piece, "\r\nCRC32 of data        ", analysis->crc_data, analysis->data_length);
    AddText(piece, "\r\n\r\nfile offset of begin data        ");
    AddHex8(piece, analysis->data_start);
    AddText(piece, "\r\ndistance end data from end file  ");
    AddDecimal(piece, analysis->tail_distance);
    AddText(piece, " bytes\r\n");
}

/* The pieces after the path's. */
static void FormatReportBody(const SavAnalysis *analysis, ReportAppend append, void *context)
{
    Piece piece;
    ClearPiece(&piece);
    AddHeaderPiece(&piece, analysis);
    Deliver(&piece, append, context);
    AddLayoutPiece(&piece, analysis);
    Deliver(&piece, append, context);
    AddChecksumPiece(&piece, analysis);
    Deliver(&piece, append, context);
}

void FormatReport(const SavAnalysis *analysis, const char *path, ReportAppend append, void *context)
{
    Piece piece;
    ClearPiece(&piece);
    AddPathPiece(&piece, path);
    Deliver(&piece, append, context);
    FormatReportBody(analysis, append, context);
}

void FormatNamedReport(const SavAnalysis *analysis, const char *name, ReportAppend append, void *context)
{
    /* The name may be longer than a piece, so it goes on its own. */
    append(kLineEnd, context);
    append(name, context);
    append("\r\n\r\n", context);
    FormatReportBody(analysis, append, context);
}

/* Writes the digits of magnitude, with a minus sign before them if negative is set. */
static char *WriteDecimal(uint32_t magnitude, bool negative, char *text, size_t size)
{
    char digits[DECIMAL_TEXT_SIZE];
    size_t count = 0;
    do {
        digits[count++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        digits[count++] = '-';
    if (size == 0)
        return text;
    size_t length = 0;
    while (count > 0 && length + 1 < size)
        text[length++] = digits[--count];
    text[length] = '\0';
    return text;
}

char *FormatDecimal(int32_t value, char *text, size_t size)
{
    /* Negating in unsigned arithmetic keeps -2147483648 exact. */
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    return WriteDecimal(magnitude, value < 0, text, size);
}

char *FormatDecimalUnsigned(uint32_t value, char *text, size_t size)
{
    return WriteDecimal(value, false, text, size);
}

char *FormatHex8(uint32_t value, char *text, size_t size)
{
    static const char kDigits[] = "0123456789ABCDEF";
    if (size == 0)
        return text;
    size_t length = 0;
    /* Most significant nibble first. */
    for (int shift = 32 - 4; shift >= 0 && length + 1 < size; shift -= 4)
        text[length++] = kDigits[(value >> shift) & 0xFu];
    text[length] = '\0';
    return text;
}
