#ifndef MORVANIK_PLATFORM_WILDCARD_MATCH_H
#define MORVANIK_PLATFORM_WILDCARD_MATCH_H

#include <string>

/*
 * Whether a file name matches a pattern of * (any run of characters, none too) and ?
 * (one character), ignoring case as Windows file names do; "*.*" matches every name,
 * as it does on Windows, also one without a dot. The system's own search matches short
 * (8.3) names too, so "*.sav" finds "data.save" by its short name "DATA~1.SAV": each
 * name it returns is matched again here by its long name.
 */
bool WildcardMatches(const std::wstring &pattern, const std::wstring &name);

/* True when the last name of path holds * or ?. */
bool HasWildcard(const std::string &path);

#endif
