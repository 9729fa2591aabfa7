#ifndef MORVANIK_CLI_COMPLETION_SCRIPT_H
#define MORVANIK_CLI_COMPLETION_SCRIPT_H

#include <string>

/* The bash completion of morvanik-cli, from the option table: the options, a path after
   an option that takes a file or a manifest, and otherwise folders and .sav and .zsav
   files. It needs nothing of bash-completion's helpers. */
std::string CompletionScript();

#endif
