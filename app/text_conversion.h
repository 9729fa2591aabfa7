#ifndef MORVANIK_TEXT_CONVERSION_H
#define MORVANIK_TEXT_CONVERSION_H

#include <stddef.h>

#include <string>

#include <windows.h>

/* The window holds UTF-16; the core's paths are UTF-8 and its header texts bytes that
   the program has always shown in the ANSI code page. Text that this code page holds
   exactly keeps the bytes the program always gave it. */

/* text (zero-terminated) read in code_page; characters that don't convert become
   U+FFFD, so that nothing of the text is dropped. */
std::wstring WidenText(const char *text, UINT code_page);

/* lines ending in "\n", as the console tool writes them to standard error, appended to
   *text in the pane's CR LF line ends. */
void AppendPaneLines(std::string *text, const std::string &lines);

/* The bytes of text (count UTF-16 units) in the ANSI code page, into ansi (size bytes;
   NULL and 0 to measure). Returns the byte count, or -1 when some character has no
   exact form there: a best fit or the default character would stand in for it. */
int ToAnsiExact(const WCHAR *text, int count, char *ansi, int size);

/* first and then second into out (size units), cut to fit and always terminated. */
void JoinText(WCHAR *out, size_t size, const WCHAR *first, const WCHAR *second);

#endif
