#include "report_pane.h"

#include "app_state.h"
#include "commands.h"
#include "resource.h"

enum {
    REPORT_PANE_STYLE = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                        ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
    /* Where the pane stands until the first layout moves it into place. */
    PANE_INITIAL_X = 0,
    PANE_INITIAL_Y = 30,
    PANE_INITIAL_WIDTH = 300,
    PANE_INITIAL_HEIGHT = 200,
    KEY_A = 0x41,
    KEY_O = 0x4F,
    /* The high-order bit of a key state: the key is down. */
    KEY_DOWN_BIT = 0x8000
};
static_assert(REPORT_PANE_STYLE == 0x503001C4, "report pane style");

static bool ControlIsDown(void)
{
    /* Shift and Alt don't matter. */
    return (GetKeyState(VK_CONTROL) & KEY_DOWN_BIT) != 0;
}

/* The pane's own keys. Every message then goes on to the edit control. */
static LRESULT CALLBACK ReportPaneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN) {
        switch (wParam) {
        case VK_F1:
            ShowAbout();
            break;
        case KEY_O:
            if (ControlIsDown())
                SendMessageW(g_app.main_window, WM_COMMAND, ID_FILE_OPEN, 0);
            break;
        case KEY_A:
            if (ControlIsDown())
                SendMessageW(window, EM_SETSEL, 0, -1);
            break;
        default:
            break;
        }
    }
    return CallWindowProcW(g_controls.previous_pane_proc, window, message, wParam, lParam);
}

void CreateReportPane(HWND parent)
{
    HWND pane = CreateWindowExW(0, L"EDIT", NULL, REPORT_PANE_STYLE, PANE_INITIAL_X, PANE_INITIAL_Y,
                                PANE_INITIAL_WIDTH, PANE_INITIAL_HEIGHT, parent,
                                (HMENU)(INT_PTR)ID_REPORT, g_app.instance, NULL);
    /* The fixed font; ApplyWindowDpi scales it above 96 DPI. */
    SendMessageW(pane, WM_SETFONT, (WPARAM)GetStockObject(ANSI_FIXED_FONT), TRUE);
    /* Reports pile up until the user clears them; the edit control's default limit
       of about 32 K characters would silently drop every report after the 40th. */
    SendMessageW(pane, EM_SETLIMITTEXT, 0, 0);
    /* The pointer-sized form: a window procedure doesn't fit in 32 bits on x64. */
    g_controls.previous_pane_proc =
        (WNDPROC)SetWindowLongPtrW(pane, GWLP_WNDPROC, (LONG_PTR)ReportPaneProc);
    g_controls.report_pane = pane;
}

void AppendToPane(const WCHAR *text)
{
    HWND pane = g_controls.report_pane;
    DWORD end = 0;
    SendMessageW(pane, EM_SETSEL, 0, -1);
    SendMessageW(pane, EM_GETSEL, 0, (LPARAM)&end);
    SendMessageW(pane, EM_SETSEL, end, end);
    SendMessageW(pane, EM_REPLACESEL, FALSE, (LPARAM)text);
}

void ClearPane(void)
{
    SetWindowTextW(g_controls.report_pane, NULL);
}

void SetReportModified(BOOL modified)
{
    SendMessageW(g_controls.report_pane, EM_SETMODIFY, modified, 0);
}

LRESULT GetReportModified(void)
{
    return SendMessageW(g_controls.report_pane, EM_GETMODIFY, 0, 0);
}
