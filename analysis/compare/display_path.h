#ifndef MORVANIK_COMPARE_DISPLAY_PATH_H
#define MORVANIK_COMPARE_DISPLAY_PATH_H

#include <string>

/* The path as the tools show it: its full form, of any length, or the path as given
   when no full form can be made. */
std::string DisplayPath(const char *path);

#endif
