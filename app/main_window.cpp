#include "main_window.h"

#include <string.h>

#include <shellapi.h>

#include "app_state.h"
#include "commands.h"
#include "job.h"
#include "report_pane.h"
#include "resource.h"
#include "status_bar.h"
#include "toolbar.h"
#include "window_dpi.h"

static void CreateChildControls(HWND window)
{
    g_controls.dpi = WindowDpi(window);
    CreateToolbar(window);
    CreateStatusBar(window);
    CreateReportPane(window);
    ApplyWindowDpi(window);
}

/* Toolbar at the top, status bar docked at the bottom, the pane between them with a
   gap of 2 pixels (at 96 DPI) under the toolbar. */
void LayoutChildren(HWND window)
{
    enum { GAP_UNDER_TOOLBAR = 2 };
    SendMessageW(g_controls.toolbar, TB_AUTOSIZE, 0, 0);
    MoveWindow(g_controls.status_bar, 0, 0, 0, 0, TRUE);

    RECT toolbar, status, client;
    GetClientRect(g_controls.toolbar, &toolbar);
    GetClientRect(g_controls.status_bar, &status);
    GetClientRect(window, &client);
    int t = toolbar.bottom;
    int s = status.bottom;
    int gap = ScaleToDpi(GAP_UNDER_TOOLBAR, g_controls.dpi);
    MoveWindow(g_controls.report_pane, 0, t + gap, client.right, client.bottom - t - s - gap, TRUE);
}

/* The images take the new button-face colour only when the toolbar is made again. */
static void RebuildToolbar(HWND window)
{
    CreateToolbar(window);
    LayoutChildren(window);
}

/* With visual styles a toolbar leaves its background to its parent, and this window
   paints none of its own: the toolbar gets the button face, which its images were
   recoloured to. True when the drawing context was the toolbar's and got painted. */
static bool EraseToolbarBackground(HWND window, HDC dc)
{
    if (WindowFromDC(dc) != g_controls.toolbar)
        return false;
    RECT area;
    GetClientRect(window, &area);
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    return true;
}

/* A menu item's command has 0 in the high half of wParam, a key's 1 and no control;
   any other high half is a control's notification, which is no command. */
static void RunCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    enum { FROM_MENU = 0, FROM_KEY = 1 };
    WORD source = HIWORD(wParam);
    if (source > FROM_KEY || (source == FROM_KEY && lParam != 0))
        return;
    WORD command = LOWORD(wParam);
    if (CommandWaitsForJob(command))
        return;
    switch (command) {
    case ID_TB_NEW:
    case ID_FILE_NEW:
        NewReport();
        break;
    case ID_TB_OPEN:
    case ID_FILE_OPEN:
        OpenSavFile();
        break;
    case ID_FILE_COMPARE:
        CompareTwoFiles();
        break;
    case ID_FILE_COMPARE_FOLDERS:
        CompareTwoFolders(false);
        break;
    case ID_FILE_COMPARE_TREES:
        CompareTwoFolders(true);
        break;
    case ID_FILE_REPORT_FOLDER:
        AskAndReportOnFolder(false);
        break;
    case ID_FILE_REPORT_TREE:
        AskAndReportOnFolder(true);
        break;
    case ID_FILE_RECORD:
        AskAndRecordManifest(false);
        break;
    case ID_FILE_RECORD_TREE:
        AskAndRecordManifest(true);
        break;
    case ID_FILE_CHECK:
        AskAndCheckManifest();
        break;
    case ID_TB_SAVE:
    case ID_FILE_SAVE:
        SaveText();
        break;
    case ID_FILE_SAVEAS:
        SaveTextAs();
        break;
    case ID_FILE_CANCEL:
        CancelJob();
        break;
    case ID_FILE_EXIT:
        /* Through the close prompt, like the close box. */
        SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case ID_HELP_GUIDE:
        OpenUserGuide();
        break;
    case ID_HELP_ABOUT:
        ShowAbout();
        break;
    default:
        break;
    }
}

/* Only the first file of a drop is analysed, reported on when it is a folder, checked
   when it is a manifest, and none while a job runs. */
static void ProcessDroppedFile(HDROP drop)
{
    if (JobRunning()) {
        DragFinish(drop);
        return;
    }
    memset(PathBuffer, 0, sizeof PathBuffer);
    DragQueryFileW(drop, 0, PathBuffer, PATH_BUFFER_SIZE);
    DragFinish(drop);
    DWORD attributes = GetFileAttributesW(PathBuffer);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        ReportOnFolder(PathBuffer, false);
    else if (IsManifestFile(PathBuffer))
        CheckAgainstManifest(PathBuffer);
    else
        ProcessFile();
}

/* When the save doesn't happen the window stays, so that the text isn't lost; a job
   still running is stopped, and ends with the process. */
static bool AgreeToClose(void)
{
    if (!ConfirmDiscard())
        return false;
    CancelJob();
    return true;
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        CreateChildControls(window);
        break;
    case WM_SIZE:
        LayoutChildren(window);
        break;
    case WM_SETFOCUS:
        SetFocus(g_controls.report_pane);
        break;
    case WM_SYSCOLORCHANGE:
        RebuildToolbar(window);
        break;
    case WM_ERASEBKGND:
        if (EraseToolbarBackground(window, (HDC)wParam))
            return 1;
        break;
    case WM_COMMAND:
        RunCommand(window, wParam, lParam);
        break;
    case WM_DROPFILES:
        ProcessDroppedFile((HDROP)wParam);
        break;
    case WM_SETCURSOR:
        if (SetJobCursor(lParam))
            return TRUE;
        break;
    case WM_TIMER:
        ShowJobProgress();
        break;
    case WM_JOB_DONE:
        FinishJob();
        break;
    case WM_DPICHANGED:
        ChangeWindowDpi(window, wParam, lParam);
        return 0;
    case WM_CLOSE:
        if (!AgreeToClose())
            return 0;
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
