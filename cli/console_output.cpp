#include "console_output.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "exit_status.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

static LineEnd g_line_end = LINE_END_LF;
static int g_write_error = 0;   /* errno of the first failed write; 0 while all went well */

LineEnd PlatformLineEnd()
{
#ifdef _WIN32
    return LINE_END_CRLF;
#else
    return LINE_END_LF;
#endif
}

void StartOutput(LineEnd line_end)
{
#ifdef _WIN32
    /* The line ends are made here; text mode would add a CR before each LF again. */
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    g_line_end = line_end;
}

const char *OutputLineEnd()
{
    return g_line_end == LINE_END_CRLF ? "\r\n" : "\n";
}

static void NoteFailure()
{
    if (g_write_error == 0)
        g_write_error = errno != 0 ? errno : EIO;
}

void WriteBytes(const char *bytes, size_t size)
{
    if (g_write_error != 0 || size == 0)
        return;
    errno = 0;
    if (fwrite(bytes, 1, size, stdout) != size)
        NoteFailure();
}

void WriteBytes(const std::string &bytes)
{
    WriteBytes(bytes.data(), bytes.size());
}

/* Writes text with each occurrence of the line end `from` (of from_size bytes) replaced by
   the chosen one; runs between them go out unchanged. */
static void WriteConverted(const char *text, size_t size, const char *from, size_t from_size)
{
    const char *to = OutputLineEnd();
    size_t to_size = strlen(to);
    if (from_size == to_size && memcmp(from, to, to_size) == 0) {
        WriteBytes(text, size);
        return;
    }
    size_t start = 0;
    for (size_t i = 0; i + from_size <= size;) {
        if (memcmp(text + i, from, from_size) == 0) {
            WriteBytes(text + start, i - start);
            WriteBytes(to, to_size);
            i += from_size;
            start = i;
        } else {
            i++;
        }
    }
    WriteBytes(text + start, size - start);
}

void WriteLfText(const char *text, size_t size)
{
    WriteConverted(text, size, "\n", 1);
}

void WriteLfText(const std::string &text)
{
    WriteLfText(text.data(), text.size());
}

void WriteCrLfText(const char *text, size_t size)
{
    WriteConverted(text, size, "\r\n", 2);
}

void FlushOutput()
{
    if (g_write_error != 0)
        return;
    errno = 0;
    if (fflush(stdout) != 0)
        NoteFailure();
}

bool OutputFailed()
{
    return g_write_error != 0;
}

/* A reader that went away (`| head`) is no fault of the output: the tool just stops. */
static bool IsClosedPipe(int error)
{
#ifdef _WIN32
    return error == EPIPE || error == EINVAL;
#else
    return error == EPIPE;
#endif
}

int FinishOutput(int status)
{
    FlushOutput();
    if (g_write_error == 0 && ferror(stdout))
        g_write_error = EIO;
    if (g_write_error == 0)
        return status;
    if (IsClosedPipe(g_write_error))
        return status;
    fprintf(stderr, "morvanik-cli: could not write to standard output: %s\n", strerror(g_write_error));
    return EXIT_OUTPUT_FAILED;
}
