#ifndef MORVANIK_CLI_MANUAL_PAGE_H
#define MORVANIK_CLI_MANUAL_PAGE_H

#include <string>

/* Where the installed manual points its reader: the folder of the documents. */
struct ManualPlaces {
    std::string version;
    std::string doc_folder;         /* e.g. /usr/share/doc/morvanik */
    std::string completion_file;    /* e.g. /usr/share/bash-completion/completions/morvanik-cli */
};

/* The manual page of morvanik-cli in man(7) markup: its synopsis and options come from
   the option table, its manifest columns from the manifest's own table. */
std::string ManualPage(const ManualPlaces &places);

#endif
