#include "manifest_command.h"

#include <stdio.h>

#include "check_verdict.h"
#include "content_fingerprint.h"
#include "exit_status.h"
#include "manifest_file.h"
#include "manifest_file_io.h"
#include "manifest_path.h"

struct CheckTally {
    unsigned long count[CHECK_FAILED + 1];
};

static void WriteSummary(const CheckTally &tally, size_t files, bool content, const char *line_end)
{
    printf("%lu files: %lu OK, %lu changed", (unsigned long)files, tally.count[CHECK_OK],
           tally.count[CHECK_CHANGED] + tally.count[CHECK_SAME_CONTENT]);
    if (content)
        printf(" (%lu of them with the same content)", tally.count[CHECK_SAME_CONTENT]);
    printf(", %lu missing, %lu failed%s", tally.count[CHECK_MISSING], tally.count[CHECK_FAILED], line_end);
}

int RunCheckCommand(const std::string &manifest_path, bool content, const char *line_end)
{
    std::vector<ManifestEntry> entries;
    std::string folder;
    if (!LoadManifest(manifest_path, &entries, &folder))
        return EXIT_NOT_ANALYSED;
    CheckTally tally = {};
    for (const ManifestEntry &recorded : entries) {
        std::string path = PathInFolder(folder, recorded.path);
        SavAnalysis analysis;
        int code = AnalyzeSavFile(path.c_str(), &analysis);
        bool missing = code == SAV_ERROR_OPEN && IsAbsent(path.c_str());
        ManifestEntry now = MakeManifestEntry(recorded.path, code, &analysis);
        if (content && NeedsContentFingerprints(recorded, now))
            now.values_fingerprint = ValuesFingerprintText(path);
        CheckVerdict verdict = JudgeCheckedFile(recorded, now, missing, content);
        tally.count[verdict.kind]++;
        printf("%s: %s%s", recorded.path.c_str(), verdict.text.c_str(), line_end);
    }
    WriteSummary(tally, entries.size(), content, line_end);
    fflush(stdout);
    bool all_ok = tally.count[CHECK_OK] + (content ? tally.count[CHECK_SAME_CONTENT] : 0) == entries.size();
    return all_ok ? EXIT_ALL_ANALYSED : EXIT_DIFFERENT;
}
