/*
 * Answers for POSIX, where text that names files goes out as its own bytes, so no choice here
 * leads to WriteToConsole.
 */
#include "platform/console.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

const bool kLinesEndInCrLf = false;

void UseBinaryStream(FILE *)
{
}

bool IsTerminal(FILE *stream)
{
    return isatty(fileno(stream)) != 0;
}

bool IsClosedPipeError(int error)
{
    return error == EPIPE;
}

bool StreamFileSize(FILE *stream, uint64_t *size)
{
    struct stat status;
    // A pipe or a terminal ends here, with *size left untouched.
    if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    *size = (uint64_t)status.st_size;
    return true;
}

PathTextForm ChoosePathTextForm(FILE *, const std::string &, std::string *)
{
    return PATH_TEXT_AS_IS;
}

bool WriteToConsole(FILE *, const std::string &, const std::string &)
{
    return false;
}
