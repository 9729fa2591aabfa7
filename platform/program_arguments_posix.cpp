/*
 * Copies argv without its first entry and returns patterns unchanged.
 */
#include "platform/program_arguments.h"

const bool kSlashQuestionAsksHelp = false;
const bool kSystemHasManualPages = true;

std::vector<std::string> ProgramArguments(int argc, char **argv)
{
    // With argc 0 both ends are argv, giving no arguments.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string> &arguments)
{
    return arguments;
}
