#include "manifest/whole_text.h"

#include <string.h>

#include <new>

#include "platform/large_pages.h"

enum { READ_CHUNK_SIZE = 1 << 16 };

static void ReleaseRoom(char *bytes, size_t room, bool large_pages)
{
    if (large_pages)
        ReleaseLargePageRoom(bytes, room);
    else
        delete[] bytes;
}

ManifestText::~ManifestText()
{
    if (bytes_ != nullptr)
        ReleaseRoom(bytes_, room_, large_pages_);
}

/* Room for at least room bytes, the bytes read so far moved into it. */
bool ManifestText::Grow(size_t room)
{
    char *bytes = LargePageRoom(&room);
    bool large_pages = bytes != nullptr;
    if (bytes == nullptr)
        bytes = new (std::nothrow) char[room];
    if (bytes == nullptr)
        return false;
    if (size_ > 0)
        memcpy(bytes, bytes_, size_);
    if (bytes_ != nullptr)
        ReleaseRoom(bytes_, room_, large_pages_);
    bytes_ = bytes;
    room_ = room;
    large_pages_ = large_pages;
    return true;
}

/* The size where the stream tells it, and one byte more to find the end in one read. */
static size_t SizeHint(FILE *in)
{
    long size = -1;
    if (fseek(in, 0, SEEK_END) == 0)
        size = ftell(in);
    if (fseek(in, 0, SEEK_SET) != 0 || size < 0)
        return READ_CHUNK_SIZE;
    return (size_t)size + 1;
}

bool ManifestText::Read(FILE *in)
{
    if (!Grow(SizeHint(in)))
        return false;
    while ((size_ += fread(bytes_ + size_, 1, room_ - size_, in)) == room_)
        if (!Grow(room_ * 2))
            return false;
    return !ferror(in);
}
