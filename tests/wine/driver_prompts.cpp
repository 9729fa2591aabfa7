/* Commands on the system's questions that a dialog of the program asks, such as the
   save dialog's "replace the file?": a message box with Yes and No, under the title
   of the dialog that asks, so told apart from that dialog by its buttons. */
#include "driver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static BOOL CALLBACK MatchPrompt(HWND window, LPARAM context)
{
    DialogSearch *search = (DialogSearch *)context;
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    if (process_id != search->process_id || !IsWindowVisible(window) || !HasClass(window, DIALOG_CLASS) ||
        !GetDlgItem(window, IDYES) || !GetDlgItem(window, IDNO))
        return TRUE;
    char title[TITLE_SIZE] = {0};
    GetWindowTextA(window, title, sizeof(title));
    if (strcmp(title, search->title) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

static HWND FindPrompt(const char *title)
{
    HWND main_window = FindMain();
    if (!main_window)
        return NULL;
    DialogSearch search = {0, title, NULL};
    GetWindowThreadProcessId(main_window, &search.process_id);
    EnumWindows(MatchPrompt, (LPARAM)&search);
    return search.found;
}

/* prompt TITLE LIMIT_MS: waits for the question; answers its text in hexadecimal
   and the title of its owner in hexadecimal. */
bool VerbPrompt(int argc, char **argv, Reply *reply)
{
    long long limit = 0;
    if (argc != 3 || !ParseNumber(argv[2], &limit))
        return Fail(reply, "usage: prompt TITLE LIMIT_MS");
    DWORD start = GetTickCount();
    HWND prompt = NULL;
    while (!(prompt = FindPrompt(argv[1]))) {
        if (GetTickCount() - start > (DWORD)limit)
            return Fail(reply, "no such question in time");
        Sleep(POLL_MS);
    }
    char *text = NULL;
    size_t length = 0;
    if (!ReadText(GetDlgItem(prompt, MESSAGE_TEXT_ID), &text, &length))
        return Fail(reply, "the question has no text");
    char owner[TITLE_SIZE] = {0};
    HWND owner_window = GetWindow(prompt, GW_OWNER);
    if (owner_window)
        GetWindowTextA(owner_window, owner, sizeof(owner));
    ReplyStart(reply, true);
    ReplyHex(reply, text, length);
    ReplyHex(reply, owner, strlen(owner));
    free(text);
    return reply->ok;
}

/* prompt-press TITLE BUTTON_ID: answers the question, as a click does. */
bool VerbPromptPress(int argc, char **argv, Reply *reply)
{
    long long id = 0;
    if (argc != 3 || !ParseNumber(argv[2], &id))
        return Fail(reply, "usage: prompt-press TITLE BUTTON_ID");
    HWND prompt = FindPrompt(argv[1]);
    if (!prompt)
        return Fail(reply, "no such question");
    if (!PostMessageA(prompt, WM_COMMAND, MAKEWPARAM((WORD)id, BN_CLICKED), (LPARAM)GetDlgItem(prompt, (int)id)))
        return Fail(reply, "PostMessage failed");
    ReplyStart(reply, true);
    return true;
}

/* no-prompt TITLE: succeeds when no such question is shown. */
bool VerbNoPrompt(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: no-prompt TITLE");
    if (FindPrompt(argv[1]))
        return Fail(reply, "the question is there");
    ReplyStart(reply, true);
    return true;
}
