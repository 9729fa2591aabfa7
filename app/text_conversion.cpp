/*
 * Converts text between UTF-16 and bytes and builds text for display, with no state kept between
 * calls; WidenText measures and then converts by itself, while ToAnsiExact leaves those two calls
 * to its caller.
 */
#include "text_conversion.h"

std::wstring WidenText(const char *text, UINT code_page)
{
    std::wstring wide;
    // The length -1 makes the count include the terminating zero: "abc" measures 4, and the last
    // resize, to 3, drops it.
    int count = MultiByteToWideChar(code_page, 0, text, -1, NULL, 0);
    if (count <= 0)
        return wide;
    wide.resize((size_t)count);
    if (MultiByteToWideChar(code_page, 0, text, -1, &wide[0], count) != count)
        wide.clear();
    else
        wide.resize((size_t)count - 1);
    return wide;
}

void AppendPaneLines(std::string *text, const std::string &lines)
{
    for (char c : lines) {
        if (c == '\n')
            text->append("\r\n");
        else
            text->push_back(c);
    }
}

int ToAnsiExact(const WCHAR *text, int count, char *ansi, int size)
{
    // WideCharToMultiByte gives 0 for a count of 0, which would read as a failure below.
    if (count == 0)
        return 0;
    /* A system whose ANSI code page is UTF-8 holds every character, and there the
       conversion takes neither flag nor default. */
    bool utf8 = GetACP() == CP_UTF8;
    BOOL used_default = FALSE;
    int length = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, text, count, ansi, size, NULL,
                                     utf8 ? NULL : &used_default);
    if (length <= 0 || used_default)
        return -1;
    return length;
}

void JoinText(WCHAR *out, size_t size, const WCHAR *first, const WCHAR *second)
{
    if (size == 0)
        return;
    lstrcpynW(out, first, (int)size);
    // With size 8 and "abcde" first, used is 5 and second gets 3 units: two characters and the
    // zero.
    size_t used = (size_t)lstrlenW(out);
    lstrcpynW(out + used, second, (int)(size - used));
}
