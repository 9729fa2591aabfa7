#ifndef MORVANIK_WIDE_PATH_H
#define MORVANIK_WIDE_PATH_H

/* Windows only: the core's paths are UTF-8, the system's wide APIs take UTF-16. */
#include <string>

/* path in UTF-16; false (and *wide empty) when path is not well-formed UTF-8, so that
   bytes of some code page never reach a file by a guess. */
bool WidenPath(const char *path, std::wstring *wide);

/* text in UTF-8; false (and *narrow empty) for a lone surrogate. */
bool NarrowPath(const wchar_t *text, std::string *narrow);

/* The full form of path by GetFullPathNameW, of any length; false when it can't be made. */
bool FullWidePath(const std::wstring &path, std::wstring *full);

/*
 * The form of a full path that the wide file APIs open at any length: below MAX_PATH
 * characters the path as it is; longer, a drive path gets the prefix \\?\ and a UNC path
 * \\server\share\... becomes \\?\UNC\server\share\.... A path that already names the
 * namespace (\\?\, \\.\, \??\) and anything that is not a full path stay as they are.
 */
std::wstring ExtendedLengthPath(const std::wstring &full);

/* What CreateFileW is given for the UTF-8 path: the path itself while its full form is
   short, the extended-length form of its full form otherwise. False as WidenPath. */
bool OpenablePath(const char *path, std::wstring *openable);

#endif
