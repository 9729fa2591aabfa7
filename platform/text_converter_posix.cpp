/*
 * Turns a code page number into a name for iconv, then converts the whole text in one pass into a
 * buffer sized for the worst case and trimmed afterwards. Each call opens and closes its own
 * converter, so calls share no changing state.
 */
#include "platform/text_converter.h"

#include <errno.h>
#include <iconv.h>
#include <stdio.h>

enum { ISO_8859_FIRST = 28591, ISO_8859_LAST = 28605, CODE_PAGE_NAME_SIZE = 24, UTF8_MOST_PER_BYTE = 4 };

struct CodePageName {
    unsigned code_page;
    const char *name;
};

/* iconv's names where they are not "CP" and the number. */
static const CodePageName kIconvNames[] = {
    {65001, "UTF-8"}, {20127, "ASCII"}, {874, "WINDOWS-874"},
};

static void IconvName(unsigned code_page, char *name, size_t size)
{
    for (const CodePageName &entry : kIconvNames) {
        if (entry.code_page == code_page) {
            snprintf(name, size, "%s", entry.name);
            return;
        }
    }
    // 28591 gives ISO-8859-1 and 28605 gives ISO-8859-15.
    if (code_page >= ISO_8859_FIRST && code_page <= ISO_8859_LAST)
        snprintf(name, size, "ISO-8859-%u", code_page - ISO_8859_FIRST + 1);
    else
        snprintf(name, size, "CP%u", code_page);
}

int ConvertToUtf8(unsigned code_page, const char *bytes, size_t size, std::string *utf8)
{
    char name[CODE_PAGE_NAME_SIZE];
    IconvName(code_page, name, sizeof name);
    iconv_t converter = iconv_open("UTF-8", name);
    if (converter == (iconv_t)-1)
        return TEXT_NO_CONVERTER;
    // Four bytes of UTF-8 for each input byte: 10 bytes get 40, and the unused rest is cut off
    // below.
    utf8->assign(size * UTF8_MOST_PER_BYTE, '\0');
    char *in = (char *)bytes, *out = &(*utf8)[0];
    size_t in_left = size, out_left = utf8->size();
    size_t done = iconv(converter, &in, &in_left, &out, &out_left);
    /* A stateful code page ends with its shift back to the initial state. */
    if (done != (size_t)-1)
        done = iconv(converter, NULL, NULL, &out, &out_left);
    iconv_close(converter);
    utf8->resize(utf8->size() - out_left);
    // Input left over counts as a failure even when iconv reported none.
    return done == (size_t)-1 || in_left != 0 ? TEXT_NOT_CONVERTED : TEXT_CONVERTED;
}
