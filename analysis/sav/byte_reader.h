#ifndef MORVANIK_BYTE_READER_H
#define MORVANIK_BYTE_READER_H

#include <stdint.h>
#include <string.h>

/*
 * The one way the core reads a file's bytes: little-endian words, whatever the host's
 * order, each read checked against the size first. Nothing is aligned in a system file,
 * so every word is assembled from bytes; mapped bytes are never cast to structs.
 *
 * A reader moves forward through size bytes. A read that doesn't fit leaves the
 * reader where it was, marks it failed and gives false; later reads keep failing, so
 * a run of reads can be checked once at the end.
 */
struct ByteReader {
    const unsigned char *bytes;
    uint64_t size;
    uint64_t offset;
    bool failed;
};

/* True when need bytes at offset lie wholly inside size bytes. */
static inline bool BytesFit(uint64_t offset, uint64_t need, uint64_t size)
{
    return offset <= size && need <= size - offset;
}

static inline uint32_t LoadU32(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static inline uint64_t LoadU64(const unsigned char *p)
{
    return (uint64_t)LoadU32(p) | (uint64_t)LoadU32(p + 4) << 32;
}

/* The reads at a fixed offset: false, and *value untouched, when the word doesn't fit. */
static inline bool ReadI32At(const unsigned char *bytes, uint64_t size, uint64_t offset, int32_t *value)
{
    if (!BytesFit(offset, sizeof *value, size))
        return false;
    *value = (int32_t)LoadU32(bytes + offset);
    return true;
}

static inline bool ReadI64At(const unsigned char *bytes, uint64_t size, uint64_t offset, int64_t *value)
{
    if (!BytesFit(offset, sizeof *value, size))
        return false;
    *value = (int64_t)LoadU64(bytes + offset);
    return true;
}

static inline bool ReadF64At(const unsigned char *bytes, uint64_t size, uint64_t offset, double *value)
{
    if (!BytesFit(offset, sizeof *value, size))
        return false;
    uint64_t word = LoadU64(bytes + offset);
    memcpy(value, &word, sizeof *value);
    return true;
}

static inline ByteReader MakeByteReader(const unsigned char *bytes, uint64_t size, uint64_t offset)
{
    ByteReader reader = {bytes, size, offset, offset > size};
    return reader;
}

/* Claims need bytes at the reader's position and moves past them; NULL when they don't fit. */
static inline const unsigned char *TakeBytes(ByteReader *reader, uint64_t need)
{
    if (reader->failed || !BytesFit(reader->offset, need, reader->size)) {
        reader->failed = true;
        return NULL;
    }
    const unsigned char *p = reader->bytes + reader->offset;
    reader->offset += need;
    return p;
}

static inline bool SkipBytes(ByteReader *reader, uint64_t count) { return TakeBytes(reader, count) != NULL; }

static inline bool ReadU8(ByteReader *reader, uint8_t *value)
{
    const unsigned char *p = TakeBytes(reader, sizeof *value);
    if (p != NULL)
        *value = p[0];
    return p != NULL;
}

static inline bool ReadI32(ByteReader *reader, int32_t *value)
{
    const unsigned char *p = TakeBytes(reader, sizeof *value);
    if (p != NULL)
        *value = (int32_t)LoadU32(p);
    return p != NULL;
}

static inline bool ReadI64(ByteReader *reader, int64_t *value)
{
    const unsigned char *p = TakeBytes(reader, sizeof *value);
    if (p != NULL)
        *value = (int64_t)LoadU64(p);
    return p != NULL;
}

static inline bool ReadF64(ByteReader *reader, double *value)
{
    const unsigned char *p = TakeBytes(reader, sizeof *value);
    if (p != NULL) {
        uint64_t word = LoadU64(p);
        memcpy(value, &word, sizeof *value);
    }
    return p != NULL;
}

/* Copies count bytes out; false, and nothing copied, when they don't fit. */
static inline bool ReadBytes(ByteReader *reader, void *out, uint64_t count)
{
    const unsigned char *p = TakeBytes(reader, count);
    if (p != NULL && count > 0)
        memcpy(out, p, (size_t)count);
    return p != NULL;
}

#endif
