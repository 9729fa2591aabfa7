#ifndef MORVANIK_CLI_OUTPUT_FAILURE_MESSAGE_H
#define MORVANIK_CLI_OUTPUT_FAILURE_MESSAGE_H

/* Writes "ERROR n  text: path" and a line end to standard error, by WriteErrorLine. */
void WriteFailure(int code, const char *path);

#endif
