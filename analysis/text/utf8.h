#ifndef MORVANIK_TEXT_UTF8_H
#define MORVANIK_TEXT_UTF8_H

#include <stddef.h>
#include <stdint.h>

#include <string>

/* What NextCodePoint gives for a byte that begins no well-formed sequence. */
enum { UTF8_INVALID = 0xFFFFFFFFu };

/* The code point at text[*at], *at moved past it; a byte that begins no well-formed
   sequence (overlong, a surrogate, past U+10FFFF, cut short) gives UTF8_INVALID and
   *at moves past that byte alone. */
uint32_t NextCodePoint(const unsigned char *text, size_t size, size_t *at);

/* The code point in UTF-8, at the end of *text. */
void AppendUtf8(uint32_t code, std::string *text);

/* True when every byte is below 0x80. */
bool IsAsciiText(const unsigned char *text, size_t size);

/* True when every byte belongs to a well-formed sequence, as NextCodePoint reads them. */
bool IsWellFormedUtf8(const unsigned char *text, size_t size);

#endif
