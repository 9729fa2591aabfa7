/* The report over any SavAnalysis and any path that fits the PathBuffer: four pieces,
   each shorter than the TextBuffer, each copied into a buffer of exactly that size. */
#include <string.h>

#include "fuzz_check.h"
#include "report/report.h"
#include "report_fuzz_input.h"

static const char kTarget[] = "report";

enum { PIECE_COUNT = 4 };

static void Expect(bool promise, const char *what)
{
    if (!promise)
        FuzzFail(kTarget, what);
}

struct Pieces {
    int count;
    char *copy;   /* REPORT_PIECE_SIZE bytes on the heap, nothing around them */
};

static bool EndsWith(const char *text, size_t length, const char *tail)
{
    size_t tail_length = strlen(tail);
    return length >= tail_length && memcmp(text + length - tail_length, tail, tail_length) == 0;
}

static void TakePiece(const char *text, void *context)
{
    Pieces *pieces = (Pieces *)context;
    size_t length = strnlen(text, REPORT_PIECE_SIZE);
    Expect(length < REPORT_PIECE_SIZE, "a piece as long as the TextBuffer or longer");
    memcpy(pieces->copy, text, length + 1);
    Expect(pieces->count == 1 || (length >= 2 && memcmp(text, "\r\n", 2) == 0), "a piece not starting a line");
    if (pieces->count == 0)
        Expect(EndsWith(text, length, "\r\n\r\n"), "the path piece doesn't end with an empty line");
    if (pieces->count == 1)
        Expect(EndsWith(text, length, " bytes"), "the header piece doesn't end with the case size");
    if (pieces->count >= 2)
        Expect(EndsWith(text, length, "\r\n"), "a later piece doesn't end its last line");
    pieces->count++;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SavAnalysis analysis;
    char path[REPORT_PATH_SIZE];
    ReadReportInput(data, size, &analysis, path, sizeof path);
    Pieces pieces = {0, new char[REPORT_PIECE_SIZE]};
    FormatReport(&analysis, path, TakePiece, &pieces);
    Expect(pieces.count == PIECE_COUNT, "not four pieces");
    delete[] pieces.copy;
    return 0;
}
