/*
 * Analyses again the files that a manifest lists and writes a line of verdict for each, then a
 * line for each file found that the manifest doesn't list, then a summary. A hook in the settings
 * judges each analysed file, and the AddVerdict callback counts the verdict and adds its line;
 * both work on the vectors of CheckFiles. The work runs as a job, and IsManifestFile tells from a
 * file's first bytes whether it is a manifest at all.
 */
#include <string>
#include <vector>

#include <windows.h>

#include "app_state.h"
#include "check/audit.h"
#include "check/verdict.h"
#include "commands.h"
#include "job.h"
#include "manifest/entry.h"
#include "manifest/load_and_save.h"
#include "parallel/parallel_analysis.h"
#include "platform/wide_path.h"
#include "text_conversion.h"

static const WCHAR kCheckTitle[] = L"Check against a manifest";
// Pairs of label and pattern, each ended by a NUL; the literal's own terminator adds the second
// NUL that ends the list.
static const WCHAR kManifestFilter[] = L"Manifests (.csv)\0*.csv\0All files\0*.*\0";
static const WCHAR kChecking[] = L"Checking against ";
static const char kLineEnd[] = "\r\n";
static const char kUtf8Mark[] = "\xEF\xBB\xBF";

/* Enough of a file's start for the longest header row a manifest has. */
enum { MANIFEST_HEAD_SIZE = 4096 };

/* The lines of the check as the console tool writes them, made in the files' order. */
struct CheckText {
    const std::vector<const ManifestEntry *> *entries;
    std::vector<CheckVerdict> *verdicts;
    const JobFilesProgress *progress;   /* made by the run */
    unsigned long count[CHECK_KIND_COUNT];
    std::string text;
};

static bool AddVerdict(const FileOutcome *outcome, void *context)
{
    CheckText *check = (CheckText *)context;
    // The index picks both the verdict and the entry, so the entries and the paths analysed must
    // stay in the same order.
    const CheckVerdict &verdict = (*check->verdicts)[outcome->index];
    check->count[verdict.kind]++;
    check->text += (*check->entries)[outcome->index]->path + ": " + verdict.text + kLineEnd;
    return check->progress == NULL || !check->progress->Stopping();
}

/* On the worker: every file the manifest lists analysed again and judged. */
static void CheckFiles(const std::string &manifest, const SavProgress *progress, JobOutcome *outcome)
{
    outcome->separated = true;
    ManifestParts parts;
    std::string folder;
    std::string error;
    if (!LoadManifest(manifest, &parts, &folder, &error)) {
        outcome->warnings = WidenText((error + kLineEnd).c_str(), CP_UTF8);
        return;
    }
    std::vector<const ManifestEntry *> entries;
    std::vector<std::string> paths;
    ListManifestFiles(&parts, &entries, &paths);
    // Sized in full before the run, so the hook only fills in elements and the vector never moves
    // under it.
    std::vector<CheckVerdict> verdicts(entries.size());
    AnalysisSettings settings;
    settings.also = [&verdicts, &entries](const FileOutcome &analysed) {
        verdicts[analysed.index] = CheckAnalysedFile(*entries[analysed.index], analysed, false);
    };
    // The counts start at zero, and progress stays NULL until the run asks for its progress
    // object.
    CheckText check = {&entries, &verdicts, NULL, {}, std::string()};
    settings.progress = [&check, progress](const std::vector<std::string> &listed, int readings) {
        JobFilesProgress *shown = new JobFilesProgress(listed, readings, progress);
        check.progress = shown;
        return std::unique_ptr<AnalysisProgress>(shown);
    };
    AnalyseFiles(paths, settings, AddVerdict, &check);
    unsigned long not_listed = 0;
    // Reached after a stopped run too; that does no harm to the pane, since FinishJob drops the
    // outcome of a cancelled job.
    for (const std::string &path : FilesNotListed(entries, folder, 0)) {
        check.text += path + ": " + NotListedVerdict() + kLineEnd;
        not_listed++;
    }
    check.text += CheckSummary(check.count, entries.size(), false, not_listed, kLineEnd);
    outcome->text = WidenText(check.text.c_str(), CP_UTF8);
}

void CheckAgainstManifest(const WCHAR *path)
{
    std::string manifest;
    NarrowPath(path, &manifest);
    // The manifest's path is copied into the work, which may outlast the caller's buffer.
    StartJob(std::wstring(kChecking) + path, [manifest](const SavProgress *progress, JobOutcome *outcome) {
        CheckFiles(manifest, progress, outcome);
    });
}

void AskAndCheckManifest(void)
{
    if (AskForSavFile(kCheckTitle, kManifestFilter))
        CheckAgainstManifest(PathBuffer);
}

/* Its first line, after a byte-order mark, is the manifest's header row. */
bool IsManifestFile(const WCHAR *path)
{
    // Sharing for writing lets a file be looked at while another program has it open to write. A
    // folder can't be opened this way and gives false.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char head[MANIFEST_HEAD_SIZE];
    DWORD read = 0;
    bool got = ReadFile(file, head, sizeof head, &read, NULL) != 0;
    CloseHandle(file);
    if (!got)
        return false;
    // Built with the count of bytes read, as the buffer has no terminator and a short file fills
    // only part of it.
    std::string start(head, read);
    if (start.compare(0, sizeof kUtf8Mark - 1, kUtf8Mark) == 0)
        start.erase(0, sizeof kUtf8Mark - 1);
    std::string header = ManifestHeaderRow();
    // Cuts the line end off the expected row: "a,b\r\n" has its last other character at 2, so the
    // erase from 3 leaves "a,b".
    header.erase(header.find_last_not_of("\r\n") + 1);
    // The row must also end where the header does: with a header of "a,b", a file starting "a,b,c"
    // is refused, while one holding just "a,b" passes.
    return start.compare(0, header.size(), header) == 0 &&
           (start.size() == header.size() || start[header.size()] == '\r' || start[header.size()] == '\n');
}
