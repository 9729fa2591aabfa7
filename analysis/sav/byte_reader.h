#ifndef MORVANIK_BYTE_READER_H
#define MORVANIK_BYTE_READER_H

#include <stdint.h>
#include <string.h>

/*
 * The one way the core reads a file's bytes: words in the file's byte order (little-
 * endian unless the reader is made big-endian), whatever the host's, each read checked
 * against the size first. Nothing is aligned in a system file, so every word is
 * assembled from bytes; mapped bytes are never cast to structs.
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
    bool big_endian;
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

static inline uint32_t LoadU32Big(const unsigned char *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

static inline uint64_t LoadU64Big(const unsigned char *p)
{
    return (uint64_t)LoadU32Big(p) << 32 | (uint64_t)LoadU32Big(p + 4);
}

/* A word in the given order: big_endian for files written on SunOS and other
   big-endian systems, false for every other. */
static inline uint32_t LoadU32In(const unsigned char *p, bool big_endian)
{
    return big_endian ? LoadU32Big(p) : LoadU32(p);
}

static inline uint64_t LoadU64In(const unsigned char *p, bool big_endian)
{
    return big_endian ? LoadU64Big(p) : LoadU64(p);
}

static inline double DoubleOfBits(uint64_t bits)
{
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

/* The reads at a fixed offset: false, and *value untouched, when the word doesn't fit. */
static inline bool ReadI32At(const unsigned char *bytes, uint64_t size, uint64_t offset, int32_t *value)
{
    if (!BytesFit(offset, sizeof *value, size))
        return false;
    *value = (int32_t)LoadU32(bytes + offset);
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
    ByteReader reader = {bytes, size, offset, offset > size, false};
    return reader;
}

static inline ByteReader MakeByteReaderIn(const unsigned char *bytes, uint64_t size, uint64_t offset,
                                          bool big_endian)
{
    ByteReader reader = {bytes, size, offset, offset > size, big_endian};
    return reader;
}

/* The reads at a fixed offset in the given order. */
static inline bool ReadI32InAt(const unsigned char *bytes, uint64_t size, uint64_t offset, bool big_endian,
                               int32_t *value)
{
    if (!BytesFit(offset, sizeof *value, size))
        return false;
    *value = (int32_t)LoadU32In(bytes + offset, big_endian);
    return true;
}

/* Inlined by force: the walks of the records read a few words of each of a wide file's
   thousands of records, and GCC left the read a call that cost more than the read. */
#if defined(__GNUC__)
#define RECORD_READ_INLINE static inline __attribute__((always_inline))
#else
#define RECORD_READ_INLINE static inline
#endif

/* A word of a record's first size bytes, which the caller has made sure lie in the file:
   checked against that size, which the compiler knows, rather than against the bytes
   read so far, which it must load for each word, so the checks fold away. */
RECORD_READ_INLINE int32_t RecordWord(const unsigned char *record, uint64_t size, uint64_t at, bool big_endian)
{
    int32_t value = 0;
    ReadI32InAt(record, size, at, big_endian, &value);
    return value;
}

static inline bool ReadF64InAt(const unsigned char *bytes, uint64_t size, uint64_t offset, bool big_endian,
                               double *value)
{
    if (!BytesFit(offset, sizeof *value, size))
        return false;
    *value = DoubleOfBits(LoadU64In(bytes + offset, big_endian));
    return true;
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
        *value = (int32_t)LoadU32In(p, reader->big_endian);
    return p != NULL;
}

static inline bool ReadI64(ByteReader *reader, int64_t *value)
{
    const unsigned char *p = TakeBytes(reader, sizeof *value);
    if (p != NULL)
        *value = (int64_t)LoadU64In(p, reader->big_endian);
    return p != NULL;
}

static inline bool ReadF64(ByteReader *reader, double *value)
{
    const unsigned char *p = TakeBytes(reader, sizeof *value);
    if (p != NULL)
        *value = DoubleOfBits(LoadU64In(p, reader->big_endian));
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
