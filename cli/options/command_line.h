#ifndef MORVANIK_CLI_OPTIONS_COMMAND_LINE_H
#define MORVANIK_CLI_OPTIONS_COMMAND_LINE_H

#include <string>
#include <vector>

#include "output/console_output.h"
#include "data/values_compare.h"

/*
 * The options of morvanik-cli and their help, from one table in command_line.cpp.
 *
 * To add an option: a field here, and a row in kOptions with its names, the names of its
 * arguments (NULL for a switch; a name ending in "..." takes every argument up to the
 * next option), whether they are the operands (the files of --compare, wherever they
 * stand) or the arguments that follow it, its help text (one line) and the function that
 * stores it. The help, the manual page and the bash completion are made from the rows;
 * conflicts between options are checked in CheckOptions.
 */
struct CliOptions {
    std::vector<std::string> operands;      /* FILE and FOLDER arguments, in order */
    std::vector<std::string> compare;       /* --compare A B */
    std::vector<std::string> files_from;    /* --files-from FILE, each in order */
    std::string records;                    /* --records FILE */
    std::string manifest;                   /* --manifest MANIFEST */
    std::string check;                      /* --check MANIFEST */
    std::vector<std::string> merge;         /* --merge MANIFEST... */
    std::string output;                     /* -o MANIFEST, with --merge */
    ValuesOptions values;                   /* --key, --tolerance, --max-differences */
    bool values_asked = false;              /* any of those given */
    std::string differences;                /* --differences FILE.csv */
    std::string html;                       /* --html FILE */
    bool content = false;
    bool force = false;                     /* --force: replace an existing manifest */
    bool json = false;
    bool csv = false;
    bool recursive = false;
    bool quiet = false;
    int jobs = 0;                           /* 0: one per core */
    LineEnd line_end = PlatformLineEnd();
    bool help = false;
    bool version = false;
};

/* Reads arguments (UTF-8, without the program's name) into *options. On a usage error
   returns false with a sentence in *error. */
bool ParseCommandLine(const std::vector<std::string> &arguments, CliOptions *options, std::string *error);

/* The help text, lines ending in LF: usage, one line per option, and where the rest is. */
std::string HelpText();

/* An option as the help, the manual page and the completion describe it. */
struct OptionHelp {
    char short_name;        /* 0: none */
    const char *long_name;  /* without its "--" */
    const char *argument;   /* the names of its arguments; NULL: a switch */
    bool operands;          /* its arguments are the operands: files to analyse */
    const char *help;       /* one line */
};

/* Every option, in the order of --help. */
std::vector<OptionHelp> OptionHelps();

/* The forms of the command, without "Usage: ". */
std::vector<std::string> UsageLines();

#endif
