#include "commands.h"

#include <string.h>

#include <string>

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include "app_state.h"
#include "platform/wide_path.h"
#include "data/data_check.h"
#include "report/report.h"
#include "job.h"
#include "report_pane.h"
#include "sav/sav_analysis.h"
#include "status_bar.h"
#include "text_conversion.h"

static const WCHAR kOpenTitle[] = L"Open a SPSS data file to compute CRC32 values for";
static const WCHAR kOpenFilter[] = L"SPSS data files (.sav)\0*.sav\0All files\0*.*\0";
static const WCHAR kSaveTitle[] = L"Save text as";
/* TEXT with four letters, and no default extension: the name is used as typed. */
static const WCHAR kSaveFilter[] = L"Text files\0*.TEXT\0All files\0*.*\0";
static const WCHAR kReadingFile[] = L"Reading file ";
static const char kSavePrompt[] = "Save text?";
static const WCHAR kGuideName[] = PROGRAM_NAME_WIDE L".TXT";
static const WCHAR kTextEditor[] = L"notepad.exe";
static const WCHAR kGuideNotOpened[] = L"The user's guide could not be opened:\r\n\r\n";
/* ShellExecute's results up to this one are its errors. */
enum { SHELL_EXECUTE_FAILED = 32 };

static const char kAboutText[] =
    "\r\n"
    "Compute crc32 values for parts of a SPSS data file.\r\n"
    "\r\n"
    "Separate crc32 values are computed for\r\n"
    "- the file header\r\n"
    "- the dictionary\r\n"
    "- the data.\r\n"
    "\r\n"
    "This enables you to quickly check SPSS files for equality\r\n"
    "of the dictionaries and/or the data.\r\n"
    "\r\n"
    "Note\r\n"
    "\r\n"
    "The CRC32 value for the dictionaries of two SPSS files can only be\r\n"
    "equal if the files were written by the same version of SPSS,\r\n"
    "because the SPSS version number is contained in the dictionary.\r\n"
    "For details see MORVANIK.TXT.\r\n"
    "\r\n"
    "MORVANIK " MORVANIK_VERSION_MAJOR_MINOR ", written by the MORVANIK developers.\r\n"
    "It only reads SPSS files and never changes them.\r\n";

/* The path piece comes first, in UTF-8 like every path of the core; the header texts
   in the other pieces are bytes that the pane has always shown in the ANSI code page. */
struct ReportPieces {
    int count;
    std::wstring *text;
};

static void AppendReportPiece(const char *text, void *context)
{
    ReportPieces *pieces = (ReportPieces *)context;
    *pieces->text += WidenText(text, pieces->count++ == 0 ? CP_UTF8 : CP_ACP);
}

/*
 * The path for the report, in UTF-8. Where the ANSI code page holds the path, the
 * report names what it always named: the full path while it has at most 255 bytes
 * there, else the path as given (the report's own full form, made in UTF-8, is then
 * too long as well). Any other path is named by its full form.
 */
static bool ReportPath(const WCHAR *given, std::string *report_path)
{
    std::wstring full;
    const WCHAR *chosen = given;
    if (FullWidePath(given, &full)) {
        int ansi_length = ToAnsiExact(full.c_str(), (int)full.size(), NULL, 0);
        if (ansi_length < FULL_PATH_SIZE)
            chosen = full.c_str();
    }
    return NarrowPath(chosen, report_path);
}

/* A download that stopped looked like any file: its warning follows the report, whose
   bytes stay as they are, as a line of the pane, so that a saved text keeps it. Bytes
   after the last case fail nothing, and the pane stays as it was for them. */
static std::wstring DataWarningLines(const DataCheck &check)
{
    if (!check.cut_short)
        return std::wstring();
    return WidenText(("warning: cut short: " + check.missing + "\r\n").c_str(), CP_UTF8);
}

void ShowAnalysisFailure(int code, const WCHAR *which)
{
    memset(TextBuffer, 0, sizeof TextBuffer);
    LoadStringW(g_app.instance, (UINT)code, TextBuffer, TEXT_BUFFER_SIZE);
    std::wstring text = std::wstring(TextBuffer) + (which != NULL ? which : L"");
    MessageBoxW(g_app.main_window, text.c_str(), PROGRAM_NAME_WIDE, MB_OK);
}

/* The path is taken from PathBuffer here, on the window's thread; the worker reads
   the file and makes the report. */
void ProcessFile(void)
{
    std::string path;
    std::string report_path;
    bool named = NarrowPath(PathBuffer, &path) && ReportPath(PathBuffer, &report_path);
    std::wstring status = std::wstring(kReadingFile) + PathBuffer;
    StartJob(status, [named, path, report_path](const SavProgress *progress, JobOutcome *outcome) {
        SavAnalysis analysis;
        SavAnalysisOptions options = {};
        options.reading = SAV_READ_MAPPED;
        options.path = path.c_str();
        options.progress = progress;
        DataCheck check;
        options.data_check = &check;
        int code = named ? AnalyzeSav(&options, &analysis) : SAV_ERROR_OPEN;
        if (code == SAV_OK) {
            ReportPieces pieces = {0, &outcome->text};
            FormatReport(&analysis, report_path.c_str(), AppendReportPiece, &pieces);
            outcome->warnings += DataWarningLines(check);
        } else if (code != SAV_CANCELLED) {
            outcome->failures[outcome->failure_count++] = code;
        }
    });
}

void PrepareFileDialog(const WCHAR *title, const WCHAR *filter, DWORD flags)
{
    g_file_dialog.lStructSize = sizeof g_file_dialog;
    g_file_dialog.hwndOwner = g_app.main_window;
    g_file_dialog.lpstrFilter = filter;
    g_file_dialog.lpstrFile = PathBuffer;
    g_file_dialog.nMaxFile = PATH_BUFFER_SIZE;
    g_file_dialog.lpstrInitialDir = NULL;
    g_file_dialog.lpstrTitle = title;
    g_file_dialog.lpstrDefExt = NULL;
    g_file_dialog.Flags = flags;
}

bool AskForSavFile(const WCHAR *title, const WCHAR *filter)
{
    memset(PathBuffer, 0, sizeof PathBuffer);
    PrepareFileDialog(title, filter, OFN_EXPLORER | OFN_LONGNAMES | OFN_FILEMUSTEXIST);
    GetOpenFileNameW(&g_file_dialog);
    /* A cancelled dialog leaves the buffer empty. */
    return PathBuffer[0] != L'\0';
}

void OpenSavFile(void)
{
    if (AskForSavFile(kOpenTitle, kOpenFilter))
        ProcessFile();
}

void ClearReport(void)
{
    ClearPane();
    SetWindowTextW(g_app.main_window, PROGRAM_NAME_WIDE);
    SetStatusText(L"");
}

bool ConfirmDiscard(void)
{
    if (GetReportModified() != 1)
        return true;
    int answer = MessageBoxA(g_app.main_window, kSavePrompt, PROGRAM_NAME, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES)
        return SaveText();
    return answer == IDNO;
}

void NewReport(void)
{
    if (ConfirmDiscard())
        ClearReport();
}

/* The window's title is the program's one record of the text file: Save As puts the
   file's path there, and Save writes to whatever path the title holds, so that later
   saves rewrite the same file. While the title is the program's name, no file has
   been chosen yet. */
bool SaveText(void)
{
    WCHAR title[TITLE_BUFFER_SIZE];
    title[0] = L'\0';
    GetWindowTextW(g_app.main_window, title, TITLE_BUFFER_SIZE);
    if (lstrcmpW(title, PROGRAM_NAME_WIDE) == 0)
        return SaveTextAs();
    return WriteTextFile(title);
}

/* The system asks before an existing file is replaced: a data file chosen here by
   mistake would otherwise become a report. */
bool SaveTextAs(void)
{
    memset(PathBuffer, 0, sizeof PathBuffer);
    PrepareFileDialog(kSaveTitle, kSaveFilter, OFN_EXPLORER | OFN_LONGNAMES | OFN_OVERWRITEPROMPT);
    GetSaveFileNameW(&g_file_dialog);
    if (PathBuffer[0] == L'\0')
        return false;
    if (!WriteTextFile(PathBuffer))
        return false;
    SetWindowTextW(g_app.main_window, PathBuffer);
    return true;
}

/* MORVANIK.TXT beside the program, in whatever the user opens text files with. */
void OpenUserGuide(void)
{
    WCHAR module[PATH_BUFFER_SIZE];
    DWORD length = GetModuleFileNameW(NULL, module, PATH_BUFFER_SIZE);
    std::wstring guide(module, length < PATH_BUFFER_SIZE ? length : 0);
    guide.resize(guide.find_last_of(L'\\') + 1);
    guide += kGuideName;
    INT_PTR started = (INT_PTR)ShellExecuteW(g_app.main_window, L"open", guide.c_str(), NULL, NULL, SW_SHOWNORMAL);
    /* Where text files open with nothing, they open in Notepad. */
    if (started <= SHELL_EXECUTE_FAILED) {
        std::wstring quoted = L"\"" + guide + L"\"";
        started = (INT_PTR)ShellExecuteW(g_app.main_window, L"open", kTextEditor, quoted.c_str(), NULL, SW_SHOWNORMAL);
    }
    if (started <= SHELL_EXECUTE_FAILED) {
        std::wstring text = kGuideNotOpened + guide;
        MessageBoxW(g_app.main_window, text.c_str(), PROGRAM_NAME_WIDE, MB_OK | MB_ICONEXCLAMATION);
    }
}

void ShowAbout(void)
{
    MessageBoxA(g_app.main_window, kAboutText, PROGRAM_NAME, MB_OK);
}
