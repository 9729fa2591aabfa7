#include "input_files.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "exit_status.h"
#include "file_system.h"
#include "console_output.h"
#include "standard_input.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

static const char *const kSavExtensions[] = {".sav", ".zsav"};

enum { LIST_CHUNK_SIZE = 1 << 16 };

static bool EndsWithIgnoringCase(const std::string &name, const char *ending)
{
    size_t length = strlen(ending);
    if (name.size() < length)
        return false;
    for (size_t i = 0; i < length; i++) {
        char c = name[name.size() - length + i];
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (c != ending[i])
            return false;
    }
    return true;
}

bool IsSavName(const std::string &name)
{
    for (const char *extension : kSavExtensions) {
        if (name.size() > strlen(extension) && EndsWithIgnoringCase(name, extension))
            return true;
    }
    return false;
}

static std::string JoinPath(const std::string &folder, const std::string &name)
{
    if (!folder.empty() && (folder.back() == '/' || folder.back() == kPathSeparator))
        return folder + name;
    return folder + kPathSeparator + name;
}

/* Walks the folder at path, relative to the listed folder, depth first. */
static bool WalkFolder(const std::string &path, const std::string &relative, bool recursive,
                       std::vector<FolderFile> *files, std::string *error)
{
    std::vector<FolderEntry> entries;
    std::string reason;
    if (!ReadFolder(path, &entries, &reason)) {
        *error = "Cannot read the folder (" + reason + "): " + path;
        return false;
    }
    for (const FolderEntry &entry : entries) {
        std::string entry_path = JoinPath(path, entry.name);
        std::string entry_relative = relative.empty() ? entry.name : relative + "/" + entry.name;
        if (entry.is_folder) {
            if (recursive && !WalkFolder(entry_path, entry_relative, recursive, files, error))
                return false;
        } else if (entry.is_file && IsSavName(entry.name)) {
            files->push_back(FolderFile{std::move(entry_path), std::move(entry_relative)});
        }
    }
    return true;
}

bool ListFolderFiles(const std::string &path, bool recursive, std::vector<FolderFile> *files, std::string *error)
{
    std::vector<FolderFile> found;
    if (!WalkFolder(path, "", recursive, &found, error))
        return false;
    /* std::string compares as unsigned bytes: the order of the UTF-8 bytes. */
    std::sort(found.begin(), found.end(),
              [](const FolderFile &a, const FolderFile &b) { return a.relative < b.relative; });
    files->insert(files->end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return true;
}

std::vector<std::string> SplitPathList(const std::string &text)
{
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            stop--;
        if (stop > start)
            paths.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return paths;
}

/* The whole of a list file, or of standard input for "-"; false with the reason. */
static bool ReadList(const std::string &name, std::string *text, std::string *error)
{
    FILE *list = stdin;
    if (!IsStandardInput(name)) {
        list = OpenForReading(name);
        if (list == NULL) {
            *error = strerror(errno);
            return false;
        }
    } else {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    }
    char chunk[LIST_CHUNK_SIZE];
    size_t got;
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
static int AddInput(const std::string &input, bool recursive, std::vector<std::string> *files)
{
    if (IsStandardInput(input) || !IsFolder(input)) {
        files->push_back(input);
        return EXIT_ALL_ANALYSED;
    }
    std::vector<FolderFile> found;
    std::string error;
    if (!ListFolderFiles(input, recursive, &found, &error)) {
        WriteErrorLine(error + "\n");
        return EXIT_SOME_FAILED;
    }
    if (found.empty()) {
        WriteErrorLine(std::string(recursive ? "No .sav or .zsav file in the folder or its subfolders: "
                                             : "No .sav or .zsav file in the folder: ") +
                       input + "\n");
        return EXIT_SOME_FAILED;
    }
    for (FolderFile &file : found)
        files->push_back(std::move(file.path));
    return EXIT_ALL_ANALYSED;
}

static bool NamesStandardInput(const std::vector<std::string> &names)
{
    return std::find_if(names.begin(), names.end(), IsStandardInput) != names.end();
}

int CollectInputFiles(const InputRequest &request, std::vector<std::string> *files)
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
        if (AddInput(argument, request.recursive, files) != EXIT_ALL_ANALYSED)
            status = EXIT_SOME_FAILED;
    }
    for (const std::vector<std::string> &list : lists) {
        for (const std::string &entry : list) {
            if (AddInput(entry, request.recursive, files) != EXIT_ALL_ANALYSED)
                status = EXIT_SOME_FAILED;
        }
    }
    return status;
}
