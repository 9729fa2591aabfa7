/*
 * Goes through UTF-16: the system decodes the code page strictly, then encodes the result as
 * UTF-8, each step run once for the size and once for the text.
 */
#include "platform/text_converter.h"

#include <limits.h>
#include <windows.h>

int ConvertToUtf8(unsigned code_page, const char *bytes, size_t size, std::string *utf8)
{
    utf8->clear();
    if (!IsValidCodePage(code_page))
        return TEXT_NO_CONVERTER;
    // MultiByteToWideChar fails on a length of 0, so empty text is answered here.
    if (size == 0)
        return TEXT_CONVERTED;
    // The API takes its length as an int.
    if (size > INT_MAX)
        return TEXT_NOT_CONVERTED;
    int length = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, (int)size, NULL, 0);
    if (length <= 0)
        return GetLastError() == ERROR_NO_UNICODE_TRANSLATION ? TEXT_NOT_CONVERTED : TEXT_NO_CONVERTER;
    std::wstring wide((size_t)length, L'\0');
    MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, (int)size, &wide[0], length);
    int bytes_out = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, NULL, 0, NULL, NULL);
    if (bytes_out <= 0)
        return TEXT_NOT_CONVERTED;
    utf8->assign((size_t)bytes_out, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &(*utf8)[0], bytes_out, NULL, NULL);
    return TEXT_CONVERTED;
}
