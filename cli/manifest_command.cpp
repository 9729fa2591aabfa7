#include "manifest_command.h"

#include <stdio.h>

#include "content_fingerprint.h"
#include "exit_status.h"
#include "failure_message.h"
#include "manifest_entry.h"
#include "manifest_file.h"
#include "manifest_path.h"

int RunManifestCommand(const std::vector<std::string> &files, const std::string &manifest_path, bool content,
                       const char *line_end)
{
    const std::string folder = FolderOf(FullPathOf(manifest_path));
    std::vector<ManifestEntry> entries;
    int status = EXIT_ALL_ANALYSED;
    size_t failed = 0;
    for (const std::string &file : files) {
        std::string relative;
        const char *refusal = RelativeManifestPath(FullPathOf(file), folder, &relative);
        if (refusal != NULL) {
            fflush(stdout);
            fprintf(stderr, "%s: %s (%s)\n", file.c_str(), refusal, folder.c_str());
            status = EXIT_SOME_FAILED;
            continue;
        }
        SavAnalysis analysis;
        int code = AnalyzeSavFile(file.c_str(), &analysis);
        if (code != SAV_OK) {
            WriteFailure(code, file.c_str());
            status = EXIT_SOME_FAILED;
            failed++;
        }
        entries.push_back(MakeManifestEntry(relative, code, &analysis));
        if (content && code == SAV_OK)
            entries.back().values_fingerprint = ValuesFingerprintText(file);
    }
    if (!SaveManifest(manifest_path, entries))
        return EXIT_NOT_ANALYSED;
    printf("%s: %lu %s recorded, %lu of them failed%s", manifest_path.c_str(), (unsigned long)entries.size(),
           entries.size() == 1 ? "file" : "files", (unsigned long)failed, line_end);
    fflush(stdout);
    return status;
}
