#ifndef MORVANIK_COMPARE_DISPLAY_PATH_H
#define MORVANIK_COMPARE_DISPLAY_PATH_H

#include <string>

/* The path as the report shows it: its full form, or the path as given when the full
   form is longer than the report allows. */
std::string DisplayPath(const char *path);

#endif
