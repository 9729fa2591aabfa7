#ifndef MORVANIK_PLATFORM_PROGRAM_ARGUMENTS_H
#define MORVANIK_PLATFORM_PROGRAM_ARGUMENTS_H

#include <string>
#include <vector>

/* The arguments after the program's name, in UTF-8. On Windows they are read from the
   wide command line, whatever argv holds, so that no character is lost. */
std::vector<std::string> ProgramArguments(int argc, char **argv);

/* Each argument with * or ? replaced by the names it matches, as a Windows program
   does it itself; on other systems the shell has done it, and they stay as they are. */
std::vector<std::string> ExpandWildcards(const std::vector<std::string> &arguments);

/* Whether the system's programs answer /? with their help, as Windows programs do. */
extern const bool kSlashQuestionAsksHelp;

/* Whether the system reads manual pages (man), where a program's help sends its reader. */
extern const bool kSystemHasManualPages;

#endif
