/* GetCommandArgument over any line, index and result size. The result buffer is
   allocated to its exact size, so that a write past it trips AddressSanitizer.
   Input: index (2 bytes, little-endian), result size (2 bytes), then the line. */
#include <string.h>

#include <string>

#include "command_argument.h"
#include "fuzz_check.h"

static const char kTarget[] = "command_argument";

enum { PREFIX_SIZE = 4, RESULT_SIZE_RANGE = 400, UNTOUCHED = 0x55 };

static void Expect(bool promise, const char *what)
{
    if (!promise)
        FuzzFail(kTarget, what);
}

/* True when every byte of part occurs in whole, in order. */
static bool IsSubsequence(const char *part, const char *whole)
{
    for (; *part != '\0'; part++) {
        whole = strchr(whole, *part);
        if (whole == NULL)
            return false;
        whole++;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < PREFIX_SIZE)
        return 0;
    unsigned index = (unsigned)data[0] | (unsigned)data[1] << 8;
    size_t result_size = ((size_t)data[2] | (size_t)data[3] << 8) % RESULT_SIZE_RANGE;
    std::string line((const char *)data + PREFIX_SIZE, size - PREFIX_SIZE);
    const char *text = line.c_str();   /* up to the first zero byte, as a real command line */

    char *result = new char[result_size];
    memset(result, UNTOUCHED, result_size);
    int code = GetCommandArgument(text, index, result, result_size);

    size_t quotes = 0;
    for (const char *p = text; *p != '\0'; p++)
        quotes += *p == '"';
    Expect(code >= ARGUMENT_FOUND && code <= ARGUMENT_TOO_LONG, "result code out of range");
    Expect((code == ARGUMENT_ODD_QUOTES) == (quotes % 2 != 0), "odd quotes and code 3 disagree");
    if (code == ARGUMENT_ODD_QUOTES) {
        for (size_t i = 0; i < result_size; i++)
            Expect((unsigned char)result[i] == UNTOUCHED, "result written despite odd quotes");
    } else if (code == ARGUMENT_FOUND) {
        size_t length = strnlen(result, result_size);
        Expect(length > 0 && length < result_size, "found argument empty or unterminated");
        Expect(strchr(result, '"') == NULL, "a double quote left in the argument");
        Expect(strchr(result, '\t') == NULL, "a TAB left in the argument");
        std::string blanked(text);
        for (char &c : blanked)
            c = c == '\t' ? ' ' : c;
        Expect(IsSubsequence(result, blanked.c_str()), "argument bytes that the line doesn't hold");
    } else if (result_size > 0) {
        Expect(result[0] == '\0', "result not empty for a missing, empty or too long argument");
    }
    delete[] result;
    return 0;
}
