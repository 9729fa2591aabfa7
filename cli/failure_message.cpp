/*
 * Reports a failed file as its result code's message and path.
 */
#include "failure_message.h"

#include <string>

#include "console_output.h"
#include "sav/sav_analysis.h"

void WriteFailure(int code, const char *path)
{
    WriteErrorLine(std::string(SavResultMessage(code)) + ": " + path + "\n");
}
