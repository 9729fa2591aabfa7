/*
 * Gathers the files to work on from the arguments and from lists of paths, with folders replaced
 * by the files found in them. Lists are read whole and checked first, so a usage error returns
 * before anything is added to the files. After that a folder that fails or is empty only lowers
 * the status, and the remaining inputs are still added, arguments before list entries.
 */
#include "commands/input_paths.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <iterator>

#include "output/console_output.h"
#include "commands/exit_status.h"
#include "parallel/input_analysis.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "walk/folder_walk.h"

enum { LIST_CHUNK_SIZE = 1 << 16 };

/* The whole of a list file, or of standard input for "-"; false with the reason. */
static bool ReadList(const std::string &name, std::string *text, std::string *error)
{
    FILE *list = stdin;
    if (!IsStandardInput(name)) {
        list = OpenUtf8File(name.c_str(), "rb");
        if (list == NULL) {
            *error = strerror(errno);
            return false;
        }
    } else {
        // Standard input is already open, so it is switched to binary here, as "rb" does for a
        // named list.
        UseBinaryStream(stdin);
    }
    char chunk[LIST_CHUNK_SIZE];
    size_t got;
    // fread gives 0 at the end and on an error alike; ferror below tells them apart. It must be
    // asked, and errno read, before fclose.
    while ((got = fread(chunk, 1, sizeof chunk, list)) > 0)
        text->append(chunk, got);
    bool whole = !ferror(list);
    if (!whole)
        *error = strerror(errno);
    if (list != stdin)
        fclose(list);
    return whole;
}

/* A FILE or FOLDER argument, or a list's entry, added to *files. */
static int AddFound(const std::string &input, bool recursive, int jobs, std::vector<std::string> *files)
{
    // "-" is tested first, so it isn't looked up as a folder. What isn't a folder is added without
    // being opened.
    if (IsStandardInput(input) || !IsFolder(input)) {
        files->push_back(input);
        return EXIT_ALL_ANALYSED;
    }
    std::vector<std::string> found;
    std::string error;
    if (!ListFolderPaths(input, recursive, &found, &error, jobs)) {
        WriteErrorLine(error + "\n");
        return EXIT_SOME_FAILED;
    }
    if (found.empty()) {
        WriteErrorLine(EmptyFolderMessage(input, recursive));
        return EXIT_SOME_FAILED;
    }
    // With nothing collected yet, the found vector is taken over whole instead of moving its
    // strings one by one.
    if (files->empty())
        files->swap(found);
    else
        files->insert(files->end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return EXIT_ALL_ANALYSED;
}

/* A FILE or FOLDER argument, or a list's entry, added to *files; with roots, each file's
   root too: the folder it was found in, or the file itself. */
static int AddInput(const std::string &input, bool recursive, int jobs, std::vector<std::string> *files,
                    std::vector<std::string> *roots)
{
    int status = AddFound(input, recursive, jobs, files);
    // Fills only the new places, so roots must be as long as files on entry. With 2 files before
    // and 3 found in folder "d", roots grows from 2 to 5 and the last three are "d"; a failed
    // input adds none.
    if (roots != NULL)
        roots->resize(files->size(), input);
    return status;
}

static bool NamesStandardInput(const std::vector<std::string> &names)
{
    return std::find_if(names.begin(), names.end(), IsStandardInput) != names.end();
}

int CollectInputFiles(const InputRequest &request, std::vector<std::string> *files, std::vector<std::string> *roots)
{
    int status = EXIT_ALL_ANALYSED;
    std::vector<std::vector<std::string>> lists;
    for (const std::string &name : request.lists) {
        std::string text, error;
        if (!ReadList(name, &text, &error)) {
            WriteErrorLine("morvanik-cli: cannot read the list of files " + name + ": " + error + "\n");
            return EXIT_USAGE;
        }
        lists.push_back(SplitPathList(text));
    }
    // Standard input can be read only once, and ReadList has used it up by now. A "-" counts as a
    // file whether it stands among the arguments or inside a list.
    if (NamesStandardInput(request.lists)) {
        bool also_a_file = NamesStandardInput(request.arguments);
        for (const std::vector<std::string> &list : lists)
            also_a_file = also_a_file || NamesStandardInput(list);
        if (also_a_file) {
            WriteErrorLine("morvanik-cli: standard input can't be both the list of files and a file (-).\n");
            return EXIT_USAGE;
        }
    }
    for (const std::string &argument : request.arguments) {
        if (AddInput(argument, request.recursive, request.jobs, files, roots) != EXIT_ALL_ANALYSED)
            status = EXIT_SOME_FAILED;
    }
    for (const std::vector<std::string> &list : lists) {
        for (const std::string &entry : list) {
            if (AddInput(entry, request.recursive, request.jobs, files, roots) != EXIT_ALL_ANALYSED)
                status = EXIT_SOME_FAILED;
        }
    }
    return status;
}
