#include "manifest_file.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "console_output.h"
#include "csv_record.h"
#include "manifest_file_io.h"
#include "manifest_path.h"
#include "manifest_reader.h"

template <typename Entries>
static bool LoadEntries(const std::string &path, Entries *entries, std::string *folder)
{
    *folder = FolderOf(FullPathOf(path));
    FILE *in = OpenUtf8File(path.c_str(), "rb");
    if (in == NULL) {
        WriteErrorLine("Can't open the manifest " + path + ": " + strerror(errno) + "\n");
        return false;
    }
    ManifestProblem problem;
    bool read = ReadManifest(in, entries, &problem);
    fclose(in);
    if (!read)
        WriteErrorLine(path + ": line " + std::to_string(problem.line) + ": " + problem.reason + "\n");
    return read;
}

bool LoadManifest(const std::string &path, std::vector<ManifestEntry> *entries, std::string *folder)
{
    return LoadEntries(path, entries, folder);
}

bool LoadManifest(const std::string &path, ManifestParts *parts, std::string *folder)
{
    return LoadEntries(path, parts, folder);
}

static bool WriteText(FILE *out, const std::string &text)
{
    return fwrite(text.data(), 1, text.size(), out) == text.size();
}

static bool WriteAll(FILE *out, const std::vector<ManifestEntry> &entries)
{
    bool written = WriteText(out, kUtf8ByteOrderMark) && WriteText(out, ManifestHeaderRow());
    for (size_t i = 0; written && i < entries.size(); i++)
        written = WriteText(out, ManifestRow(entries[i]));
    return written && fflush(out) == 0;
}

bool SaveManifest(const std::string &path, std::vector<ManifestEntry> entries)
{
    SortManifestEntries(&entries);
    std::string partial = path + ".partial";
    FILE *out = OpenUtf8File(partial.c_str(), "wb");
    if (out == NULL) {
        WriteErrorLine("Can't write the manifest " + partial + ": " + strerror(errno) + "\n");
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
        WriteErrorLine("Can't write the manifest " + path + ": " + strerror(write_error) + "\n");
        RemoveFile(partial.c_str());
    }
    return written;
}
