/* Commands on the program's dialogs and message boxes. */
#include "driver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* dialog TITLE LIMIT_MS: waits for the program's dialog or message box with that
   title; answers its owner check (1 when owned by the main window). */
bool VerbDialog(int argc, char **argv, Reply *reply)
{
    long long limit = 0;
    if (argc != 3 || !ParseNumber(argv[2], &limit))
        return Fail(reply, "usage: dialog TITLE LIMIT_MS");
    HWND dialog = WaitDialog(argv[1], (DWORD)limit);
    if (!dialog)
        return Fail(reply, "no such dialog in time");
    ReplyStart(reply, true);
    ReplyNumber(reply, GetWindow(dialog, GW_OWNER) == FindMain() ? 1 : 0);
    return true;
}

/* no-dialog TITLE: succeeds when the program shows no dialog of that title. */
bool VerbNoDialog(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: no-dialog TITLE");
    HWND main_window = FindMain();
    if (main_window && FindDialog(main_window, argv[1]))
        return Fail(reply, "the dialog is there");
    ReplyStart(reply, true);
    return true;
}

/* any-dialog: the title of any visible dialog of the program, or nothing. */
static BOOL CALLBACK MatchAnyDialog(HWND window, LPARAM context)
{
    DialogSearch *search = (DialogSearch *)context;
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    if (process_id == search->process_id && IsWindowVisible(window) && HasClass(window, DIALOG_CLASS)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

bool VerbAnyDialog(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    DialogSearch search = {0, NULL, NULL};
    GetWindowThreadProcessId(main_window, &search.process_id);
    EnumWindows(MatchAnyDialog, (LPARAM)&search);
    char title[TITLE_SIZE] = {0};
    if (search.found)
        GetWindowTextA(search.found, title, sizeof(title));
    ReplyStart(reply, true);
    ReplyNumber(reply, search.found ? 1 : 0);
    ReplyHex(reply, title, strlen(title));
    return true;
}

/* dialog-text TITLE ID: the text of control ID of the dialog, in hexadecimal. */
bool VerbDialogText(int argc, char **argv, Reply *reply)
{
    long long id = 0;
    if (argc != 3 || !ParseNumber(argv[2], &id))
        return Fail(reply, "usage: dialog-text TITLE ID");
    HWND dialog;
    if (!NeedDialog(reply, argv[1], &dialog))
        return false;
    return ReplyWindowText(GetDlgItem(dialog, (int)id), reply);
}

/* message-text TITLE: the text of the message box with that title. */
bool VerbMessageText(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: message-text TITLE");
    char id[16];
    snprintf(id, sizeof(id), "%d", MESSAGE_TEXT_ID);
    char *args[] = {argv[0], argv[1], id};
    return VerbDialogText(3, args, reply);
}

/* buttons TITLE: the ids of the dialog's buttons that exist, of IDOK to IDNO. */
bool VerbButtons(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: buttons TITLE");
    HWND dialog;
    if (!NeedDialog(reply, argv[1], &dialog))
        return false;
    ReplyStart(reply, true);
    for (int id = IDOK; id <= IDNO; id++) {
        HWND button = GetDlgItem(dialog, id);
        if (button && IsWindowVisible(button))
            ReplyNumber(reply, id);
    }
    return true;
}

/* icon TITLE: 1 when the message box with that title shows an icon. */
bool VerbIcon(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: icon TITLE");
    HWND dialog;
    if (!NeedDialog(reply, argv[1], &dialog))
        return false;
    HWND icon = GetDlgItem(dialog, MESSAGE_ICON_ID);
    LRESULT handle = 0;
    if (icon && IsWindowVisible(icon) && !Send(icon, STM_GETICON, 0, 0, &handle))
        return Fail(reply, "STM_GETICON failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, handle ? 1 : 0);
    return true;
}

/* press TITLE BUTTON_ID: presses a button of the dialog, as a click does; answers the
   dialog's handle. */
bool VerbPress(int argc, char **argv, Reply *reply)
{
    long long id = 0;
    if (argc != 3 || !ParseNumber(argv[2], &id))
        return Fail(reply, "usage: press TITLE BUTTON_ID");
    HWND dialog;
    if (!NeedDialog(reply, argv[1], &dialog))
        return false;
    HWND button = GetDlgItem(dialog, (int)id);
    if (!PostMessageA(dialog, WM_COMMAND, MAKEWPARAM((WORD)id, BN_CLICKED), (LPARAM)button))
        return Fail(reply, "PostMessage failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, (long long)(INT_PTR)dialog);
    return true;
}

/* gone HANDLE: succeeds once the window that press answered with is no longer shown.
   Another box of the same title may take its place at once, as the failures of a
   compare of two files do. */
bool VerbGone(int argc, char **argv, Reply *reply)
{
    long long handle = 0;
    if (argc != 2 || !ParseNumber(argv[1], &handle))
        return Fail(reply, "usage: gone HANDLE");
    HWND window = (HWND)(INT_PTR)handle;
    if (IsWindow(window) && IsWindowVisible(window))
        return Fail(reply, "the window is there");
    ReplyStart(reply, true);
    return true;
}

/* fill TITLE PATH: types PATH into the file dialog's name field and presses OK. */
bool VerbFill(int argc, char **argv, Reply *reply)
{
    if (argc != 3)
        return Fail(reply, "usage: fill TITLE PATH");
    HWND dialog;
    if (!NeedDialog(reply, argv[1], &dialog))
        return false;
    HWND field = FileNameField(dialog);
    LRESULT set = 0;
    if (!field || !Send(field, WM_SETTEXT, 0, (LPARAM)argv[2], &set) || !set)
        return Fail(reply, "no file-name field");
    if (!PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK)))
        return Fail(reply, "PostMessage failed");
    ReplyStart(reply, true);
    return true;
}

/* filters TITLE: the entries of the file dialog's type list, each in hexadecimal.
   The dialog's list holds wide text, which the ANSI CB_GETLBTEXT doesn't carry
   across processes whole; so the wide form is read and converted here. */
bool VerbFilters(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: filters TITLE");
    HWND dialog;
    if (!NeedDialog(reply, argv[1], &dialog))
        return false;
    HWND list = GetDlgItem(dialog, FILE_TYPE_ID);
    LRESULT count = 0;
    if (!list || !Send(list, CB_GETCOUNT, 0, 0, &count) || count < 0)
        return Fail(reply, "no file-type list");
    ReplyStart(reply, true);
    for (LRESULT i = 0; i < count; i++) {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(list, CB_GETLBTEXTLEN, (WPARAM)i, 0, SMTO_NORMAL, SEND_TIMEOUT_MS, &length) ||
            (LRESULT)length < 0 || length >= TITLE_SIZE)
            return Fail(reply, "CB_GETLBTEXTLEN failed");
        WCHAR wide[TITLE_SIZE] = {0};
        if (!SendMessageTimeoutW(list, CB_GETLBTEXT, (WPARAM)i, (LPARAM)wide, SMTO_NORMAL, SEND_TIMEOUT_MS, &length))
            return Fail(reply, "CB_GETLBTEXT failed");
        char entry[TITLE_SIZE] = {0};
        WideCharToMultiByte(CP_ACP, 0, wide, -1, entry, sizeof(entry) - 1, NULL, NULL);
        ReplyHex(reply, entry, strnlen(entry, sizeof(entry)));
    }
    return true;
}

/* filter TITLE [INDEX]: the selected entry of the file dialog's type list (from 0);
   with INDEX, selects that entry first, as a click in the list does. */
bool VerbFilter(int argc, char **argv, Reply *reply)
{
    long long index = 0;
    if ((argc != 2 && argc != 3) || (argc == 3 && !ParseNumber(argv[2], &index)))
        return Fail(reply, "usage: filter TITLE [INDEX]");
    HWND dialog;
    if (!NeedDialog(reply, argv[1], &dialog))
        return false;
    HWND list = GetDlgItem(dialog, FILE_TYPE_ID);
    if (!list)
        return Fail(reply, "no file-type list");
    if (argc == 3) {
        LRESULT selected = 0;
        if (!Send(list, CB_SETCURSEL, (WPARAM)index, 0, &selected) || selected != index)
            return Fail(reply, "CB_SETCURSEL failed");
        /* What the list tells its dialog when the user picks an entry. */
        Send(dialog, WM_COMMAND, MAKEWPARAM(FILE_TYPE_ID, CBN_SELCHANGE), (LPARAM)list, NULL);
        Send(dialog, WM_COMMAND, MAKEWPARAM(FILE_TYPE_ID, CBN_SELENDOK), (LPARAM)list, NULL);
    }
    LRESULT current = 0;
    if (!Send(list, CB_GETCURSEL, 0, 0, &current))
        return Fail(reply, "CB_GETCURSEL failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, current);
    return true;
}
