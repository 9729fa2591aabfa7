#ifndef MORVANIK_PLATFORM_FILE_SYSTEM_H
#define MORVANIK_PLATFORM_FILE_SYSTEM_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

/* What the programs ask of the file system beyond the analysis, for paths in UTF-8 (on
   Windows through the wide calls, so of any length and any characters). */

/* The separator the system puts between the names of a path. */
extern const char kPathSeparator;

/* Whether c separates the names of a path: '/' everywhere, '\\' too on Windows. */
bool IsPathSeparator(char c);

/* Whether the system takes two names that differ only in the case of ASCII letters for
   one (Windows). */
extern const bool kNamesIgnoreCase;

bool IsFolder(const std::string &path);
bool GetFileSize(const std::string &path, uint64_t *size);

/* fopen(path, mode), for a path in UTF-8: the one way the programs open a file as a
   stream. */
FILE *OpenUtf8File(const char *path, const char *mode);

/* A file of no name for scratch, in the system's temporary folder, read and written as
   bytes and gone once closed (on Windows not tmpfile(), which writes to the root of the
   drive); NULL when none can be made. */
FILE *OpenTemporaryFile();

/* A read-only view of the first size bytes of a stream written and flushed, for reading
   back its pieces in any order at memory speed, where a seek and a read for each would
   cost two calls into the system. bytes is NULL where no view can be had (size 0 too). */
struct StreamView {
    const unsigned char *bytes = NULL;
    uint64_t size = 0;
    void *mapping = NULL;
};
bool MapStream(FILE *file, uint64_t size, StreamView *view);
void UnmapStream(StreamView *view);

/* Moves the stream to the byte offset, past 2 GiB too. */
bool SeekFile(FILE *file, uint64_t offset);

/* Puts from in the place of to, replacing it; false on failure. */
bool MoveFileOver(const char *from, const char *to);

bool RemoveFile(const char *path);

/* Whether a file that couldn't be opened is simply not there, rather than unreadable. */
bool IsAbsent(const char *path);

/* Why the file at path can't be opened for reading, in words that read the same on
   every system: kNoSuchFile, kPermissionDenied, kIsAFolder or kNotARegularFile; NULL
   when none of them holds. */
inline constexpr char kNoSuchFile[] = "no such file";
inline constexpr char kPermissionDenied[] = "permission denied";
inline constexpr char kIsAFolder[] = "is a folder";
inline constexpr char kNotARegularFile[] = "not a regular file";
const char *WhyNotReadable(const char *path);

/* One entry of a folder, without "." and "..". */
struct FolderEntry {
    std::string name;
    bool is_folder;     /* a folder itself, not a link to one */
    bool is_file;       /* a file, or a link to one */
};

/* Gives the calling thread a table of open files of its own, where the system has one
   per thread: the opens and closes of the jobs of -j, a file each, waited for one
   another on the lock of the table they shared. Files opened before stay open in both;
   the thread opens and closes its files itself. Nothing where there is no such table. */
void UseOwnFileTable();

/* The entries of the folder at path, in no particular order. False when it can't be
   read, with the system's reason in *error. */
bool ReadFolder(const std::string &path, std::vector<FolderEntry> *entries, std::string *error);

#endif
