#ifndef MORVANIK_PLATFORM_FILE_IDENTITY_H
#define MORVANIK_PLATFORM_FILE_IDENTITY_H

#include <stddef.h>
#include <stdint.h>

/*
 * Which file a path names, whatever the spelling: a link and its target, two hard links,
 * and on Windows names in other capitals and short (8.3) names all have one identity,
 * where their paths differ byte for byte. Linux and macOS: the device and the inode;
 * Windows: the volume's serial number and the file's index on it.
 */
struct FileIdentity {
    uint64_t volume;
    uint64_t index[2];   /* 128 bits on Windows, where ReFS numbers its files so */
};

inline bool operator==(const FileIdentity &a, const FileIdentity &b)
{
    return a.volume == b.volume && a.index[0] == b.index[0] && a.index[1] == b.index[1];
}

struct FileIdentityHash {
    size_t operator()(const FileIdentity &identity) const
    {
        /* The index alone tells the files of one delivery apart nearly always. */
        return (size_t)(identity.index[0] ^ identity.index[1] ^ identity.volume);
    }
};

/* The identity of the file at path (links followed); false when there is none to be had:
   nothing there, no access, or a file system that numbers no files (an index of 0, as
   some network shares give every file), so that no two files are ever taken for one. */
bool GetFileIdentity(const char *path, FileIdentity *identity);

struct SavFile;

/* The number of a file opened by SavFileOpen (platform/file_access.h) on its volume, from
   its handle and not its path again: the index of the identity GetFileIdentity gives the
   path (its low 64 bits), 0 where it has none. Two paths of one file have one number; two
   files have two, but on other volumes (or, on ReFS, where a number of 64 bits is not
   unique), where their identities tell them apart. Not the identity itself: Wine asks a
   volume's serial number of its volume manager, one question at a time, which took
   longer than the analysis of a small file. On POSIX the open learned it already. */
uint64_t SavFileNumber(const SavFile *file);

#endif
