/* Commands on the main window and its three children. */
#include "driver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* find-main LIMIT_MS: waits for the visible main window. */
bool VerbFindMain(int argc, char **argv, Reply *reply)
{
    long long limit = 0;
    if (argc != 2 || !ParseNumber(argv[1], &limit))
        return Fail(reply, "usage: find-main LIMIT_MS");
    DWORD start = GetTickCount();
    for (;;) {
        HWND main_window = FindMain();
        if (main_window && IsWindowVisible(main_window)) {
            DWORD process_id = 0;
            GetWindowThreadProcessId(main_window, &process_id);
            ReplyStart(reply, true);
            ReplyNumber(reply, (long long)(LONG_PTR)main_window);
            ReplyNumber(reply, process_id);
            ReplyNumber(reply, XWindowOf(main_window));
            return true;
        }
        if (GetTickCount() - start > (DWORD)limit)
            return Fail(reply, "no visible Morvanik_Class window in time");
        Sleep(POLL_MS);
    }
}

/* wait-gone LIMIT_MS: waits until the main window no longer exists. */
bool VerbWaitGone(int argc, char **argv, Reply *reply)
{
    long long limit = 0;
    if (argc != 2 || !ParseNumber(argv[1], &limit))
        return Fail(reply, "usage: wait-gone LIMIT_MS");
    DWORD start = GetTickCount();
    while (FindMain()) {
        if (GetTickCount() - start > (DWORD)limit)
            return Fail(reply, "the main window is still there");
        Sleep(POLL_MS);
    }
    ReplyStart(reply, true);
    return true;
}

/* pane-text: the report pane's whole text, in hexadecimal. */
bool VerbPaneText(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    return ReplyWindowText(GetDlgItem(main_window, ID_REPORT), reply);
}

/* status-text: part 0 of the status bar (SB_GETTEXTLENGTHA, SB_GETTEXTA). */
bool VerbStatusText(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND status = GetDlgItem(main_window, ID_STATUS);
    LRESULT length_and_type = 0;
    if (!status || !Send(status, SB_GETTEXTLENGTHA, 0, 0, &length_and_type))
        return Fail(reply, "no status bar");
    size_t length = LOWORD(length_and_type);
    if (length < STATUS_ROOM)
        length = STATUS_ROOM;
    RemoteBuffer remote;
    if (!RemoteOpen(status, length + 1, &remote))
        return Fail(reply, "no buffer in the program's process");
    char *text = (char *)calloc(length + 1, 1);
    bool read = text && Send(status, SB_GETTEXTA, 0, (LPARAM)remote.address, NULL) && RemoteRead(&remote, text, length + 1);
    RemoteClose(&remote);
    if (read) {
        ReplyStart(reply, true);
        ReplyHex(reply, text, strnlen(text, length));
    } else {
        Fail(reply, "SB_GETTEXTA failed");
    }
    free(text);
    return read;
}

/* title: the main window's title, in hexadecimal. */
bool VerbTitle(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    char title[TITLE_SIZE] = {0};
    int length = GetWindowTextA(main_window, title, sizeof(title));
    ReplyStart(reply, true);
    ReplyHex(reply, title, length > 0 ? (size_t)length : 0);
    return true;
}

/* modified: the pane's EM_GETMODIFY. */
bool VerbModified(int, char **, Reply *reply)
{
    HWND main_window;
    LRESULT modified = 0;
    if (!NeedMain(reply, &main_window) || !Send(GetDlgItem(main_window, ID_REPORT), EM_GETMODIFY, 0, 0, &modified))
        return Fail(reply, "EM_GETMODIFY failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, modified);
    return true;
}

/* limit: the most text the pane takes (EM_GETLIMITTEXT). */
bool VerbLimit(int, char **, Reply *reply)
{
    HWND main_window;
    LRESULT limit = 0;
    if (!NeedMain(reply, &main_window) || !Send(GetDlgItem(main_window, ID_REPORT), EM_GETLIMITTEXT, 0, 0, &limit))
        return Fail(reply, "EM_GETLIMITTEXT failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, limit);
    return true;
}

/* selection: the pane's selection start and end. EM_GETSEL is a system message,
   which is carried across processes with its two pointers. */
bool VerbSelection(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    DWORD start = 0, end = 0;
    if (!Send(GetDlgItem(main_window, ID_REPORT), EM_GETSEL, (WPARAM)&start, (LPARAM)&end, NULL))
        return Fail(reply, "EM_GETSEL failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, start);
    ReplyNumber(reply, end);
    return true;
}

/* command WPARAM: posts WM_COMMAND to the main window. */
bool VerbCommand(int argc, char **argv, Reply *reply)
{
    HWND main_window;
    long long wparam = 0;
    if (argc != 2 || !ParseNumber(argv[1], &wparam))
        return Fail(reply, "usage: command WPARAM");
    if (!NeedMain(reply, &main_window))
        return false;
    if (!PostMessageA(main_window, WM_COMMAND, (WPARAM)wparam, 0))
        return Fail(reply, "PostMessage failed");
    ReplyStart(reply, true);
    return true;
}

/* close: posts WM_CLOSE, as the close box does. */
bool VerbClose(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    if (!PostMessageA(main_window, WM_CLOSE, 0, 0))
        return Fail(reply, "PostMessage failed");
    ReplyStart(reply, true);
    return true;
}

/* toolbars: how many toolbar windows the main window holds, then the handle of each
   (of the first MAX_FIELDS), all from one look, so that a test can tell a rebuilt
   toolbar from the one before it. */
bool VerbToolbars(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    ChildSearch toolbars = FindChildren(main_window, TOOLBARCLASSNAMEA);
    ReplyStart(reply, true);
    ReplyNumber(reply, toolbars.count);
    for (int i = 0; i < toolbars.count && i < MAX_FIELDS; i++)
        ReplyNumber(reply, (long long)(LONG_PTR)toolbars.each[i]);
    return true;
}

/* geometry: screen size, the main window's rectangle, its client rectangle on the
   screen, the rectangles of toolbar, pane and status bar in client coordinates, and
   the client heights of toolbar and status bar. */
bool VerbGeometry(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    RECT window_rect, client;
    GetWindowRect(main_window, &window_rect);
    GetClientRect(main_window, &client);
    MapWindowPoints(main_window, HWND_DESKTOP, (POINT *)&client, 2);
    ReplyStart(reply, true);
    ReplyNumber(reply, GetSystemMetrics(SM_CXSCREEN));
    ReplyNumber(reply, GetSystemMetrics(SM_CYSCREEN));
    ReplyRect(reply, &window_rect);
    ReplyRect(reply, &client);
    HWND toolbar = FindChildren(main_window, TOOLBARCLASSNAMEA).found;
    HWND status = GetDlgItem(main_window, ID_STATUS);
    ReplyChildRect(reply, main_window, toolbar);
    ReplyChildRect(reply, main_window, GetDlgItem(main_window, ID_REPORT));
    ReplyChildRect(reply, main_window, status);
    RECT toolbar_client = {0, 0, 0, 0}, status_client = {0, 0, 0, 0};
    if (toolbar)
        GetClientRect(toolbar, &toolbar_client);
    if (status)
        GetClientRect(status, &status_client);
    ReplyNumber(reply, toolbar_client.bottom);
    ReplyNumber(reply, status_client.bottom);
    return true;
}

/* button-face [R G B]: reads, or sets, the system button-face colour; setting it
   sends every top-level window WM_SYSCOLORCHANGE. Answers the colour before. */
bool VerbButtonFace(int argc, char **argv, Reply *reply)
{
    COLORREF previous = GetSysColor(COLOR_BTNFACE);
    if (argc == 1) {
        ReplyStart(reply, true);
        ReplyNumber(reply, GetRValue(previous));
        ReplyNumber(reply, GetGValue(previous));
        ReplyNumber(reply, GetBValue(previous));
        return true;
    }
    long long red = 0, green = 0, blue = 0;
    if (argc != 4 || !ParseNumber(argv[1], &red) || !ParseNumber(argv[2], &green) || !ParseNumber(argv[3], &blue))
        return Fail(reply, "usage: button-face [R G B]");
    INT element = COLOR_BTNFACE;
    COLORREF colour = RGB(red, green, blue);
    if (!SetSysColors(1, &element, &colour))
        return Fail(reply, "SetSysColors failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, GetRValue(previous));
    ReplyNumber(reply, GetGValue(previous));
    ReplyNumber(reply, GetBValue(previous));
    return true;
}

/* syscolorchange: sends WM_SYSCOLORCHANGE to the main window alone. */
bool VerbSysColorChange(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    if (!Send(main_window, WM_SYSCOLORCHANGE, 0, 0, NULL))
        return Fail(reply, "WM_SYSCOLORCHANGE not handled in time");
    ReplyStart(reply, true);
    return true;
}

/* show SW: ShowWindow on the main window (3 maximises). */
bool VerbShow(int argc, char **argv, Reply *reply)
{
    long long command = 0;
    if (argc != 2 || !ParseNumber(argv[1], &command))
        return Fail(reply, "usage: show SW");
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    ShowWindowAsync(main_window, (int)command);
    ReplyStart(reply, true);
    ReplyNumber(reply, IsZoomed(main_window) ? 1 : 0);
    return true;
}

/* zoomed: 1 while the main window is maximised. */
bool VerbZoomed(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    ReplyStart(reply, true);
    ReplyNumber(reply, IsZoomed(main_window) ? 1 : 0);
    return true;
}

/* activate: brings the main window to the front, so that key presses reach it;
   answers the X window that Wine made for it. */
bool VerbActivate(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    SetForegroundWindow(main_window);
    ReplyStart(reply, true);
    ReplyNumber(reply, XWindowOf(main_window));
    ReplyNumber(reply, GetForegroundWindow() == main_window ? 1 : 0);
    return true;
}

/* focus: whether the program's active window is the main window and its focus
   the report pane (GetGUIThreadInfo works across processes). */
bool VerbFocus(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    GUITHREADINFO info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_window, NULL), &info))
        return Fail(reply, "GetGUIThreadInfo failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, info.hwndActive == main_window ? 1 : 0);
    ReplyNumber(reply, info.hwndFocus == GetDlgItem(main_window, ID_REPORT) ? 1 : 0);
    return true;
}

/* place X Y WIDTH HEIGHT: moves and sizes the main window. */
bool VerbPlace(int argc, char **argv, Reply *reply)
{
    long long value[4];
    if (argc != 5)
        return Fail(reply, "usage: place X Y WIDTH HEIGHT");
    for (int i = 0; i < 4; i++) {
        if (!ParseNumber(argv[i + 1], &value[i]))
            return Fail(reply, "usage: place X Y WIDTH HEIGHT");
    }
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    if (!SetWindowPos(main_window, NULL, (int)value[0], (int)value[1], (int)value[2], (int)value[3],
                      SWP_NOZORDER | SWP_NOACTIVATE))
        return Fail(reply, "SetWindowPos failed");
    ReplyStart(reply, true);
    return true;
}

/* styles: style and extended style of the main window, the pane and the status bar;
   the style and control id of the toolbar; whether the main window has a menu.
   (The pane's font can't be asked for: WM_GETFONT answers 0 across processes under
   Wine. The screenshots show it.) */
bool VerbStyles(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND pane = GetDlgItem(main_window, ID_REPORT);
    HWND status = GetDlgItem(main_window, ID_STATUS);
    HWND toolbar = FindChildren(main_window, TOOLBARCLASSNAMEA).found;
    if (!pane || !status || !toolbar)
        return Fail(reply, "a child is missing");
    HWND windows[] = {main_window, pane, status};
    ReplyStart(reply, true);
    for (size_t i = 0; i < sizeof(windows) / sizeof(windows[0]); i++) {
        ReplyNumber(reply, (unsigned long)GetWindowLongA(windows[i], GWL_STYLE));
        ReplyNumber(reply, (unsigned long)GetWindowLongA(windows[i], GWL_EXSTYLE));
    }
    ReplyNumber(reply, (unsigned long)GetWindowLongA(toolbar, GWL_STYLE));
    ReplyNumber(reply, GetDlgCtrlID(toolbar));
    ReplyNumber(reply, GetMenu(main_window) ? 1 : 0);
    return true;
}

/* toolbar-buttons: for each button of the toolbar, its image, command, state and
   style, and its rectangle on the screen. */
bool VerbToolbarButtons(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND toolbar = FindChildren(main_window, TOOLBARCLASSNAMEA).found;
    LRESULT count = 0;
    if (!toolbar || !Send(toolbar, TB_BUTTONCOUNT, 0, 0, &count) || count < 0)
        return Fail(reply, "no toolbar");
    RemoteBuffer remote;
    if (!RemoteOpen(toolbar, sizeof(TBBUTTON) + sizeof(RECT), &remote))
        return Fail(reply, "no buffer in the program's process");
    TBBUTTON *remote_button = (TBBUTTON *)remote.address;
    RECT *remote_rect = (RECT *)(remote_button + 1);
    ReplyStart(reply, true);
    ReplyNumber(reply, count);
    for (LRESULT i = 0; i < count && reply->ok; i++) {
        unsigned char local[sizeof(TBBUTTON) + sizeof(RECT)];
        if (!Send(toolbar, TB_GETBUTTON, (WPARAM)i, (LPARAM)remote_button, NULL) ||
            !Send(toolbar, TB_GETITEMRECT, (WPARAM)i, (LPARAM)remote_rect, NULL) ||
            !RemoteRead(&remote, local, sizeof(local))) {
            Fail(reply, "TB_GETBUTTON failed");
            break;
        }
        TBBUTTON button;
        RECT rect;
        memcpy(&button, local, sizeof(button));
        memcpy(&rect, local + sizeof(TBBUTTON), sizeof(rect));
        MapWindowPoints(toolbar, HWND_DESKTOP, (POINT *)&rect, 2);
        ReplyNumber(reply, button.iBitmap);
        ReplyNumber(reply, button.idCommand);
        ReplyNumber(reply, button.fsState);
        ReplyNumber(reply, button.fsStyle);
        ReplyRect(reply, &rect);
    }
    RemoteClose(&remote);
    return reply->ok;
}
