/* Finding the program's windows, and talking to them across processes. */
#include "driver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Locates the main window by class, its dialogs by process, class and title, and controls by id or
// class, then exchanges messages and memory with them. The searches hand a struct to an
// enumeration callback, which fills in the match. NeedMain and NeedDialog write the failure answer
// themselves, so a command just returns false. A remote buffer goes through RemoteOpen, use and
// RemoteClose, in that order.
bool HasClass(HWND window, const char *name)
{
    char class_name[CLASS_SIZE] = {0};
    GetClassNameA(window, class_name, sizeof(class_name));
    return lstrcmpiA(class_name, name) == 0;
}

/* A hung or busy program must not hang the tests: every send has a time limit. */
bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    DWORD_PTR answer = 0;
    // Zero here means a failed or timed-out send; the window's own result arrives in answer, so a
    // result of 0 still counts as success.
    if (!SendMessageTimeoutA(window, message, wparam, lparam, SMTO_NORMAL, SEND_TIMEOUT_MS, &answer))
        return false;
    if (result)
        *result = (LRESULT)answer;
    return true;
}

/* Reads a window's text by WM_GETTEXT, which Wine carries across processes (unlike
   GetWindowTextA, which gives only the caption kept by the system). */
bool ReadText(HWND window, char **text, size_t *length)
{
    LRESULT count = 0;
    if (!Send(window, WM_GETTEXTLENGTH, 0, 0, &count) || count < 0 || count >= TEXT_LIMIT)
        return false;
    size_t size = (size_t)count + 1;
    char *buffer = (char *)calloc(size, 1);
    if (!buffer)
        return false;
    LRESULT copied = 0;
    // The copied count leaves out the closing zero, so a valid one is below size. On success the
    // caller owns the buffer and must free it.
    if (!Send(window, WM_GETTEXT, (WPARAM)size, (LPARAM)buffer, &copied) || copied < 0 || (size_t)copied >= size) {
        free(buffer);
        return false;
    }
    *text = buffer;
    *length = (size_t)copied;
    return true;
}

// Allocates inside the process that owns the window, because a pointer carried by a message such
// as SB_GETTEXTW is used there. On failure both process and address are NULL, so nothing is left
// to release.
bool RemoteOpen(HWND window, size_t size, RemoteBuffer *remote)
{
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    remote->process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
    remote->address = NULL;
    remote->size = size;
    if (!remote->process)
        return false;
    remote->address = VirtualAllocEx(remote->process, NULL, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remote->address) {
        CloseHandle(remote->process);
        remote->process = NULL;
        return false;
    }
    return true;
}

bool RemoteRead(const RemoteBuffer *remote, void *local, size_t size)
{
    SIZE_T done = 0;
    // A request larger than the allocation, or a partial read, counts as failure.
    return size <= remote->size && ReadProcessMemory(remote->process, remote->address, local, size, &done) && done == size;
}

void RemoteClose(RemoteBuffer *remote)
{
    // The memory goes first, since freeing it needs the process handle; MEM_RELEASE requires a
    // size of 0.
    if (remote->address)
        VirtualFreeEx(remote->process, remote->address, 0, MEM_RELEASE);
    if (remote->process)
        CloseHandle(remote->process);
    remote->address = NULL;
    remote->process = NULL;
}

HWND FindMain(void)
{
    return FindWindowW(MAIN_WINDOW_CLASS, NULL);
}

bool NeedMain(Reply *reply, HWND *main_window)
{
    *main_window = FindMain();
    if (!*main_window)
        return Fail(reply, "no Morvanik_Class window");
    return true;
}

// Returning TRUE moves on to the next window; FALSE ends the enumeration at the first match. The
// title must match exactly, case included.
static BOOL CALLBACK MatchDialog(HWND window, LPARAM context)
{
    DialogSearch *search = (DialogSearch *)context;
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    if (process_id != search->process_id || !IsWindowVisible(window) || !HasClass(window, DIALOG_CLASS))
        return TRUE;
    char title[TITLE_SIZE] = {0};
    GetWindowTextA(window, title, sizeof(title));
    if (strcmp(title, search->title) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindDialog(HWND main_window, const char *title)
{
    DialogSearch search = {0, title, NULL};
    GetWindowThreadProcessId(main_window, &search.process_id);
    EnumWindows(MatchDialog, (LPARAM)&search);
    return search.found;
}

bool NeedDialog(Reply *reply, const char *title, HWND *dialog)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    *dialog = FindDialog(main_window, title);
    if (!*dialog)
        return Fail(reply, "no such dialog");
    return true;
}

// Looks up the main window afresh on each pass, so the wait may begin before that window exists.
// Even a limit of 0 gets one search.
HWND WaitDialog(const char *title, DWORD limit_ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        HWND main_window = FindMain();
        HWND dialog = main_window ? FindDialog(main_window, title) : NULL;
        if (dialog)
            return dialog;
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        if (GetTickCount() - start > limit_ms)
            return NULL;
        Sleep(POLL_MS);
    }
}

static BOOL CALLBACK MatchChild(HWND window, LPARAM context)
{
    ChildSearch *search = (ChildSearch *)context;
    if (HasClass(window, search->class_name)) {
        if (!search->found)
            search->found = window;
        // Only the first MAX_FIELDS handles are stored, but count goes on rising, so it can exceed
        // the number of filled entries in each.
        if (search->count < MAX_FIELDS)
            search->each[search->count] = window;
        search->count++;
    }
    return TRUE;
}

// EnumChildWindows also visits nested descendants, not just direct children. The result keeps the
// class_name pointer it was given, not a copy.
ChildSearch FindChildren(HWND parent, const char *class_name)
{
    ChildSearch search = {class_name, NULL, 0, {}};
    EnumChildWindows(parent, MatchChild, (LPARAM)&search);
    return search;
}

/* The field that takes the file name: the edit inside the file-name combo box of
   the explorer-style dialog, else the old-style edit, else the first edit. */
HWND FileNameField(HWND dialog)
{
    HWND field = GetDlgItem(dialog, FILE_NAME_ID);
    // A combo box without an inner edit is itself kept as the field.
    if (field && !HasClass(field, "Edit")) {
        HWND inner = FindChildren(field, "Edit").found;
        if (inner)
            field = inner;
    }
    if (!field)
        field = GetDlgItem(dialog, OLD_FILE_NAME_ID);
    if (!field)
        field = FindChildren(dialog, "Edit").found;
    return field;
}

// Reads a window property set by Wine; 0 when the window has no such property.
LONG_PTR XWindowOf(HWND window)
{
    return (LONG_PTR)GetPropA(window, "__wine_x11_whole_window");
}

/* Screen rectangle of a child, in the main window's client coordinates. */
void ReplyChildRect(Reply *reply, HWND main_window, HWND child)
{
    RECT rect = {0, 0, 0, 0};
    if (child) {
        GetWindowRect(child, &rect);
        // The rectangle is passed as two points, its top-left and bottom-right corners. Without a
        // child it stays all zeros, so the answer still gets four numbers.
        MapWindowPoints(HWND_DESKTOP, main_window, (POINT *)&rect, 2);
    }
    ReplyRect(reply, &rect);
}
