/*
 * Matches one file name against a pattern, character by character, with case folded on both sides.
 * A mismatch after a * goes back to that * and lets it take one character more, so no recursion is
 * needed. HasWildcard looks only at a path's last name, where such a pattern may stand.
 */
#include "platform/wildcard_match.h"

#include <string.h>

#ifdef _WIN32
#include <windows.h>
#endif

static const wchar_t kEveryName[] = L"*.*";

/* The character as Windows compares file names: upper case. */
static wchar_t Fold(wchar_t c)
{
    if (c >= L'a' && c <= L'z')
        return (wchar_t)(c - L'a' + L'A');
#ifdef _WIN32
    if (c >= 0x80) {
        wchar_t one[1] = {c};
        CharUpperBuffW(one, 1);
        return one[0];
    }
#endif
    return c;
}

bool WildcardMatches(const std::wstring &pattern, const std::wstring &name)
{
    if (pattern == kEveryName)
        return true;
    /* Greedy with one point to come back to: the last * seen and where its run began. */
    size_t p = 0, n = 0;
    size_t star = std::wstring::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || Fold(pattern[p]) == Fold(name[n]))) {
            p++;
            n++;
        } else if (star != std::wstring::npos) {
            // For *.sav and a.b.sav the first dot matches, s fails on b, and the * grows until the
            // second dot fits.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Only stars may be left over, as they match nothing too.
    while (p < pattern.size() && pattern[p] == L'*')
        p++;
    return p == pattern.size();
}

bool HasWildcard(const std::string &path)
{
    size_t last = path.find_last_of("\\/:");
    size_t start = last == std::string::npos ? 0 : last + 1;
    return path.find_first_of("*?", start) != std::string::npos;
}
