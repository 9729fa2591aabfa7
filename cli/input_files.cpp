/*
 * Turns the command's arguments and list files into one flat list of paths to analyse.
 * CollectInputFiles reads the lists first, then passes each argument and each list entry to
 * AddInput, which keeps a file as it is and expands a folder with ListFolderFiles. That works in
 * two steps: ReadTree reads the folders with several threads into one vector, then GatherFiles
 * walks the result on one thread, and the files found are sorted. Trouble with a list stops the
 * command, while trouble with a folder only changes the status.
 */
#include "input_files.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <iterator>
#include <utility>

#include "exit_status.h"
#include "file_system.h"
#include "parallel_analysis.h"
#include "console_output.h"
#include "standard_input.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

static const char *const kSavExtensions[] = {".sav", ".zsav"};

enum { LIST_CHUNK_SIZE = 1 << 16 };

// Only A to Z are folded, and only in name, so ending must be given in lower case.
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
        // The name must be longer than the extension: a file called just ".sav" doesn't count.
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

/* A folder met on the walk: what it holds, or why it couldn't be read. */
struct ListedFolder {
    std::string path;
    // Path below the folder the walk started from, joined with "/" on any platform and empty for
    // that folder itself; the files are sorted by paths of this form.
    std::string relative;
    bool read;
    std::string reason;
    std::vector<FolderEntry> entries;
    std::vector<size_t> subfolders;   /* indexes of its entries' folders, in the entries' order */
};

static void ReadListedFolder(ListedFolder *folder)
{
    folder->read = ReadFolder(folder->path, &folder->entries, &folder->reason);
}

/* Reads the folders from first on, with up to jobs at once: in a tree of many folders
   the reading, one folder after another, was what the jobs of -j waited for. */
static void ReadListedFolders(std::vector<ListedFolder> *folders, size_t first, int jobs)
{
    size_t count = folders->size() - first;
    // The calling thread is one of these: 8 jobs and 3 folders make 3, so two threads are started.
    size_t threads = (size_t)jobs < count ? (size_t)jobs : count;
    // fetch_add gives each index to one thread, so no two write the same ListedFolder. The vector
    // itself must not grow until the threads are joined.
    std::atomic<size_t> next{first};
    auto read_next = [folders, &next]() {
        for (size_t at = next.fetch_add(1); at < folders->size(); at = next.fetch_add(1))
            ReadListedFolder(&(*folders)[at]);
    };
    std::vector<std::thread> readers;
    for (size_t i = 1; i < threads; i++) {
        try {
            readers.emplace_back(read_next);
        } catch (const std::system_error &) {
            break;   /* no thread to spare: this one reads the rest */
        }
    }
    read_next();
    for (std::thread &reader : readers)
        reader.join();
}

/* Reads the tree at path a level at a time, each level's folders at once. */
static void ReadTree(const std::string &path, bool recursive, int jobs, std::vector<ListedFolder> *folders)
{
    folders->push_back(ListedFolder{path, "", false, "", {}, {}});
    size_t level = 0;
    while (level < folders->size()) {
        ReadListedFolders(folders, level, jobs);
        // Fixed before the loop, which appends the next level to the same vector. A root with two
        // subfolders has level 0 and next_level 1; the two go in at 1 and 2 and are read in the
        // next round. When nothing is appended, level reaches the size and the walk ends.
        size_t next_level = folders->size();
        for (size_t at = level; at < next_level && recursive; at++) {
            for (const FolderEntry &entry : (*folders)[at].entries) {
                if (!entry.is_folder)
                    continue;
                // push_back may move the ListedFolders elsewhere, so parent is looked up anew for
                // each entry and not used after the push. The loop over the entries can go on
                // because a moved vector keeps its elements where they were.
                const ListedFolder &parent = (*folders)[at];
                std::string relative = parent.relative.empty() ? entry.name : parent.relative + "/" + entry.name;
                ListedFolder child = {JoinPath(parent.path, entry.name), relative, false, "", {}, {}};
                (*folders)[at].subfolders.push_back(folders->size());
                folders->push_back(std::move(child));
            }
        }
        level = next_level;
    }
}

/* The files of the folder at index at and, with recursive, of its subfolders, depth
   first; the first folder on the way that couldn't be read ends the walk. */
static bool GatherFiles(const std::vector<ListedFolder> &folders, size_t at, bool recursive,
                        std::vector<FolderFile> *files, std::string *error)
{
    const ListedFolder &folder = folders[at];
    if (!folder.read) {
        *error = "Cannot read the folder (" + folder.reason + "): " + folder.path;
        return false;
    }
    size_t subfolder = 0;
    for (const FolderEntry &entry : folder.entries) {
        if (entry.is_folder) {
            // ReadTree filled subfolders in the order of the entries, so one counter pairs them:
            // with a.sav, B, c.sav, D, B takes subfolders[0] and D subfolders[1]. Without
            // recursive the list is empty, and the test must come before the index.
            if (recursive && !GatherFiles(folders, folder.subfolders[subfolder++], recursive, files, error))
                return false;
        } else if (entry.is_file && IsSavName(entry.name)) {
            std::string relative = folder.relative.empty() ? entry.name : folder.relative + "/" + entry.name;
            files->push_back(FolderFile{JoinPath(folder.path, entry.name), std::move(relative)});
        }
    }
    return true;
}

bool ListFolderFiles(const std::string &path, bool recursive, std::vector<FolderFile> *files, std::string *error,
                     int jobs)
{
    std::vector<ListedFolder> folders;
    ReadTree(path, recursive, jobs > 0 ? jobs : DefaultJobCount(), &folders);
    // Collected apart from *files, so a folder that can't be read adds nothing to it, and the sort
    // leaves the files of earlier inputs in their places.
    std::vector<FolderFile> found;
    if (!GatherFiles(folders, 0, recursive, &found, error))
        return false;
    /* std::string compares as unsigned bytes: the order of the UTF-8 bytes. */
    std::sort(found.begin(), found.end(),
              [](const FolderFile &a, const FolderFile &b) { return a.relative < b.relative; });
    files->insert(files->end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return true;
}

// One path per line, with empty lines dropped and spaces kept. In "a.sav\r\n\r\nb.sav" the first
// line ends at 6 and stops at 5 without its CR; the second starts and stops at 7, so it is left
// out; b.sav is taken up to the end of the text.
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
        // In text mode Windows would translate line ends and take a Ctrl+Z byte for the end of the
        // input.
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    }
    char chunk[LIST_CHUNK_SIZE];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, list)) > 0)
        text->append(chunk, got);
    // fread gives 0 both at the end and on an error, and ferror tells them apart. errno is read
    // before fclose can change it.
    bool whole = !ferror(list);
    if (!whole)
        *error = strerror(errno);
    if (list != stdin)
        fclose(list);
    return whole;
}

/* A FILE or FOLDER argument, or a list's entry, added to *files. */
static int AddInput(const std::string &input, bool recursive, int jobs, std::vector<std::string> *files)
{
    // Whatever isn't a folder goes through unchecked, so a path named outright needs no .sav
    // ending and may not even exist.
    if (IsStandardInput(input) || !IsFolder(input)) {
        files->push_back(input);
        return EXIT_ALL_ANALYSED;
    }
    std::vector<FolderFile> found;
    std::string error;
    if (!ListFolderFiles(input, recursive, &found, &error, jobs)) {
        WriteErrorLine(error + "\n");
        return EXIT_SOME_FAILED;
    }
    // A folder without a single matching file counts as a failure, but the caller goes on to the
    // next input.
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
    // Every list is read before the first path is added, so both EXIT_USAGE returns leave *files
    // as it was.
    std::vector<std::vector<std::string>> lists;
    for (const std::string &name : request.lists) {
        std::string text, error;
        if (!ReadList(name, &text, &error)) {
            WriteErrorLine("morvanik-cli: cannot read the list of files " + name + ": " + error + "\n");
            return EXIT_USAGE;
        }
        lists.push_back(SplitPathList(text));
    }
    // Reading the list uses standard input up to its end, which leaves nothing for a file "-". The
    // entries of the lists are searched as well as the arguments.
    if (NamesStandardInput(request.lists)) {
        bool also_a_file = NamesStandardInput(request.arguments);
        for (const std::vector<std::string> &list : lists)
            also_a_file = also_a_file || NamesStandardInput(list);
        if (also_a_file) {
            WriteErrorLine("morvanik-cli: standard input can't be both the list of files and a file (-).\n");
            return EXIT_USAGE;
        }
    }
    // Arguments come before list entries, each in the order given. A failed input is remembered in
    // status and the rest are still added.
    for (const std::string &argument : request.arguments) {
        if (AddInput(argument, request.recursive, request.jobs, files) != EXIT_ALL_ANALYSED)
            status = EXIT_SOME_FAILED;
    }
    for (const std::vector<std::string> &list : lists) {
        for (const std::string &entry : list) {
            if (AddInput(entry, request.recursive, request.jobs, files) != EXIT_ALL_ANALYSED)
                status = EXIT_SOME_FAILED;
        }
    }
    return status;
}
