#include "failure_message.h"

#include <stdio.h>

#include "console_output.h"
#include "progress_line.h"
#include "sav/sav_analysis.h"

void WriteFailure(int code, const char *path)
{
    FlushOutput();
    ClearProgressLine();
    fprintf(stderr, "%s: %s\n", SavResultMessage(code), path);
}
