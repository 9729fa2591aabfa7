/* Commands that carry text in UTF-8 through the wide messages and functions, for
   the names that the ANSI code page can't hold. Fields and answers are UTF-8 in
   hexadecimal, so that the command lines stay in one byte per character. */
#include "driver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* UTF-8 (zero-terminated) into wide (size units); false when it doesn't fit. */
static bool Widen(const char *utf8, WCHAR *wide, int size)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide, size) > 0;
}

static bool ReplyUtf8(Reply *reply, const WCHAR *wide, int count)
{
    int size = count == 0 ? 0 : WideCharToMultiByte(CP_UTF8, 0, wide, count, NULL, 0, NULL, NULL);
    char *utf8 = (char *)calloc((size_t)size + 1, 1);
    if (!utf8)
        return Fail(reply, "out of memory");
    if (count > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, count, utf8, size, NULL, NULL);
    ReplyStart(reply, true);
    ReplyHex(reply, utf8, (size_t)size);
    free(utf8);
    return reply->ok;
}

/* WM_GETTEXT in its wide form, which Wine carries across processes too. */
static bool ReplyWideWindowText(HWND window, Reply *reply)
{
    DWORD_PTR count = 0;
    if (!window || !SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, SEND_TIMEOUT_MS, &count) ||
        count >= TEXT_LIMIT)
        return Fail(reply, "WM_GETTEXTLENGTH failed");
    WCHAR *text = (WCHAR *)calloc(count + 1, sizeof(WCHAR));
    DWORD_PTR copied = 0;
    if (!text || !SendMessageTimeoutW(window, WM_GETTEXT, count + 1, (LPARAM)text, SMTO_NORMAL, SEND_TIMEOUT_MS,
                                      &copied) || copied > count) {
        free(text);
        return Fail(reply, "WM_GETTEXT failed");
    }
    bool ok = ReplyUtf8(reply, text, (int)copied);
    free(text);
    return ok;
}

/* pane-utf8: the pane's whole text, in UTF-8. */
bool VerbPaneUtf8(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    return ReplyWideWindowText(GetDlgItem(main_window, ID_REPORT), reply);
}

/* title-utf8: the main window's title, in UTF-8. */
bool VerbTitleUtf8(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    WCHAR title[TITLE_SIZE] = {0};
    int length = GetWindowTextW(main_window, title, TITLE_SIZE);
    return ReplyUtf8(reply, title, length > 0 ? length : 0);
}

/* status-utf8: part 0 of the status bar (SB_GETTEXTW), in UTF-8. */
bool VerbStatusUtf8(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND status = GetDlgItem(main_window, ID_STATUS);
    LRESULT length_and_type = 0;
    if (!status || !Send(status, SB_GETTEXTLENGTHW, 0, 0, &length_and_type))
        return Fail(reply, "no status bar");
    size_t length = LOWORD(length_and_type);
    if (length < STATUS_ROOM)
        length = STATUS_ROOM;
    size_t size = (length + 1) * sizeof(WCHAR);
    RemoteBuffer remote;
    if (!RemoteOpen(status, size, &remote))
        return Fail(reply, "no buffer in the program's process");
    WCHAR *text = (WCHAR *)calloc(length + 1, sizeof(WCHAR));
    bool read = text && Send(status, SB_GETTEXTW, 0, (LPARAM)remote.address, NULL) && RemoteRead(&remote, text, size);
    RemoteClose(&remote);
    if (read)
        ReplyUtf8(reply, text, (int)wcsnlen(text, length));
    else
        Fail(reply, "SB_GETTEXTW failed");
    free(text);
    return read;
}

/* fill-utf8 TITLE HEX_UTF8_PATH: as fill, with a path in UTF-8. */
bool VerbFillUtf8(int argc, char **argv, Reply *reply)
{
    if (argc != 3 || !DecodeHex(argv[2]))
        return Fail(reply, "usage: fill-utf8 TITLE HEX_UTF8_PATH");
    HWND dialog;
    if (!NeedDialog(reply, argv[1], &dialog))
        return false;
    WCHAR path[LINE_SIZE];
    if (!Widen(argv[2], path, LINE_SIZE))
        return Fail(reply, "the path is no UTF-8");
    HWND field = FileNameField(dialog);
    DWORD_PTR set = 0;
    if (!field || !SendMessageTimeoutW(field, WM_SETTEXT, 0, (LPARAM)path, SMTO_NORMAL, SEND_TIMEOUT_MS, &set) || !set)
        return Fail(reply, "no file-name field");
    if (!PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK)))
        return Fail(reply, "PostMessage failed");
    ReplyStart(reply, true);
    return true;
}

/* The program as launch-utf8 started it; its handles are closed at the next launch. */
static PROCESS_INFORMATION g_wide_program;

/* launch-utf8 HEX_UTF8_COMMAND_LINE [DIRECTORY]: starts the program with exactly this
   command line, through CreateProcessW, as the shell starts "Open with". */
bool VerbLaunchUtf8(int argc, char **argv, Reply *reply)
{
    if ((argc != 2 && argc != 3) || !DecodeHex(argv[1]))
        return Fail(reply, "usage: launch-utf8 HEX_UTF8_COMMAND_LINE [DIRECTORY]");
    static WCHAR command_line[LINE_SIZE];
    WCHAR directory[MAX_PATH];
    if (!Widen(argv[1], command_line, LINE_SIZE) || (argc == 3 && !Widen(argv[2], directory, MAX_PATH)))
        return Fail(reply, "no UTF-8");
    if (g_wide_program.hProcess) {
        CloseHandle(g_wide_program.hProcess);
        CloseHandle(g_wide_program.hThread);
        memset(&g_wide_program, 0, sizeof(g_wide_program));
    }
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    if (!CreateProcessW(NULL, command_line, NULL, NULL, FALSE, 0, NULL, argc == 3 ? directory : NULL, &startup,
                        &g_wide_program))
        return Fail(reply, "CreateProcess failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, g_wide_program.dwProcessId);
    return true;
}
