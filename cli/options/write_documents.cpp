/* Writes the manual page and the bash completion of morvanik-cli from its option table,
   at build time: write_documents VERSION DOC_FOLDER COMPLETION_FILE MANUAL_OUT COMPLETION_OUT */
#include <stdio.h>

#include <string>

#include "options/completion_script.h"
#include "options/manual_page.h"
#include "platform/file_system.h"

static bool WriteWhole(const char *path, const std::string &text)
{
    FILE *file = OpenUtf8File(path, "wb");
    if (file == NULL)
        return false;
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written;
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: %s VERSION DOC_FOLDER COMPLETION_FILE MANUAL_OUT COMPLETION_OUT\n", argv[0]);
        return 2;
    }
    ManualPlaces places;
    places.version = argv[1];
    places.doc_folder = argv[2];
    places.completion_file = argv[3];
    if (!WriteWhole(argv[4], ManualPage(places)) || !WriteWhole(argv[5], CompletionScript())) {
        perror("write_documents");
        return 1;
    }
    return 0;
}
