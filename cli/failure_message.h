#ifndef MORVANIK_CLI_FAILURE_MESSAGE_H
#define MORVANIK_CLI_FAILURE_MESSAGE_H

/* Writes "ERROR n  text: path" and a line end to standard error, after flushing what
   standard output holds so that the two streams keep their order on a terminal. */
void WriteFailure(int code, const char *path);

#endif
