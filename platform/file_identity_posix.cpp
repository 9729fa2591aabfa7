/*
 * Takes a path's identity from stat, which follows links, and an open file's number from the inode
 * that SavFileOpen stored in it.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include "platform/file_access.h"

bool GetFileIdentity(const char *path, FileIdentity *identity)
{
    struct stat status;
    if (stat(path, &status) != 0 || status.st_ino == 0)
        return false;
    identity->volume = (uint64_t)status.st_dev;
    identity->index[0] = (uint64_t)status.st_ino;
    identity->index[1] = 0;
    return true;
}

uint64_t SavFileNumber(const SavFile *file)
{
    return file->number;
}
