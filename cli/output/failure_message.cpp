#include "output/failure_message.h"

#include <string>

#include "output/console_output.h"
#include "sav/sav_analysis.h"

void WriteFailure(int code, const char *path)
{
    WriteErrorLine(std::string(SavResultMessage(code)) + ": " + path + "\n");
}
