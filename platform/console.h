#ifndef MORVANIK_PLATFORM_CONSOLE_H
#define MORVANIK_PLATFORM_CONSOLE_H

#include <stdint.h>
#include <stdio.h>

#include <string>

/* What the command line's standard streams are on this system, and how text that names
   files reaches them. */

/* Whether the system's own text ends its lines in CR LF (Windows) rather than LF. */
extern const bool kLinesEndInCrLf;

/* The stream's bytes read and written as they are, where the C library would change
   line ends (Windows text mode); nothing where it never does. */
void UseBinaryStream(FILE *stream);

bool IsTerminal(FILE *stream);

/* Whether a write failed with error (an errno value) because its reader went away. */
bool IsClosedPipeError(int error);

/* The size of the plain file behind stream (a redirect from a file); false when it is
   no plain file. */
bool StreamFileSize(FILE *stream, uint64_t *size);

/*
 * The form text that names files (UTF-8) takes on stream: as it is; in the ANSI code
 * page, in *ansi, where every character of it converts exactly (Windows, so that a
 * report is the window's bytes); or, where it doesn't and stream is a console, as
 * characters through WriteToConsole.
 */
enum PathTextForm { PATH_TEXT_AS_IS, PATH_TEXT_ANSI, PATH_TEXT_CONSOLE };
PathTextForm ChoosePathTextForm(FILE *stream, const std::string &path_part, std::string *ansi);

/* path_part's characters and rest's bytes (read as the window reads them, in the ANSI
   code page) to the console of stream; false when the console took them not all. */
bool WriteToConsole(FILE *stream, const std::string &path_part, const std::string &rest);

#endif
