#ifndef MORVANIK_PLATFORM_TEXT_CONVERTER_H
#define MORVANIK_PLATFORM_TEXT_CONVERTER_H

#include <stddef.h>

#include <string>

/* What ConvertToUtf8 made of the bytes. */
enum TextConversion {
    TEXT_CONVERTED = 0,      /* every byte was a character of the code page */
    TEXT_NOT_CONVERTED,      /* some byte or sequence is none (or is cut short) */
    TEXT_NO_CONVERTER        /* the system has no converter for the code page */
};

/*
 * The bytes, a text in the Windows code page code_page (1252, 28591 for ISO-8859-1,
 * 932, ...), as UTF-8 in *utf8, through the system's converter: iconv on POSIX,
 * MultiByteToWideChar on Windows. Returns a TextConversion; *utf8 is the whole text
 * only for TEXT_CONVERTED. Safe on any thread.
 */
int ConvertToUtf8(unsigned code_page, const char *bytes, size_t size, std::string *utf8);

#endif
