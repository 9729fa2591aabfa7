#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "app_state.h"
#include "commands.h"
#include "job.h"
#include "manifest/record.h"
#include "platform/wide_path.h"
#include "text_conversion.h"
#include "walk/folder_walk.h"

static const WCHAR kFolderTitle[] = L"Record a manifest of a folder";
static const WCHAR kTreeTitle[] = L"Record a manifest of a folder and its subfolders";
static const WCHAR kSaveTitle[] = L"Record a manifest: save it as";
static const WCHAR kManifestFilter[] = L"Manifests (.csv)\0*.csv\0All files\0*.*\0";
static const WCHAR kManifestName[] = L"manifest.csv";
static const WCHAR kManifestExtension[] = L"csv";
static const WCHAR kRecording[] = L"Recording a manifest of ";
static const char kLineEnd[] = "\r\n";

/* What the console tool prints for morvanik-cli --manifest PATH [-r] FOLDER: the lines
   it writes to standard error, each in the pane's line ends, and its line. */
struct RecordText {
    std::string notes;
    std::string line;
};

/* On the worker. A folder with no file to record, or one that can't be read, gets the
   console's sentences and no manifest, as there. */
static RecordText RecordFolder(const std::string &folder, const std::string &manifest, bool recursive,
                               const SavProgress *progress)
{
    RecordText made;
    std::vector<std::string> files;
    std::string error;
    if (!ListFolderPaths(folder, recursive, &files, &error))
        AppendPaneLines(&made.notes, error + "\n");
    else if (files.empty())
        AppendPaneLines(&made.notes, EmptyFolderMessage(folder, recursive));
    JobFilesProgress *shown = NULL;   /* made by the run */
    AnalysisSettings settings;
    settings.progress = [&shown, progress](const std::vector<std::string> &listed, int readings) {
        shown = new JobFilesProgress(listed, readings, progress);
        return std::unique_ptr<AnalysisProgress>(shown);
    };
    ManifestRecording recording;
    recording.note = [&made](const std::string &lines) { AppendPaneLines(&made.notes, lines); };
    /* The job asked itself after the last file too: a stop then still keeps the manifest
       that was there. */
    recording.goes_on = [&shown]() { return shown == NULL || !shown->StoppedNow(); };
    ManifestRequest request = {manifest, false, std::vector<std::string>(files.size(), folder), recursive};
    ManifestRecord record = RecordManifest(files, request, settings, recording);
    if (record.saved)
        made.line = RecordedLine(manifest, record, kLineEnd);
    return made;
}

static void StartRecording(const WCHAR *folder, const WCHAR *manifest, bool recursive)
{
    std::string folder_path, manifest_path;
    NarrowPath(folder, &folder_path);
    NarrowPath(manifest, &manifest_path);
    StartJob(std::wstring(kRecording) + folder,
             [folder_path, manifest_path, recursive](const SavProgress *progress, JobOutcome *outcome) {
                 outcome->separated = true;
                 RecordText made = RecordFolder(folder_path, manifest_path, recursive, progress);
                 outcome->text = WidenText(made.line.c_str(), CP_UTF8);
                 outcome->warnings = WidenText(made.notes.c_str(), CP_UTF8);
             });
}

/* The save dialog, in the folder to record and with a manifest's usual name (given as
   one path: the dialog may prefer the folder last used to an initial folder); it asks
   before it replaces a file, and only a Yes there replaces a manifest. */
static bool AskWhereToSave(const std::wstring &folder)
{
    std::wstring suggested = folder;
    if (!suggested.empty() && suggested.back() != L'\\')
        suggested += L'\\';
    suggested += kManifestName;
    memset(PathBuffer, 0, sizeof PathBuffer);
    lstrcpynW(PathBuffer, suggested.size() < PATH_BUFFER_SIZE ? suggested.c_str() : kManifestName, PATH_BUFFER_SIZE);
    PrepareFileDialog(kSaveTitle, kManifestFilter,
                      OFN_EXPLORER | OFN_LONGNAMES | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    g_file_dialog.lpstrDefExt = kManifestExtension;
    BOOL chosen = GetSaveFileNameW(&g_file_dialog);
    g_file_dialog.lpstrDefExt = NULL;
    return chosen && PathBuffer[0] != L'\0';
}

void AskAndRecordManifest(bool recursive)
{
    if (!AskForFolder(recursive ? kTreeTitle : kFolderTitle))
        return;
    std::wstring folder = PathBuffer;
    if (AskWhereToSave(folder))
        StartRecording(folder.c_str(), PathBuffer, recursive);
}
