#include "manifest_file.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "csv_record.h"
#include "manifest_file_io.h"
#include "manifest_path.h"
#include "manifest_reader.h"

bool LoadManifest(const std::string &path, std::vector<ManifestEntry> *entries, std::string *folder)
{
    *folder = FolderOf(FullPathOf(path));
    FILE *in = OpenUtf8File(path.c_str(), "rb");
    if (in == NULL) {
        fprintf(stderr, "Can't open the manifest %s: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    ManifestProblem problem;
    bool read = ReadManifest(in, entries, &problem);
    fclose(in);
    if (!read)
        fprintf(stderr, "%s:%ld: %s\n", path.c_str(), problem.line, problem.reason.c_str());
    return read;
}

static bool WriteAll(FILE *out, const std::vector<ManifestEntry> &entries)
{
    bool written = fputs(kUtf8ByteOrderMark, out) >= 0 && fputs(ManifestHeaderRow().c_str(), out) >= 0;
    for (size_t i = 0; written && i < entries.size(); i++)
        written = fputs(ManifestRow(entries[i]).c_str(), out) >= 0;
    return written && fflush(out) == 0;
}

bool SaveManifest(const std::string &path, std::vector<ManifestEntry> entries)
{
    SortManifestEntries(&entries);
    std::string partial = path + ".partial";
    FILE *out = OpenUtf8File(partial.c_str(), "wb");
    if (out == NULL) {
        fprintf(stderr, "Can't write the manifest %s: %s\n", partial.c_str(), strerror(errno));
        return false;
    }
    bool written = WriteAll(out, entries);
    int write_error = errno;
    if (fclose(out) != 0 && written) {
        written = false;
        write_error = errno;
    }
    if (written && !MoveFileOver(partial.c_str(), path.c_str())) {
        written = false;
        write_error = errno;
    }
    if (!written) {
        fprintf(stderr, "Can't write the manifest %s: %s\n", path.c_str(), strerror(write_error));
        RemoveFile(partial.c_str());
    }
    return written;
}
