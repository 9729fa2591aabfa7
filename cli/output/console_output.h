#ifndef MORVANIK_CLI_OUTPUT_CONSOLE_OUTPUT_H
#define MORVANIK_CLI_OUTPUT_CONSOLE_OUTPUT_H

#include <stddef.h>

#include <string>

/*
 * Standard output of morvanik-cli. Every command writes through here so that line ends
 * and write failures are handled in one place.
 *
 * Text lines end in the chosen line end: LF by default on Linux and macOS, CR LF on
 * Windows (so that the Windows tool's report is the window's bytes). The core's texts
 * end their lines in CR LF and the tool's own texts in LF; each kind has its writer.
 * A failed write is remembered: the first failure ends further writing, and
 * FinishOutput turns it into a message on standard error and EXIT_OUTPUT_FAILED.
 * A closed pipe is not a failure to report: on POSIX SIGPIPE ends the tool quietly,
 * on Windows FinishOutput returns the status quietly.
 */
enum LineEnd { LINE_END_LF, LINE_END_CRLF };

/* The platform's line end, before --lf or --crlf choose. */
LineEnd PlatformLineEnd();

/* Binary standard output, and the line end the text writers produce. */
void StartOutput(LineEnd line_end);

/* "\n" or "\r\n", for code that builds text with the line end as a parameter. */
const char *OutputLineEnd();

/* Text whose lines end in LF, written with the chosen line end. */
void WriteLfText(const char *text, size_t size);
void WriteLfText(const std::string &text);

/* text (lines ending in from: "\n" or "\r\n") with the chosen line end instead. */
std::string WithOutputLineEnds(const std::string &text, const char *from);
/* The same change made to *text itself, in its own room where the line end gets no longer. */
void ToOutputLineEnds(std::string *text, const char *from);

/*
 * Text that names files, already with the chosen line ends: path_part holds paths in
 * UTF-8, rest follows it (the header's bytes of a report, or nothing). On Windows both
 * go out in the ANSI code page where every character of path_part converts to it exactly
 * (so a report is the window's bytes); otherwise, to a console, as UTF-16 through
 * WriteConsoleW, and to files and pipes in UTF-8. Elsewhere the bytes as they are.
 */
void WritePathText(const std::string &path_part, const std::string &rest);

/* A line for standard error (ending in "\n"), its paths in UTF-8, in the same way;
   standard output is flushed first and a progress line cleared, so the two streams
   keep their order on a terminal. */
void WriteErrorLine(const std::string &line);

/* Bytes as they are: text already made with OutputLineEnd(), CSV. */
void WriteBytes(const char *bytes, size_t size);
void WriteBytes(const std::string &bytes);

/* Flushes standard output so that a message on standard error comes after it. */
void FlushOutput();

/* True once a write to standard output has failed. */
bool OutputFailed();

/* Flushes; returns status, or after a failed write a message on standard error and
   EXIT_OUTPUT_FAILED (a closed pipe: status, quietly). */
int FinishOutput(int status);

#endif
