#ifndef MORVANIK_MANY_FILES_MANIFEST_WHOLE_TEXT_H
#define MORVANIK_MANY_FILES_MANIFEST_WHOLE_TEXT_H

#include <stddef.h>
#include <stdio.h>

/*
 * A manifest's bytes, read whole into memory of their own. Where the system offers
 * large pages, the room for a large manifest is asked for in them: read into small
 * pages, each page's first write was a fault, and the faults took longer than the
 * reading itself.
 */
class ManifestText {
public:
    ManifestText() = default;
    ManifestText(const ManifestText &) = delete;
    ManifestText &operator=(const ManifestText &) = delete;
    ~ManifestText();

    /* Everything that in holds; false when it couldn't all be read. */
    bool Read(FILE *in);

    const char *data() const { return bytes_; }
    size_t size() const { return size_; }

private:
    bool Grow(size_t room);

    char *bytes_ = nullptr;
    size_t size_ = 0;
    size_t room_ = 0;
    bool large_pages_ = false;
};

#endif
