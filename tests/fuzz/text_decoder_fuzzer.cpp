/* DecodeText, FoldedName and DisplayWidth over any bytes in any code page SPSS writes.
   Input: the code page's index in the list below (1 byte), then the text. */
#include <stdint.h>

#include <string>

#include "dictionary/text_encoding.h"
#include "fuzz_check.h"
#include "text/display_width.h"
#include "text/name_folding.h"
#include "text/utf8.h"

static const char kTarget[] = "text_decoder";

static const int kCodePages[] = {
    ENCODING_UNKNOWN, 65001, 20127, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258,
    28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, 28600, 28601, 28603, 28604, 28605,
    932, 936, 949, 950, 1,
};
enum { CODE_PAGES = sizeof kCodePages / sizeof kCodePages[0] };

static void Expect(bool promise, const char *what)
{
    if (!promise)
        FuzzFail(kTarget, what);
}

/* In well-formed UTF-8 every byte but a continuation byte starts a code point. */
static size_t CodePoints(const std::string &text)
{
    size_t code_points = 0;
    for (unsigned char byte : text)
        code_points += (byte & 0xC0) != 0x80;
    return code_points;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    int encoding = kCodePages[data[0] % CODE_PAGES];
    std::string bytes((const char *)data + 1, size - 1);
    std::string escaped = DecodeText(bytes, encoding);
    Expect(IsWellFormedUtf8((const unsigned char *)escaped.data(), escaped.size()), "the decoded text is valid UTF-8");
    Expect(DisplayWidth(escaped) <= 2 * CodePoints(escaped), "no character is wider than two columns");
    /* what the fingerprints take as it lies, without decoding it */
    if (DecodesUtf8AsItStands(encoding) && IsWellFormedUtf8(data + 1, size - 1))
        Expect(escaped == bytes, "well-formed UTF-8 decodes to itself where it is said to stand as it is");
    std::string into = "a room that held text";
    DecodeTextInto(bytes, encoding, &into);
    Expect(into == escaped, "decoded into a room that held text, the same text");
    std::string kept = DecodeText(bytes, encoding, UNDECODED_KEPT);
    Expect(kept.size() <= escaped.size(), "a kept byte takes no more room than its escape");
    std::string folded = FoldedName(escaped);
    Expect(IsWellFormedUtf8((const unsigned char *)folded.data(), folded.size()), "a name folded from UTF-8 stays UTF-8");
    return 0;
}
