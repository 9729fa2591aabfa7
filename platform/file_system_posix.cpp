/*
 * Answers the programs' questions about paths and streams with POSIX calls, handing failure back
 * as false or NULL. The kind of a file comes from stat, which follows links; only the folder
 * listing looks at a link itself. ReadFolder walks the entries and turns to ClassifyEntry for
 * those whose type the listing leaves open. A view made by MapStream stays mapped until it is
 * passed to UnmapStream.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#endif

const char kPathSeparator = '/';
const bool kNamesIgnoreCase = false;

bool IsPathSeparator(char c)
{
    return c == '/';
}

bool IsFolder(const std::string &path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool GetFileSize(const std::string &path, uint64_t *size)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    *size = (uint64_t)status.st_size;
    return true;
}

FILE *OpenUtf8File(const char *path, const char *mode)
{
    return fopen(path, mode);
}

FILE *OpenTemporaryFile()
{
    return tmpfile();
}

bool MapStream(FILE *file, uint64_t size, StreamView *view)
{
    *view = StreamView();
    // mmap refuses a length of 0, and where size_t has 32 bits the cast would cut a size of 2^32 +
    // 10 down to 10.
    if (size == 0 || size > (uint64_t)SIZE_MAX)
        return false;
    void *bytes = mmap(NULL, (size_t)size, PROT_READ, MAP_SHARED, fileno(file), 0);
    if (bytes == MAP_FAILED)
        return false;
    view->bytes = (const unsigned char *)bytes;
    view->size = size;
    return true;
}

void UnmapStream(StreamView *view)
{
    if (view->bytes != NULL)
        munmap((void *)view->bytes, (size_t)view->size);
    *view = StreamView();
}

bool SeekFile(FILE *file, uint64_t offset)
{
    // The offset is signed in fseeko, so a value above INT64_MAX would turn negative in the cast.
    return offset <= (uint64_t)INT64_MAX && fseeko(file, (off_t)offset, SEEK_SET) == 0;
}

bool MoveFileOver(const char *from, const char *to)
{
    return rename(from, to) == 0;
}

bool RemoveFile(const char *path)
{
    return remove(path) == 0;
}

bool IsAbsent(const char *path)
{
    struct stat status;
    // ENOTDIR comes from a path that runs through a plain file, such as a.txt/b, where nothing can
    // exist either. Other errors, EACCES among them, don't prove absence and give false.
    return stat(path, &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

const char *WhyNotReadable(const char *path)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? kNoSuchFile
               : errno == EACCES                                           ? kPermissionDenied
                                                                           : NULL;
    if (S_ISDIR(status.st_mode))
        return kIsAFolder;
    if (!S_ISREG(status.st_mode))
        return kNotARegularFile;
    // Mode bits alone don't settle whether this process may read, so an open is tried. The file is
    // known to be regular by now, so the open can't wait on a FIFO's writer.
    int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        close(descriptor);
        return NULL;
    }
    return errno == EACCES || errno == EPERM ? kPermissionDenied : NULL;
}

/* ThreadSanitizer knows one table of descriptors for the process: with a table a thread,
   one number names different files on two threads at once, which it takes for a race on
   the descriptor, and its reports would hide the real ones. */
#if defined(__SANITIZE_THREAD__)
#define UNDER_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define UNDER_THREAD_SANITIZER 1
#endif
#endif
#ifdef UNDER_THREAD_SANITIZER
enum { OWN_FILE_TABLES = 0 };
#else
enum { OWN_FILE_TABLES = 1 };
#endif

void UseOwnFileTable()
{
#ifdef __linux__
    /* Refused, the thread goes on with the table it shares. */
    if (OWN_FILE_TABLES)
        unshare(CLONE_FILES);
#endif
}

/* What the entry is, where the folder's listing doesn't tell. */
static void ClassifyEntry(const std::string &path, FolderEntry *entry)
{
    struct stat own;
    // A link to a folder ends with both flags false, a link to a file with is_file alone. An entry
    // that vanished since it was listed keeps both false.
    if (lstat(path.c_str(), &own) != 0)
        return;
    entry->is_folder = S_ISDIR(own.st_mode);
    struct stat target;
    entry->is_file = stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode);
}

bool ReadFolder(const std::string &path, std::vector<FolderEntry> *entries, std::string *error)
{
    DIR *folder = opendir(path.c_str());
    if (folder == NULL) {
        *error = strerror(errno);
        return false;
    }
    std::string prefix = path;
    if (prefix.empty() || prefix.back() != kPathSeparator)
        prefix += kPathSeparator;
    for (;;) {
        // readdir returns NULL at the end and on failure alike, and only a failure sets errno.
        // Without this reset, the errno left by ClassifyEntry on a dangling link would pass for a
        // read error.
        errno = 0;
        struct dirent *found = readdir(folder);
        if (found == NULL)
            break;
        if (strcmp(found->d_name, ".") == 0 || strcmp(found->d_name, "..") == 0)
            continue;
        FolderEntry entry = {found->d_name, false, false};
        // Links and entries of unknown type go on to ClassifyEntry, at the cost of further system
        // calls; plain files and folders need none.
        if (found->d_type == DT_DIR)
            entry.is_folder = true;
        else if (found->d_type == DT_REG)
            entry.is_file = true;
        else
            ClassifyEntry(prefix + found->d_name, &entry);
        entries->push_back(entry);
    }
    // errno has to be looked at before closedir, which may change it. After a failure the entries
    // read so far stay in *entries.
    bool read_whole = errno == 0;
    if (!read_whole)
        *error = strerror(errno);
    closedir(folder);
    return read_whole;
}
