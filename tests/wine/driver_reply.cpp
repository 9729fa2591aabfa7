/* The answer line and the parsing of command fields. */
#include "driver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Builds the one-line answer: a status word, then TAB-separated fields, with used marking where
// the next one goes. ReplyStart discards what was there, so it comes before the fields, and Fail
// relies on that to replace a half-built answer. The parsers turn command fields into numbers or
// bytes and return false on malformed text.
void ReplyStart(Reply *reply, bool ok)
{
    reply->used = (size_t)snprintf(reply->text, sizeof(reply->text), "%s", ok ? "ok" : "fail");
    reply->ok = ok;
}

void ReplyField(Reply *reply, const char *field)
{
    if (reply->used >= sizeof(reply->text))
        return;
    int written = snprintf(reply->text + reply->used, sizeof(reply->text) - reply->used, "\t%s", field);
    if (written > 0)
        reply->used += (size_t)written;
    // snprintf returns the length it wanted, so a field that was cut short would push used past
    // the end.
    if (reply->used > sizeof(reply->text) - 1)
        reply->used = sizeof(reply->text) - 1;
}

void ReplyNumber(Reply *reply, long long value)
{
    char number[32];
    snprintf(number, sizeof(number), "%lld", value);
    ReplyField(reply, number);
}

void ReplyHex(Reply *reply, const char *bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    // Counts the TAB, two digits a byte and the closing zero: 3 bytes need 8. Too long a text
    // turns the whole answer into a failure, which is why callers return reply->ok.
    if (reply->used + 1 + 2 * length + 1 > sizeof(reply->text)) {
        ReplyStart(reply, false);
        ReplyField(reply, "text too long for the answer");
        return;
    }
    reply->text[reply->used++] = '\t';
    for (size_t i = 0; i < length; i++) {
        unsigned char byte = (unsigned char)bytes[i];
        reply->text[reply->used++] = digits[byte >> 4];
        reply->text[reply->used++] = digits[byte & 0x0F];
    }
    reply->text[reply->used] = 0;
}

bool Fail(Reply *reply, const char *reason)
{
    ReplyStart(reply, false);
    ReplyField(reply, reason);
    return false;
}

// Base 0 reads 0x10 as 16 and 010 as 8; empty text or a leftover, as in "5x", fails.
bool ParseNumber(const char *text, long long *value)
{
    char *end = NULL;
    *value = strtoll(text, &end, 0);
    return end != text && *end == 0;
}

/* Decodes hexadecimal text in place; false when it isn't hexadecimal. */
bool DecodeHex(char *text)
{
    size_t length = strlen(text);
    if (length % 2 != 0)
        return false;
    for (size_t i = 0; i < length; i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char *end = NULL;
        long value = strtol(pair, &end, 16);
        if (end != pair + 2)
            return false;
        // "4a09" becomes J and a TAB; writing at i / 2 never overtakes the reading at i.
        text[i / 2] = (char)value;
    }
    text[length / 2] = 0;
    return true;
}

bool ReplyWindowText(HWND window, Reply *reply)
{
    char *text = NULL;
    size_t length = 0;
    if (!window || !ReadText(window, &text, &length))
        return Fail(reply, "WM_GETTEXT failed");
    ReplyStart(reply, true);
    ReplyHex(reply, text, length);
    free(text);
    return reply->ok;
}

void ReplyRect(Reply *reply, const RECT *rect)
{
    ReplyNumber(reply, rect->left);
    ReplyNumber(reply, rect->top);
    ReplyNumber(reply, rect->right);
    ReplyNumber(reply, rect->bottom);
}
