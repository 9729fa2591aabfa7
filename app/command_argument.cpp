#include "command_argument.h"

/*
 * Blanks inside double quotes don't separate arguments. Rather than marking them in a
 * copy of the line with a stand-in byte (which a real path could hold: 0xFE is a letter
 * in several ANSI code pages), the scan below carries the quote state along as it goes.
 */

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

/* Moves past one argument: to the first blank outside quotes, or the end of the line. */
static const char *SkipArgument(const char *p)
{
    bool quoted = false;
    for (; *p != '\0' && (quoted || !IsBlank(*p)); p++) {
        if (*p == '"')
            quoted = !quoted;
    }
    return p;
}

static const char *SkipBlanks(const char *p)
{
    while (IsBlank(*p))
        p++;
    return p;
}

static void SetEmpty(char *result, size_t result_size)
{
    if (result_size > 0)
        result[0] = '\0';
}

int GetCommandArgument(const char *command_line, unsigned index, char *result, size_t result_size)
{
    unsigned quotes = 0;
    for (const char *p = command_line; *p != '\0'; p++)
        quotes += *p == '"';
    if (quotes % 2 != 0)
        return ARGUMENT_ODD_QUOTES;

    const char *p = SkipBlanks(command_line);
    for (unsigned passed = 0; passed < index; passed++) {
        p = SkipArgument(p);
        if (*p == '\0') {
            SetEmpty(result, result_size);
            return ARGUMENT_MISSING;
        }
        p = SkipBlanks(p);
    }

    const char *end = SkipArgument(p);
    size_t length = 0;
    for (; p < end; p++) {
        if (*p == '"')
            continue;
        if (length + 1 >= result_size) {
            SetEmpty(result, result_size);
            return ARGUMENT_TOO_LONG;
        }
        result[length++] = *p == '\t' ? ' ' : *p;
    }
    if (result_size == 0)
        return ARGUMENT_TOO_LONG;
    result[length] = '\0';
    return length == 0 ? ARGUMENT_EMPTY : ARGUMENT_FOUND;
}
