/*
 * Writes text to standard output and standard error with the chosen line ends and, on Windows, in
 * a form that keeps the characters of file names. StartOutput sets the line end that later
 * conversions use, so it belongs before any writing. The first failure on standard output is kept
 * in g_write_error: WriteBytes then drops what follows, OutputFailed lets a long run stop early,
 * and FinishOutput, called last, turns the failure into the exit status.
 */
#include "console_output.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "exit_status.h"

#include "progress_line.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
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
    // The first failure is kept, since later ones may only follow from it. EIO stands in when
    // errno was not set, because 0 must go on meaning that nothing failed.
    if (g_write_error == 0)
        g_write_error = errno != 0 ? errno : EIO;
}

void WriteBytes(const char *bytes, size_t size)
{
    if (g_write_error != 0 || size == 0)
        return;
    // Cleared so that NoteFailure can't pick up a value left by an earlier, unrelated call.
    errno = 0;
    if (fwrite(bytes, 1, size, stdout) != size)
        NoteFailure();
}

void WriteBytes(const std::string &bytes)
{
    WriteBytes(bytes.data(), bytes.size());
}

std::string WithOutputLineEnds(const std::string &text, const char *from)
{
    const char *to = OutputLineEnd();
    if (strcmp(from, to) == 0)
        return text;
    size_t from_size = strlen(from);
    std::string converted;
    // The extra sixteenth covers going from LF to CRLF when lines average 16 bytes or more;
    // shorter lines only cost another allocation.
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
    // Longer line ends can't be made in place, as the writing would overtake text not yet read.
    if (to_size > from_size) {
        *text = WithOutputLineEnds(*text, from);
        return;
    }
    /* Each piece moves down by what the line ends before it lost, never past where
       the search goes on. */
    char *bytes = &(*text)[0];
    // For "a\r\nb\r\n" going to LF, the first round keeps "a\n" (kept 2, start 3) and the second
    // moves b to index 2 (kept 4, start 6); the tail is empty and the size becomes 4.
    size_t kept = 0;
    size_t start = 0;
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

void WriteCrLfText(const char *text, size_t size)
{
    WriteBytes(WithOutputLineEnds(std::string(text, size), "\r\n"));
}

#ifdef _WIN32
/* The forms text that names files takes on Windows. */
enum PathTextForm { FORM_ANSI, FORM_CONSOLE, FORM_UTF8 };

static std::wstring Widen(const std::string &text, UINT code_page)
{
    std::wstring wide;
    if (text.empty())
        return wide;
    // The first call only counts. Empty text was returned above because the function treats a
    // length of 0 as an error.
    int count = MultiByteToWideChar(code_page, 0, text.data(), (int)text.size(), NULL, 0);
    if (count <= 0)
        return wide;
    wide.resize((size_t)count);
    MultiByteToWideChar(code_page, 0, text.data(), (int)text.size(), &wide[0], count);
    return wide;
}

/* text (UTF-8) in the ANSI code page; false unless every character is there as it is,
   with no best-fit stand-in and no default character. */
static bool ExactAnsi(const std::string &text, std::string *ansi)
{
    ansi->clear();
    // With UTF-8 as the ANSI code page the text is already in its final form, and
    // WideCharToMultiByte would reject the used_default argument for that code page.
    if (GetACP() == CP_UTF8) {
        *ansi = text;
        return true;
    }
    std::wstring wide = Widen(text, CP_UTF8);
    // Nothing converted from text that isn't empty means the conversion failed, so the answer is
    // false.
    if (wide.empty())
        return text.empty();
    BOOL used_default = FALSE;
    int count = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), (int)wide.size(), NULL, 0, NULL,
                                    &used_default);
    if (count <= 0 || used_default)
        return false;
    ansi->resize((size_t)count);
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), (int)wide.size(), &(*ansi)[0], count, NULL,
                        &used_default);
    /* A lossless conversion reads back to the same characters. */
    return !used_default && Widen(*ansi, CP_ACP) == wide;
}

static bool IsConsole(FILE *stream)
{
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(stream));
    DWORD mode;
    // The NUL device is a character device too; only a console also answers GetConsoleMode.
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

/* path_part's characters and rest's bytes (read as the window reads them, in the ANSI
   code page) to the console of stream. */
static bool WriteToConsole(FILE *stream, const std::string &path_part, const std::string &rest)
{
    std::wstring wide = Widen(path_part, CP_UTF8) + Widen(rest, CP_ACP);
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(stream));
    // WriteConsoleW goes round stdio, so what the stream still buffers has to come out first to
    // keep the order.
    fflush(stream);
    size_t done = 0;
    // One call may take only part of the text. A call that writes nothing counts as a failure, or
    // the loop would never end.
    while (done < wide.size()) {
        DWORD written = 0;
        if (!WriteConsoleW(handle, wide.data() + done, (DWORD)(wide.size() - done), &written, NULL) || written == 0)
            return false;
        done += written;
    }
    return true;
}

static PathTextForm ChooseForm(FILE *stream, const std::string &path_part, std::string *ansi)
{
    // ansi is for the caller to use only with FORM_ANSI; after another result it may be empty or
    // hold a lossy conversion.
    if (ExactAnsi(path_part, ansi))
        return FORM_ANSI;
    return IsConsole(stream) ? FORM_CONSOLE : FORM_UTF8;
}
#endif

void WritePathText(const std::string &path_part, const std::string &rest)
{
#ifdef _WIN32
    std::string ansi;
    PathTextForm form = ChooseForm(stdout, path_part, &ansi);
    // After an earlier failure this is skipped, and the WriteBytes calls below drop the text.
    if (form == FORM_CONSOLE && g_write_error == 0) {
        FlushOutput();
        if (!WriteToConsole(stdout, path_part, rest))
            g_write_error = EIO;
        return;
    }
    WriteBytes(form == FORM_ANSI ? ansi : path_part);
    WriteBytes(rest);
#else
    WriteBytes(path_part);
    WriteBytes(rest);
#endif
}

void WriteErrorLine(const std::string &line)
{
    // Standard output goes first, so that on a shared terminal the message lands after the text it
    // follows.
    FlushOutput();
    ClearProgressLine();
#ifdef _WIN32
    std::string ansi;
    PathTextForm form = ChooseForm(stderr, line, &ansi);
    // When the console refuses the line, it falls through and is written to the stream as UTF-8
    // bytes.
    if (form == FORM_CONSOLE && WriteToConsole(stderr, line, ""))
        return;
    const std::string &bytes = form == FORM_ANSI ? ansi : line;
    fwrite(bytes.data(), 1, bytes.size(), stderr);
#else
    fwrite(line.data(), 1, line.size(), stderr);
#endif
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

/* A reader that went away (`| head`) is no fault of the output: the tool just stops. */
static bool IsClosedPipe(int error)
{
#ifdef _WIN32
    // On Windows a write to a closed pipe can also come back as EINVAL.
    return error == EPIPE || error == EINVAL;
#else
    return error == EPIPE;
#endif
}

int FinishOutput(int status)
{
    FlushOutput();
    // Catches failures of code that prints to stdout directly, as RunCompareCommand does; their
    // errno is lost by now, so EIO stands for it.
    if (g_write_error == 0 && ferror(stdout))
        g_write_error = EIO;
    if (g_write_error == 0)
        return status;
    if (IsClosedPipe(g_write_error))
        return status;
    fprintf(stderr, "morvanik-cli: could not write to standard output: %s\n", strerror(g_write_error));
    return EXIT_OUTPUT_FAILED;
}
