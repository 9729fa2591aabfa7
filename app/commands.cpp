#include "commands.h"

#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <commdlg.h>
#include <oleauto.h>

#include "app_state.h"
#include "report/report.h"
#include "report_pane.h"
#include "sav/sav_analysis.h"
#include "status_bar.h"

static const char kOpenTitle[] = "Open a SPSS data file to compute CRC32 values for";
static const char kOpenFilter[] = "SPSS data files (.sav)\0*.sav\0All files\0*.*\0";
static const char kSaveTitle[] = "Save text as";
/* TEXT with four letters, and no default extension: the name is used as typed. */
static const char kSaveFilter[] = "Text files\0*.TEXT\0All files\0*.*\0";
static const char kReadingFile[] = "Reading file ";
static const char kFileSaved[] = "File saved at ";
static const char kNotSavedFormat[] = "The text was not saved: the file could not be written.\r\n\r\n%s";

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
    "MORVANIK 1.0, written by the MORVANIK developers.\r\n"
    "It only reads SPSS files and never changes them.\r\n";

/* Room for the message and the longest path the save dialog returns. */
enum { NOT_SAVED_TEXT_SIZE = sizeof kNotSavedFormat + PATH_BUFFER_SIZE };

/* The path piece comes first, in UTF-8 like every path of the core; the pane holds
   ANSI text, and the path came from the ANSI code page, so it goes back there. */
static void AppendReportPiece(const char *text, void *context)
{
    int *piece = (int *)context;
    if ((*piece)++ != 0) {
        AppendToPane(text);
        return;
    }
    WCHAR wide[REPORT_PIECE_SIZE];
    char ansi[REPORT_PIECE_SIZE];
    memset(ansi, 0, sizeof ansi);
    int count = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, REPORT_PIECE_SIZE);
    if (count > 0)
        WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, NULL, NULL);
    AppendToPane(ansi);
}

/* The core's paths are UTF-8; the buffer holds the ANSI code page's bytes. */
static void AnsiToUtf8(const char *ansi, char *utf8, int size)
{
    WCHAR wide[PATH_BUFFER_SIZE];
    utf8[0] = '\0';
    if (MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, PATH_BUFFER_SIZE) > 0 &&
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, size, NULL, NULL) == 0)
        utf8[0] = '\0';
}

static void ShowAnalysisFailure(int code)
{
    memset(TextBuffer, 0, sizeof TextBuffer);
    LoadStringA(g_app.instance, (UINT)code, TextBuffer, sizeof TextBuffer);
    MessageBoxA(g_app.main_window, TextBuffer, PROGRAM_NAME, MB_OK);
}

void ProcessFile(void)
{
    /* At start-up this makes the window appear before the analysis runs. */
    ShowWindow(g_app.main_window, SW_SHOWNORMAL);
    UpdateWindow(g_app.main_window);

    memset(TextBuffer, 0, sizeof TextBuffer);
    snprintf(TextBuffer, sizeof TextBuffer, "%s%s", kReadingFile, PathBuffer);
    SetStatusText(TextBuffer);
    SetCursor(LoadCursorA(NULL, IDC_WAIT));
    ShowCursor(TRUE);

    char utf8_path[PATH_BUFFER_SIZE * 3];
    AnsiToUtf8(PathBuffer, utf8_path, sizeof utf8_path);
    int piece = 0;
    int code = AnalyzeSavFile(utf8_path, &g_analysis);
    if (code == SAV_OK)
        FormatReport(&g_analysis, utf8_path, AppendReportPiece, &piece);
    else
        ShowAnalysisFailure(code);

    SetCursor(LoadCursorA(NULL, IDC_ARROW));
    ShowCursor(TRUE);
    SetStatusText("");
    /* After a failure too, so that closing asks whether to save. */
    SetReportModified(TRUE);
}

/* The fields that the dialog writes back are left as the last dialog set them. */
static void PrepareFileDialog(const char *title, const char *filter, DWORD flags)
{
    g_file_dialog.lStructSize = sizeof g_file_dialog;
    g_file_dialog.hwndOwner = g_app.main_window;
    g_file_dialog.lpstrFilter = filter;
    g_file_dialog.lpstrFile = PathBuffer;
    g_file_dialog.nMaxFile = sizeof PathBuffer;
    g_file_dialog.lpstrInitialDir = NULL;
    g_file_dialog.lpstrTitle = title;
    g_file_dialog.lpstrDefExt = NULL;
    g_file_dialog.Flags = flags;
}

void OpenSavFile(void)
{
    memset(PathBuffer, 0, sizeof PathBuffer);
    PrepareFileDialog(kOpenTitle, kOpenFilter, OFN_EXPLORER | OFN_LONGNAMES | OFN_FILEMUSTEXIST);
    GetOpenFileNameA(&g_file_dialog);
    /* A cancelled dialog leaves the buffer empty. */
    if (PathBuffer[0] != '\0')
        ProcessFile();
}

void ClearReport(void)
{
    ClearPane();
    SetWindowTextA(g_app.main_window, PROGRAM_NAME);
    SetStatusText("");
}

bool SaveText(void)
{
    char title[TITLE_BUFFER_SIZE];
    title[0] = '\0';
    GetWindowTextA(g_app.main_window, title, sizeof title);
    if (lstrcmpA(title, PROGRAM_NAME) == 0)
        return SaveTextAs();
    return WriteTextFile(title);
}

bool SaveTextAs(void)
{
    memset(PathBuffer, 0, sizeof PathBuffer);
    PrepareFileDialog(kSaveTitle, kSaveFilter, OFN_EXPLORER | OFN_LONGNAMES);
    GetSaveFileNameA(&g_file_dialog);
    if (PathBuffer[0] == '\0')
        return false;
    if (!WriteTextFile(PathBuffer))
        return false;
    SetWindowTextA(g_app.main_window, PathBuffer);
    return true;
}

/* The pane's text, byte for byte, without the terminating zero. The copy is the one
   allocation of the program. */
static bool WritePaneText(HANDLE file)
{
    int length = GetWindowTextLengthA(g_controls.report_pane);
    BSTR copy = SysAllocStringByteLen(NULL, (UINT)length + 1);
    if (copy == NULL)
        return false;
    char *text = (char *)copy;
    int copied = GetWindowTextA(g_controls.report_pane, text, length + 1);
    DWORD written = 0;
    bool complete = copied >= 0 && WriteFile(file, text, (DWORD)copied, &written, NULL) &&
                    written == (DWORD)copied;
    SysFreeString(copy);
    return complete;
}

static void ShowSaveFailure(const char *name)
{
    char text[NOT_SAVED_TEXT_SIZE];
    snprintf(text, sizeof text, kNotSavedFormat, name);
    MessageBoxA(g_app.main_window, text, PROGRAM_NAME, MB_OK | MB_ICONEXCLAMATION);
}

/* On a failure the pane stays marked modified and the user is told which file. */
bool WriteTextFile(const char *name)
{
    bool saved = false;
    HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        saved = WritePaneText(file);
        if (!CloseHandle(file))
            saved = false;
    }
    if (!saved) {
        ShowSaveFailure(name);
        return false;
    }
    SetReportModified(FALSE);
    SetStatusText(kFileSaved);
    return true;
}

void ShowAbout(void)
{
    MessageBoxA(g_app.main_window, kAboutText, PROGRAM_NAME, MB_OK);
}
