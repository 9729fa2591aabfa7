/*
 * Ends the run at the first broken promise.
 */
#include "fuzz_check.h"

#include <stdio.h>
#include <stdlib.h>

void FuzzFail(const char *target, const char *what)
{
    fprintf(stderr, "%s: %s\n", target, what);
    // abort() may leave buffered output unwritten.
    fflush(stderr);
    abort();
}
