/*
 * Fits text to the standard streams of Windows, where a console can take UTF-16 and a file or pipe
 * takes bytes. ChoosePathTextForm tries the ANSI code page first and asks about a console only
 * when that conversion isn't exact. WriteToConsole then serves the console case, widening both of
 * its parts into one string.
 */
#include "platform/console.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <windows.h>

const bool kLinesEndInCrLf = true;

void UseBinaryStream(FILE *stream)
{
    _setmode(_fileno(stream), _O_BINARY);
}

bool IsTerminal(FILE *stream)
{
    return _isatty(_fileno(stream)) != 0;
}

/* The C runtime reports a write to a pipe whose reader closed it as EINVAL too. */
bool IsClosedPipeError(int error)
{
    return error == EPIPE || error == EINVAL;
}

bool StreamFileSize(FILE *stream, uint64_t *size)
{
    struct _stat64 status;
    if (_fstat64(_fileno(stream), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)
        return false;
    *size = (uint64_t)status.st_size;
    return true;
}

static std::wstring Widen(const std::string &text, UINT code_page)
{
    std::wstring wide;
    if (text.empty())
        return wide;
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
    // WideCharToMultiByte refuses a used-default pointer for CP_UTF8, so the calls below would
    // fail here; the bytes already fit as they are.
    if (GetACP() == CP_UTF8) {
        *ansi = text;
        return true;
    }
    std::wstring wide = Widen(text, CP_UTF8);
    // Widen returns an empty string on failure too, so only text that was itself empty counts as
    // exact.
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
    // GetConsoleMode fails for a character device that is no console, such as NUL.
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

bool WriteToConsole(FILE *stream, const std::string &path_part, const std::string &rest)
{
    std::wstring wide = Widen(path_part, CP_UTF8) + Widen(rest, CP_ACP);
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(stream));
    // WriteConsoleW bypasses the stream's buffer, so bytes still waiting there must go out first
    // to keep their order.
    fflush(stream);
    size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        // A call may take only part of the text; one that takes none ends the loop, which would
        // otherwise never finish.
        if (!WriteConsoleW(handle, wide.data() + done, (DWORD)(wide.size() - done), &written, NULL) || written == 0)
            return false;
        done += written;
    }
    return true;
}

PathTextForm ChoosePathTextForm(FILE *stream, const std::string &path_part, std::string *ansi)
{
    if (ExactAnsi(path_part, ansi))
        return PATH_TEXT_ANSI;
    // *ansi may hold a lossy conversion by now, so it counts only with PATH_TEXT_ANSI.
    return IsConsole(stream) ? PATH_TEXT_CONSOLE : PATH_TEXT_AS_IS;
}
