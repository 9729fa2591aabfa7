#include "output/failure_message.h"

#include <string>

#include "data/data_check.h"
#include "output/console_output.h"
#include "platform/file_system.h"
#include "sav/sav_analysis.h"

void WriteFailure(int code, const char *path)
{
    /* the window's text, and why where the system can tell: a pipe or a device is
       "not a SPSS file" to the window for want of a size */
    const char *why = code == SAV_ERROR_OPEN || code == SAV_ERROR_SIZE ? WhyNotReadable(path) : NULL;
    if (code == SAV_ERROR_SIZE && why != kNotARegularFile)
        why = NULL;
    WriteErrorLine(std::string(SavResultMessage(code)) + ": " + path + (why != NULL ? std::string(": ") + why : "") +
                   "\n");
}

bool WriteDataWarnings(const char *path, const DataCheck &check)
{
    if (check.cut_short)
        WriteErrorLine(std::string("warning: ") + path + ": cut short: " + check.missing + "\n");
    if (!check.extra.empty())
        WriteErrorLine(std::string("warning: ") + path + ": " + check.extra + "\n");
    return check.cut_short;
}
