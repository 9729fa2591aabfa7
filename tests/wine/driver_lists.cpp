/* Commands on a list box of the program's dialogs: what it offers, and a choice. */
#include "driver.h"

#include <string.h>

#include <string>

/* The dialog's control ID with that title, or a failure answer. */
static bool NeedControl(Reply *reply, const char *title, const char *id_text, HWND *control)
{
    long long id = 0;
    HWND dialog;
    if (!ParseNumber(id_text, &id))
        return Fail(reply, "the control's ID is not a number");
    if (!NeedDialog(reply, title, &dialog))
        return false;
    *control = GetDlgItem(dialog, (int)id);
    return *control != NULL || Fail(reply, "no such control");
}

static bool SendWide(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, SEND_TIMEOUT_MS, &answer))
        return false;
    *result = (LRESULT)answer;
    return true;
}

/* One row of the list in UTF-8; the system carries LB_GETTEXT across processes. */
static bool ReplyListRow(HWND list, int row, Reply *reply)
{
    LRESULT length = 0;
    if (!SendWide(list, LB_GETTEXTLEN, (WPARAM)row, 0, &length) || length == LB_ERR)
        return Fail(reply, "LB_GETTEXTLEN failed");
    std::wstring wide((size_t)length + 1, L'\0');
    LRESULT copied = 0;
    if (!SendWide(list, LB_GETTEXT, (WPARAM)row, (LPARAM)&wide[0], &copied) || copied == LB_ERR)
        return Fail(reply, "LB_GETTEXT failed");
    int size = copied == 0 ? 0 : WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), (int)copied, NULL, 0, NULL, NULL);
    std::string utf8((size_t)size, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), (int)copied, &utf8[0], size, NULL, NULL);
    ReplyHex(reply, utf8.data(), utf8.size());
    return true;
}

/* list-rows TITLE ID: the row chosen (-1 for none), then each row in hexadecimal. */
bool VerbListRows(int argc, char **argv, Reply *reply)
{
    if (argc != 3)
        return Fail(reply, "usage: list-rows TITLE ID");
    HWND list;
    if (!NeedControl(reply, argv[1], argv[2], &list))
        return false;
    LRESULT count = 0;
    LRESULT chosen = 0;
    if (!SendWide(list, LB_GETCOUNT, 0, 0, &count) || !SendWide(list, LB_GETCURSEL, 0, 0, &chosen))
        return Fail(reply, "LB_GETCOUNT failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, chosen);
    for (int row = 0; row < (int)count; row++)
        if (!ReplyListRow(list, row, reply))
            return false;
    return reply->ok;
}

/* list-choose TITLE ID ROW: the row chosen, as a click on it chooses it. */
bool VerbListChoose(int argc, char **argv, Reply *reply)
{
    long long row = 0;
    if (argc != 4 || !ParseNumber(argv[3], &row))
        return Fail(reply, "usage: list-choose TITLE ID ROW");
    HWND list;
    if (!NeedControl(reply, argv[1], argv[2], &list))
        return false;
    LRESULT set = 0;
    if (!SendWide(list, LB_SETCURSEL, (WPARAM)row, 0, &set) || set == LB_ERR)
        return Fail(reply, "LB_SETCURSEL failed");
    ReplyStart(reply, true);
    return true;
}

/* list-focus TITLE ID: brings the dialog to the front, so that key presses reach it;
   answers the X window that Wine made for it, and 1 when the list has the keyboard
   focus (GetGUIThreadInfo works across processes). */
bool VerbListFocus(int argc, char **argv, Reply *reply)
{
    if (argc != 3)
        return Fail(reply, "usage: list-focus TITLE ID");
    HWND list;
    if (!NeedControl(reply, argv[1], argv[2], &list))
        return false;
    HWND dialog = GetParent(list);
    SetForegroundWindow(dialog);
    GUITHREADINFO info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    bool focused = GetGUIThreadInfo(GetWindowThreadProcessId(dialog, NULL), &info) && info.hwndFocus == list &&
                   GetForegroundWindow() == dialog;
    ReplyStart(reply, true);
    ReplyNumber(reply, XWindowOf(dialog));
    ReplyNumber(reply, focused ? 1 : 0);
    return true;
}
