/*
 * Carries text to standard output, settling its line ends and remembering failure. StartOutput has
 * to run before the first write, since it sets the stream mode and the shared line end. The first
 * failure is kept in g_write_error; later writes to standard output are dropped, and FinishOutput
 * turns the error into the exit status. Error lines go to standard error instead, after pending
 * output is flushed.
 */
#include "output/console_output.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "commands/exit_status.h"

#include "output/progress_line.h"

#include "platform/console.h"

static LineEnd g_line_end = LINE_END_LF;
static int g_write_error = 0;   /* errno of the first failed write; 0 while all went well */

LineEnd PlatformLineEnd()
{
    return kLinesEndInCrLf ? LINE_END_CRLF : LINE_END_LF;
}

void StartOutput(LineEnd line_end)
{
    /* The line ends are made here; text mode would add a CR before each LF again. */
    UseBinaryStream(stdout);
    g_line_end = line_end;
}

const char *OutputLineEnd()
{
    return g_line_end == LINE_END_CRLF ? "\r\n" : "\n";
}

// Keeps the first error, the one FinishOutput reports. EIO stands in when errno is still 0, so a
// failure can't look like success.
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

// from must not be empty and has to be the line end the text really uses: "x\r\n" converted from
// "\n" to CR LF would become "x\r\r\n".
std::string WithOutputLineEnds(const std::string &text, const char *from)
{
    const char *to = OutputLineEnd();
    if (strcmp(from, to) == 0)
        return text;
    size_t from_size = strlen(from);
    std::string converted;
    converted.reserve(text.size() + text.size() / 16);
    size_t start = 0;
    for (size_t found; (found = text.find(from, start)) != std::string::npos; start = found + from_size) {
        converted.append(text, start, found - start);
        converted += to;
    }
    converted.append(text, start, std::string::npos);
    return converted;
}

void ToOutputLineEnds(std::string *text, const char *from)
{
    const char *to = OutputLineEnd();
    size_t from_size = strlen(from);
    size_t to_size = strlen(to);
    if (strcmp(from, to) == 0)
        return;
    // Longer line ends would overwrite bytes not yet read, so growing text goes through a copy;
    // shorter ones are written in place.
    if (to_size > from_size) {
        *text = WithOutputLineEnds(*text, from);
        return;
    }
    /* Each piece moves down by what the line ends before it lost, never past where
       the search goes on. */
    char *bytes = &(*text)[0];
    size_t kept = 0;
    size_t start = 0;
    // From CR LF to LF, "a\r\nb\r\n" has 6 bytes: the first turn leaves start at 3 and kept at 2,
    // the second 6 and 4, and the text is cut to 4.
    for (size_t found; (found = text->find(from, start)) != std::string::npos; start = found + from_size) {
        memmove(bytes + kept, bytes + start, found - start);
        kept += found - start;
        memcpy(bytes + kept, to, to_size);
        kept += to_size;
    }
    size_t tail = text->size() - start;
    memmove(bytes + kept, bytes + start, tail);
    text->resize(kept + tail);
}

void WriteLfText(const char *text, size_t size)
{
    WriteBytes(WithOutputLineEnds(std::string(text, size), "\n"));
}

void WriteLfText(const std::string &text)
{
    WriteBytes(WithOutputLineEnds(text, "\n"));
}

void WritePathText(const std::string &path_part, const std::string &rest)
{
    std::string ansi;
    PathTextForm form = ChoosePathTextForm(stdout, path_part, &ansi);
    // Flushing first keeps buffered text ahead of the console write. After an earlier failure this
    // branch is skipped and WriteBytes drops both parts.
    if (form == PATH_TEXT_CONSOLE && g_write_error == 0) {
        FlushOutput();
        if (!WriteToConsole(stdout, path_part, rest))
            g_write_error = EIO;
        return;
    }
    WriteBytes(form == PATH_TEXT_ANSI ? ansi : path_part);
    WriteBytes(rest);
}

// Adds no line end, so line must bring its own. A failed console write falls back to the plain
// stream, and a failure on standard error is not recorded.
void WriteErrorLine(const std::string &line)
{
    FlushOutput();
    ClearProgressLine();
    std::string ansi;
    PathTextForm form = ChoosePathTextForm(stderr, line, &ansi);
    if (form == PATH_TEXT_CONSOLE && WriteToConsole(stderr, line, ""))
        return;
    const std::string &bytes = form == PATH_TEXT_ANSI ? ansi : line;
    fwrite(bytes.data(), 1, bytes.size(), stderr);
    fflush(stderr);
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

int FinishOutput(int status)
{
    FlushOutput();
    // Catches an error the stream remembers but no call here noted; its errno is unknown by now,
    // hence EIO.
    if (g_write_error == 0 && ferror(stdout))
        g_write_error = EIO;
    if (g_write_error == 0)
        return status;
    /* A reader that went away (`| head`) is no fault of the output: the tool just stops. */
    if (IsClosedPipeError(g_write_error))
        return status;
    fprintf(stderr, "morvanik-cli: could not write to standard output: %s\n", strerror(g_write_error));
    return EXIT_OUTPUT_FAILED;
}
