#include "commands.h"

#include <string.h>

#include <string>

#include <windows.h>
#include <commdlg.h>

#include "app_state.h"
#include "platform/wide_path.h"
#include "report/report.h"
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
static void AppendReportPiece(const char *text, void *context)
{
    int *piece = (int *)context;
    AppendToPane(WidenText(text, (*piece)++ == 0 ? CP_UTF8 : CP_ACP).c_str());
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

void ShowAnalysisFailure(int code)
{
    memset(TextBuffer, 0, sizeof TextBuffer);
    LoadStringW(g_app.instance, (UINT)code, TextBuffer, TEXT_BUFFER_SIZE);
    MessageBoxW(g_app.main_window, TextBuffer, PROGRAM_NAME_WIDE, MB_OK);
}

void StartReading(const WCHAR *status)
{
    /* At start-up this makes the window appear before the analysis runs. */
    ShowWindow(g_app.main_window, SW_SHOWNORMAL);
    UpdateWindow(g_app.main_window);
    SetStatusText(status);
    /* The wait cursor lasts through the analysis because no message is handled
       meanwhile, so nothing puts the class cursor back. ShowCursor(TRUE) here and in
       EndReading only raises the display count, which keeps the cursor shown; that
       the count is never lowered again hides nothing. */
    SetCursor(LoadCursorW(NULL, (LPCWSTR)IDC_WAIT));
    ShowCursor(TRUE);
}

void EndReading(void)
{
    SetCursor(LoadCursorW(NULL, (LPCWSTR)IDC_ARROW));
    ShowCursor(TRUE);
    SetStatusText(L"");
    /* After a failure too, so that closing asks whether to save. */
    SetReportModified(TRUE);
}

void ProcessFile(void)
{
    memset(TextBuffer, 0, sizeof TextBuffer);
    JoinText(TextBuffer, TEXT_BUFFER_SIZE, kReadingFile, PathBuffer);
    StartReading(TextBuffer);

    std::string path;
    std::string report_path;
    int code = SAV_ERROR_OPEN;
    if (NarrowPath(PathBuffer, &path) && ReportPath(PathBuffer, &report_path))
        code = AnalyzeSavFile(path.c_str(), &g_analysis);
    if (code == SAV_OK) {
        int piece = 0;
        FormatReport(&g_analysis, report_path.c_str(), AppendReportPiece, &piece);
    } else {
        ShowAnalysisFailure(code);
    }
    EndReading();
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

void ShowAbout(void)
{
    MessageBoxA(g_app.main_window, kAboutText, PROGRAM_NAME, MB_OK);
}
