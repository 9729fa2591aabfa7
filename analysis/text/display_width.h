#ifndef MORVANIK_TEXT_DISPLAY_WIDTH_H
#define MORVANIK_TEXT_DISPLAY_WIDTH_H

#include <stddef.h>

#include <string>

/* The columns a terminal takes to show the UTF-8 text: two for an East Asian wide or
   full-width character, none for a combining mark or a format character, one for any
   other character and for each byte that is no well-formed UTF-8. */
size_t DisplayWidth(const std::string &utf8);

#endif
