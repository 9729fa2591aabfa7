#include "options/completion_script.h"

#include <string.h>

#include <string>
#include <vector>

#include "options/command_line.h"

/* An option's value is a path when its argument's name says so. */
static bool TakesPaths(const char *argument)
{
    const char *const path_names[] = {"FILE", "MANIFEST", "FOLDER"};
    for (const char *name : path_names) {
        if (strstr(argument, name) != NULL)
            return true;
    }
    return false;
}

/* How many words follow the option: "-1" for every word up to the next option. */
static std::string ValueCount(const char *argument)
{
    size_t length = strlen(argument);
    if (length > 3 && strcmp(argument + length - 3, "...") == 0)
        return "-1";
    int count = 1;
    for (const char *c = argument; *c != '\0'; c++)
        count += *c == ' ';
    return std::to_string(count);
}

static std::string OptionWords(const OptionHelp &option)
{
    std::string words = std::string("--") + option.long_name;
    if (option.short_name != 0)
        words = std::string("-") + option.short_name + "|" + words;
    return words;
}

/* The case arms for the options that take values of their own: how many, and whether
   they are paths. The operands of --compare and --records are files like any other. */
static std::string ValueArms()
{
    std::string arms;
    for (const OptionHelp &option : OptionHelps()) {
        if (option.argument == NULL || option.operands)
            continue;
        arms += "        " + OptionWords(option) + ") count=" + ValueCount(option.argument) +
                " kind=" + (TakesPaths(option.argument) ? "files" : "none") + " ;;\n";
    }
    return arms;
}

static std::string EveryOption()
{
    std::string words;
    for (const OptionHelp &option : OptionHelps()) {
        if (option.short_name != 0)
            words += std::string("-") + option.short_name + " ";
        words += std::string("--") + option.long_name + " ";
    }
    words.pop_back();
    return words;
}

static const char kPaths[] =
    "# $1: files, any path; data, folders and .sav and .zsav files.\n"
    "_morvanik_cli_paths()\n"
    "{\n"
    "    local IFS=$'\\n' path\n"
    "    compopt -o filenames 2>/dev/null\n"
    "    for path in $(compgen -f -- \"$2\"); do\n"
    "        if [[ $1 == files || -d $path || $path == *.[sS][aA][vV] || $path == *.[zZ][sS][aA][vV] ]]; then\n"
    "            COMPREPLY+=(\"$path\")\n"
    "        fi\n"
    "    done\n"
    "}\n"
    "\n";

/* The word's place: after the last option before it, as the option's value or as a file. */
static const char kFindOption[] =
    "    local cur=${COMP_WORDS[COMP_CWORD]} i word taken=0 count=0 kind=data\n"
    "    COMPREPLY=()\n"
    "    for (( i = COMP_CWORD - 1; i > 0; i-- )); do\n"
    "        word=${COMP_WORDS[i]}\n"
    "        if [[ $word == -- ]]; then\n"
    "            _morvanik_cli_paths data \"$cur\"\n"
    "            return\n"
    "        fi\n"
    "        [[ $word == -?* ]] && break\n"
    "        taken=$((taken + 1))\n"
    "    done\n";

static const char kChoose[] =
    "    if [[ $cur == -?* ]]; then\n"
    "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
    "    elif (( count < 0 || taken < count )); then\n"
    "        [[ $kind == none ]] || _morvanik_cli_paths \"$kind\" \"$cur\"\n"
    "    else\n"
    "        _morvanik_cli_paths data \"$cur\"\n"
    "    fi\n";

std::string CompletionScript()
{
    std::string script = "# The completion of morvanik-cli in bash, written from its option table.\n\n";
    script += kPaths;
    script += "_morvanik_cli()\n{\n";
    script += "    local options='" + EveryOption() + "'\n";
    script += kFindOption;
    script += "    (( i > 0 )) && case ${COMP_WORDS[i]} in\n" + ValueArms() + "    esac\n";
    script += kChoose;
    script += "}\n\ncomplete -F _morvanik_cli morvanik-cli\n";
    return script;
}
