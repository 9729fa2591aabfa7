/*
 * Creates the status bar and sets its text; CreateStatusBar has to run first, since SetStatusText
 * sends to the handle kept in g_controls.
 */
#include "status_bar.h"

#include <commctrl.h>

#include "app_state.h"
#include "resource.h"

/* WS_CHILD | WS_VISIBLE and the common-control bit 0x10. */
enum { STATUS_BAR_STYLE = 0x50000010 };

void CreateStatusBar(HWND parent)
{
    g_controls.status_bar = CreateStatusWindowW(STATUS_BAR_STYLE, NULL, parent, ID_STATUS);
}

void SetStatusText(const WCHAR *text)
{
    SendMessageW(g_controls.status_bar, SB_SETTEXTW, 0, (LPARAM)text);
}
