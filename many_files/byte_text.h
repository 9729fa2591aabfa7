#ifndef MORVANIK_MANY_FILES_BYTE_TEXT_H
#define MORVANIK_MANY_FILES_BYTE_TEXT_H

#include <stddef.h>

#include <string>

/*
 * Header texts are 8-bit bytes in no known encoding. For JSON they become UTF-8 text:
 * each well-formed UTF-8 sequence stays as it is, and every other byte b stands for the
 * character U+00bb (its Latin-1 reading). The hexadecimal form keeps the exact bytes.
 * Paths, which are bytes on Linux, are carried the same way in JSON and CSV.
 */
std::string TextFromBytes(const char *bytes, size_t count);

/* True when every byte belongs to a well-formed UTF-8 sequence. */
bool IsWellFormedUtf8(const char *bytes, size_t count);

/* Two upper-case hexadecimal digits per byte, no separators. */
std::string HexFromBytes(const char *bytes, size_t count);

/* Bytes of a header field of size bytes, up to its first zero byte, as the report takes them. */
size_t FieldLength(const char *field, size_t size);

#endif
