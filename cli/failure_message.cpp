#include "failure_message.h"

#include <stdio.h>

#include "sav/sav_analysis.h"

void WriteFailure(int code, const char *path)
{
    fflush(stdout);
    fprintf(stderr, "%s: %s\n", SavResultMessage(code), path);
}
