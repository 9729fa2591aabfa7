/* Whether the program answers while it works, the windows it starts for the user, and
   the message that only a system with several screens sends. */
#include "driver.h"

#include <stdio.h>
#include <string.h>

/* answers LIMIT_MS: a window message to the main window comes back within the limit;
   answers the milliseconds it took. */
bool VerbAnswers(int argc, char **argv, Reply *reply)
{
    long long limit = 0;
    HWND main_window;
    if (argc != 2 || !ParseNumber(argv[1], &limit))
        return Fail(reply, "usage: answers LIMIT_MS");
    if (!NeedMain(reply, &main_window))
        return false;
    DWORD start = GetTickCount();
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(main_window, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, (UINT)limit, &answer))
        return Fail(reply, "no answer within the limit");
    ReplyStart(reply, true);
    ReplyNumber(reply, (long long)(GetTickCount() - start));
    return true;
}

struct TitleSearch {
    const char *part;
    HWND found;
};

static BOOL CALLBACK MatchTitle(HWND window, LPARAM context)
{
    TitleSearch *search = (TitleSearch *)context;
    char title[TITLE_SIZE] = {0};
    GetWindowTextA(window, title, sizeof(title));
    if (!IsWindowVisible(window) || strstr(title, search->part) == NULL)
        return TRUE;
    search->found = window;
    return FALSE;
}

/* window-titled TEXT LIMIT_MS: waits for a visible top-level window of any process whose
   title holds TEXT; answers its title in hexadecimal. */
bool VerbWindowTitled(int argc, char **argv, Reply *reply)
{
    long long limit = 0;
    if (argc != 3 || !ParseNumber(argv[2], &limit))
        return Fail(reply, "usage: window-titled TEXT LIMIT_MS");
    DWORD start = GetTickCount();
    TitleSearch search = {argv[1], NULL};
    for (;;) {
        EnumWindows(MatchTitle, (LPARAM)&search);
        if (search.found != NULL || GetTickCount() - start > (DWORD)limit)
            break;
        Sleep(POLL_MS);
    }
    if (search.found == NULL)
        return Fail(reply, "no such window");
    char title[TITLE_SIZE] = {0};
    GetWindowTextA(search.found, title, sizeof(title));
    ReplyStart(reply, true);
    ReplyHex(reply, title, strlen(title));
    return true;
}

/* close-titled TEXT: closes the first visible top-level window whose title holds TEXT. */
bool VerbCloseTitled(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: close-titled TEXT");
    TitleSearch search = {argv[1], NULL};
    EnumWindows(MatchTitle, (LPARAM)&search);
    if (search.found == NULL || !PostMessageA(search.found, WM_CLOSE, 0, 0))
        return Fail(reply, "no such window");
    ReplyStart(reply, true);
    return true;
}

/* dpi-changed DPI: sends WM_DPICHANGED as Windows does when the window moves to a
   screen of that DPI, with the window's rectangle scaled from its present DPI. */
bool VerbDpiChanged(int argc, char **argv, Reply *reply)
{
    long long dpi = 0, now = 0;
    HWND main_window;
    if (argc != 3 || !ParseNumber(argv[1], &dpi) || !ParseNumber(argv[2], &now) || dpi <= 0 || now <= 0)
        return Fail(reply, "usage: dpi-changed DPI PRESENT_DPI");
    if (!NeedMain(reply, &main_window))
        return false;
    RECT rect;
    GetWindowRect(main_window, &rect);
    RECT suggested = {rect.left, rect.top, rect.left + (LONG)((rect.right - rect.left) * dpi / now),
                      rect.top + (LONG)((rect.bottom - rect.top) * dpi / now)};
    RemoteBuffer remote;
    if (!RemoteOpen(main_window, sizeof suggested, &remote))
        return Fail(reply, "no memory in the program");
    SIZE_T written = 0;
    bool sent = WriteProcessMemory(remote.process, remote.address, &suggested, sizeof suggested, &written) &&
                Send(main_window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), (LPARAM)remote.address, NULL);
    RemoteClose(&remote);
    if (!sent)
        return Fail(reply, "WM_DPICHANGED not sent");
    ReplyStart(reply, true);
    return true;
}
