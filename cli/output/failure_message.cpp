#include "output/failure_message.h"

#include <string>

#include "data/data_check.h"
#include "output/console_output.h"
#include "sav/sav_analysis.h"

void WriteFailure(int code, const char *path)
{
    WriteErrorLine(std::string(SavResultMessage(code)) + ": " + path + "\n");
}

bool WriteDataWarnings(const char *path, const DataCheck &check)
{
    if (check.cut_short)
        WriteErrorLine(std::string("warning: ") + path + ": cut short: " + check.missing + "\n");
    if (!check.extra.empty())
        WriteErrorLine(std::string("warning: ") + path + ": " + check.extra + "\n");
    return check.cut_short;
}
