/* morvanik-test-driver: looks at and works the running morvanik.exe from another
   process in the same Wine session, for the end-to-end tests.

   It reads commands from standard input, one a line, fields separated by TABs, and
   answers each with one line: "ok" and its fields, or "fail" and a reason. Texts are
   answered in hexadecimal, so that every byte, CR LF included, comes back unchanged.
   The same commands also run once from the command line: driver VERB ARG...

   Messages whose lParam points to a buffer are sent with the buffer allocated inside
   the program's own process (VirtualAllocEx), because messages of the common
   controls (SB_GETTEXTA, TB_...) aren't carried across processes. */

#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    LINE_SIZE = 4096,
    MAX_FIELDS = 16,
    TEXT_LIMIT = 1 << 20,       /* far more than any test puts in the pane */
    POLL_MS = 50,
    SEND_TIMEOUT_MS = 10000,
    CLASS_SIZE = 64,
    TITLE_SIZE = 512,
    FILE_NAME_ID = 0x47C,       /* cmb13: the file-name combo box of the explorer dialogs */
    OLD_FILE_NAME_ID = 0x480,   /* edt1 */
    FILE_TYPE_ID = 0x470,       /* cmb1: the filter list */
    MESSAGE_TEXT_ID = 0xFFFF,   /* the static text of a message box */
    MESSAGE_ICON_ID = 0x440,    /* its icon, where it has one (Wine's numbering) */
    STATUS_ID = 200,
    PANE_ID = 700
};

static const char MAIN_CLASS[] = "Morvanik_Class";
static const char DIALOG_CLASS[] = "#32770";

/* One answer line under construction. */
struct Reply {
    char text[2 * TEXT_LIMIT + 64];
    size_t used;
    bool ok;
};

static Reply g_reply;

static void ReplyStart(Reply *reply, bool ok)
{
    reply->used = (size_t)snprintf(reply->text, sizeof(reply->text), "%s", ok ? "ok" : "fail");
    reply->ok = ok;
}

static void ReplyField(Reply *reply, const char *field)
{
    if (reply->used >= sizeof(reply->text))
        return;
    int written = snprintf(reply->text + reply->used, sizeof(reply->text) - reply->used, "\t%s", field);
    if (written > 0)
        reply->used += (size_t)written;
    if (reply->used > sizeof(reply->text) - 1)
        reply->used = sizeof(reply->text) - 1;
}

static void ReplyNumber(Reply *reply, long long value)
{
    char number[32];
    snprintf(number, sizeof(number), "%lld", value);
    ReplyField(reply, number);
}

static void ReplyHex(Reply *reply, const char *bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    if (reply->used + 1 + 2 * length + 1 > sizeof(reply->text)) {
        ReplyStart(reply, false);
        ReplyField(reply, "text too long for the answer");
        return;
    }
    reply->text[reply->used++] = '\t';
    for (size_t i = 0; i < length; i++) {
        unsigned char byte = (unsigned char)bytes[i];
        reply->text[reply->used++] = digits[byte >> 4];
        reply->text[reply->used++] = digits[byte & 0x0F];
    }
    reply->text[reply->used] = 0;
}

static bool Fail(Reply *reply, const char *reason)
{
    ReplyStart(reply, false);
    ReplyField(reply, reason);
    return false;
}

static bool ParseNumber(const char *text, long long *value)
{
    char *end = NULL;
    *value = strtoll(text, &end, 0);
    return end != text && *end == 0;
}

static bool HasClass(HWND window, const char *name)
{
    char class_name[CLASS_SIZE] = {0};
    GetClassNameA(window, class_name, sizeof(class_name));
    return lstrcmpiA(class_name, name) == 0;
}

/* A hung or busy program must not hang the tests: every send has a time limit. */
static bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window, message, wparam, lparam, SMTO_NORMAL, SEND_TIMEOUT_MS, &answer))
        return false;
    if (result)
        *result = (LRESULT)answer;
    return true;
}

/* Reads a window's text by WM_GETTEXT, which Wine carries across processes (unlike
   GetWindowTextA, which gives only the caption kept by the system). */
static bool ReadText(HWND window, char **text, size_t *length)
{
    LRESULT count = 0;
    if (!Send(window, WM_GETTEXTLENGTH, 0, 0, &count) || count < 0 || count >= TEXT_LIMIT)
        return false;
    size_t size = (size_t)count + 1;
    char *buffer = (char *)calloc(size, 1);
    if (!buffer)
        return false;
    LRESULT copied = 0;
    if (!Send(window, WM_GETTEXT, (WPARAM)size, (LPARAM)buffer, &copied) || copied < 0 || (size_t)copied >= size) {
        free(buffer);
        return false;
    }
    *text = buffer;
    *length = (size_t)copied;
    return true;
}

/* A buffer inside another process, for messages whose lParam points to memory. */
struct RemoteBuffer {
    HANDLE process;
    void *address;
    size_t size;
};

static bool RemoteOpen(HWND window, size_t size, RemoteBuffer *remote)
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

static bool RemoteRead(const RemoteBuffer *remote, void *local, size_t size)
{
    SIZE_T done = 0;
    return size <= remote->size && ReadProcessMemory(remote->process, remote->address, local, size, &done) && done == size;
}

static void RemoteClose(RemoteBuffer *remote)
{
    if (remote->address)
        VirtualFreeEx(remote->process, remote->address, 0, MEM_RELEASE);
    if (remote->process)
        CloseHandle(remote->process);
    remote->address = NULL;
    remote->process = NULL;
}

static HWND FindMain(void)
{
    return FindWindowA(MAIN_CLASS, NULL);
}

static bool NeedMain(Reply *reply, HWND *main_window)
{
    *main_window = FindMain();
    if (!*main_window)
        return Fail(reply, "no Morvanik_Class window");
    return true;
}

/* The dialog or message box of the program with the given title. */
struct DialogSearch {
    DWORD process_id;
    const char *title;
    HWND found;
};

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

static HWND FindDialog(HWND main_window, const char *title)
{
    DialogSearch search = {0, title, NULL};
    GetWindowThreadProcessId(main_window, &search.process_id);
    EnumWindows(MatchDialog, (LPARAM)&search);
    return search.found;
}

static HWND WaitDialog(const char *title, DWORD limit_ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        HWND main_window = FindMain();
        HWND dialog = main_window ? FindDialog(main_window, title) : NULL;
        if (dialog)
            return dialog;
        if (GetTickCount() - start > limit_ms)
            return NULL;
        Sleep(POLL_MS);
    }
}

struct ChildSearch {
    const char *class_name;
    HWND found;
    int count;
};

static BOOL CALLBACK MatchChild(HWND window, LPARAM context)
{
    ChildSearch *search = (ChildSearch *)context;
    if (HasClass(window, search->class_name)) {
        if (!search->found)
            search->found = window;
        search->count++;
    }
    return TRUE;
}

static ChildSearch FindChildren(HWND parent, const char *class_name)
{
    ChildSearch search = {class_name, NULL, 0};
    EnumChildWindows(parent, MatchChild, (LPARAM)&search);
    return search;
}

/* The field that takes the file name: the edit inside the file-name combo box of
   the explorer-style dialog, else the old-style edit, else the first edit. */
static HWND FileNameField(HWND dialog)
{
    HWND field = GetDlgItem(dialog, FILE_NAME_ID);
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

static LONG_PTR XWindowOf(HWND window)
{
    return (LONG_PTR)GetPropA(window, "__wine_x11_whole_window");
}

/* ---- the commands ---- */

/* find-main LIMIT_MS: waits for the visible main window. */
static bool VerbFindMain(int argc, char **argv, Reply *reply)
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
static bool VerbWaitGone(int argc, char **argv, Reply *reply)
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

static bool ReplyWindowText(HWND window, Reply *reply)
{
    char *text = NULL;
    size_t length = 0;
    if (!window || !ReadText(window, &text, &length))
        return Fail(reply, "WM_GETTEXT failed");
    ReplyStart(reply, true);
    ReplyHex(reply, text, length);
    free(text);
    return reply->ok;
}

/* pane-text: the report pane's whole text, in hexadecimal. */
static bool VerbPaneText(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    return ReplyWindowText(GetDlgItem(main_window, PANE_ID), reply);
}

/* status-text: part 0 of the status bar (SB_GETTEXTLENGTHA, SB_GETTEXTA). */
static bool VerbStatusText(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND status = GetDlgItem(main_window, STATUS_ID);
    LRESULT length_and_type = 0;
    if (!status || !Send(status, SB_GETTEXTLENGTHA, 0, 0, &length_and_type))
        return Fail(reply, "no status bar");
    size_t length = LOWORD(length_and_type);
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
static bool VerbTitle(int, char **, Reply *reply)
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
static bool VerbModified(int, char **, Reply *reply)
{
    HWND main_window;
    LRESULT modified = 0;
    if (!NeedMain(reply, &main_window) || !Send(GetDlgItem(main_window, PANE_ID), EM_GETMODIFY, 0, 0, &modified))
        return Fail(reply, "EM_GETMODIFY failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, modified);
    return true;
}

/* selection: the pane's selection start and end. EM_GETSEL is a system message,
   which is carried across processes with its two pointers. */
static bool VerbSelection(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    DWORD start = 0, end = 0;
    if (!Send(GetDlgItem(main_window, PANE_ID), EM_GETSEL, (WPARAM)&start, (LPARAM)&end, NULL))
        return Fail(reply, "EM_GETSEL failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, start);
    ReplyNumber(reply, end);
    return true;
}

/* command WPARAM: posts WM_COMMAND to the main window. */
static bool VerbCommand(int argc, char **argv, Reply *reply)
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
static bool VerbClose(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    if (!PostMessageA(main_window, WM_CLOSE, 0, 0))
        return Fail(reply, "PostMessage failed");
    ReplyStart(reply, true);
    return true;
}

/* dialog TITLE LIMIT_MS: waits for the program's dialog or message box with that
   title; answers its owner check (1 when owned by the main window). */
static bool VerbDialog(int argc, char **argv, Reply *reply)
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
static bool VerbNoDialog(int argc, char **argv, Reply *reply)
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

static bool VerbAnyDialog(int, char **, Reply *reply)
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
static bool VerbDialogText(int argc, char **argv, Reply *reply)
{
    long long id = 0;
    if (argc != 3 || !ParseNumber(argv[2], &id))
        return Fail(reply, "usage: dialog-text TITLE ID");
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND dialog = FindDialog(main_window, argv[1]);
    if (!dialog)
        return Fail(reply, "no such dialog");
    return ReplyWindowText(GetDlgItem(dialog, (int)id), reply);
}

/* message-text TITLE: the text of the message box with that title. */
static bool VerbMessageText(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: message-text TITLE");
    char id[16];
    snprintf(id, sizeof(id), "%d", MESSAGE_TEXT_ID);
    char *args[] = {argv[0], argv[1], id};
    return VerbDialogText(3, args, reply);
}

/* buttons TITLE: the ids of the dialog's buttons that exist, of IDOK to IDNO. */
static bool VerbButtons(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: buttons TITLE");
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND dialog = FindDialog(main_window, argv[1]);
    if (!dialog)
        return Fail(reply, "no such dialog");
    ReplyStart(reply, true);
    for (int id = IDOK; id <= IDNO; id++) {
        HWND button = GetDlgItem(dialog, id);
        if (button && IsWindowVisible(button))
            ReplyNumber(reply, id);
    }
    return true;
}

/* icon TITLE: 1 when the message box with that title shows an icon. */
static bool VerbIcon(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: icon TITLE");
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND dialog = FindDialog(main_window, argv[1]);
    if (!dialog)
        return Fail(reply, "no such dialog");
    HWND icon = GetDlgItem(dialog, MESSAGE_ICON_ID);
    LRESULT handle = 0;
    if (icon && IsWindowVisible(icon) && !Send(icon, STM_GETICON, 0, 0, &handle))
        return Fail(reply, "STM_GETICON failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, handle ? 1 : 0);
    return true;
}

/* press TITLE BUTTON_ID: presses a button of the dialog, as a click does. */
static bool VerbPress(int argc, char **argv, Reply *reply)
{
    long long id = 0;
    if (argc != 3 || !ParseNumber(argv[2], &id))
        return Fail(reply, "usage: press TITLE BUTTON_ID");
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND dialog = FindDialog(main_window, argv[1]);
    if (!dialog)
        return Fail(reply, "no such dialog");
    HWND button = GetDlgItem(dialog, (int)id);
    if (!PostMessageA(dialog, WM_COMMAND, MAKEWPARAM((WORD)id, BN_CLICKED), (LPARAM)button))
        return Fail(reply, "PostMessage failed");
    ReplyStart(reply, true);
    return true;
}

/* fill TITLE PATH: types PATH into the file dialog's name field and presses OK. */
static bool VerbFill(int argc, char **argv, Reply *reply)
{
    if (argc != 3)
        return Fail(reply, "usage: fill TITLE PATH");
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND dialog = FindDialog(main_window, argv[1]);
    if (!dialog)
        return Fail(reply, "no such dialog");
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
static bool VerbFilters(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: filters TITLE");
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND dialog = FindDialog(main_window, argv[1]);
    HWND list = dialog ? GetDlgItem(dialog, FILE_TYPE_ID) : NULL;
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
static bool VerbFilter(int argc, char **argv, Reply *reply)
{
    long long index = 0;
    if ((argc != 2 && argc != 3) || (argc == 3 && !ParseNumber(argv[2], &index)))
        return Fail(reply, "usage: filter TITLE [INDEX]");
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND dialog = FindDialog(main_window, argv[1]);
    HWND list = dialog ? GetDlgItem(dialog, FILE_TYPE_ID) : NULL;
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

/* toolbars: how many toolbar windows the main window holds. */
static bool VerbToolbars(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    ReplyStart(reply, true);
    ReplyNumber(reply, FindChildren(main_window, TOOLBARCLASSNAMEA).count);
    return true;
}

static void ReplyRect(Reply *reply, const RECT *rect)
{
    ReplyNumber(reply, rect->left);
    ReplyNumber(reply, rect->top);
    ReplyNumber(reply, rect->right);
    ReplyNumber(reply, rect->bottom);
}

/* Screen rectangle of a child, in the main window's client coordinates. */
static void ReplyChildRect(Reply *reply, HWND main_window, HWND child)
{
    RECT rect = {0, 0, 0, 0};
    if (child) {
        GetWindowRect(child, &rect);
        MapWindowPoints(HWND_DESKTOP, main_window, (POINT *)&rect, 2);
    }
    ReplyRect(reply, &rect);
}

/* geometry: screen size, the main window's rectangle, its client rectangle on the
   screen, the rectangles of toolbar, pane and status bar in client coordinates, and
   the client heights of toolbar and status bar. */
static bool VerbGeometry(int, char **, Reply *reply)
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
    HWND status = GetDlgItem(main_window, STATUS_ID);
    ReplyChildRect(reply, main_window, toolbar);
    ReplyChildRect(reply, main_window, GetDlgItem(main_window, PANE_ID));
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
static bool VerbButtonFace(int argc, char **argv, Reply *reply)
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
static bool VerbSysColorChange(int, char **, Reply *reply)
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
static bool VerbShow(int argc, char **argv, Reply *reply)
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
static bool VerbZoomed(int, char **, Reply *reply)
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
static bool VerbActivate(int, char **, Reply *reply)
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

/* hold PATH: opens the file for writing, shared with nobody, until the line
   "release" (or the end of input) arrives. Other opens of it fail meanwhile. */
static bool VerbHold(int argc, char **argv, Reply *reply)
{
    if (argc != 2)
        return Fail(reply, "usage: hold PATH");
    HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(reply, "can't open the file");
    printf("ok\theld\n");
    fflush(stdout);
    char line[LINE_SIZE];
    while (fgets(line, sizeof(line), stdin) && strncmp(line, "release", 7) != 0) {
    }
    CloseHandle(file);
    ReplyStart(reply, true);
    ReplyField(reply, "released");
    return true;
}

/* focus: whether the program's active window is the main window and its focus
   the report pane (GetGUIThreadInfo works across processes). */
static bool VerbFocus(int, char **, Reply *reply)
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
    ReplyNumber(reply, info.hwndFocus == GetDlgItem(main_window, PANE_ID) ? 1 : 0);
    return true;
}

/* place X Y WIDTH HEIGHT: moves and sizes the main window. */
static bool VerbPlace(int argc, char **argv, Reply *reply)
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
static bool VerbStyles(int, char **, Reply *reply)
{
    HWND main_window;
    if (!NeedMain(reply, &main_window))
        return false;
    HWND pane = GetDlgItem(main_window, PANE_ID);
    HWND status = GetDlgItem(main_window, STATUS_ID);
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

/* The program as the driver started it, so that its exit code can be read. */
static PROCESS_INFORMATION g_program;

/* Decodes hexadecimal text in place; false when it isn't hexadecimal. */
static bool DecodeHex(char *text)
{
    size_t length = strlen(text);
    if (length % 2 != 0)
        return false;
    for (size_t i = 0; i < length; i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char *end = NULL;
        long value = strtol(pair, &end, 16);
        if (end != pair + 2)
            return false;
        text[i / 2] = (char)value;
    }
    text[length / 2] = 0;
    return true;
}

/* launch HEX_COMMAND_LINE [DIRECTORY]: starts the program with exactly this command
   line, given in hexadecimal, since the argument tests depend on every quote, blank
   and TAB of it. */
static bool VerbLaunch(int argc, char **argv, Reply *reply)
{
    if ((argc != 2 && argc != 3) || !DecodeHex(argv[1]))
        return Fail(reply, "usage: launch HEX_COMMAND_LINE [DIRECTORY]");
    if (g_program.hProcess) {
        CloseHandle(g_program.hProcess);
        CloseHandle(g_program.hThread);
        memset(&g_program, 0, sizeof(g_program));
    }
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    static char command_line[LINE_SIZE];
    snprintf(command_line, sizeof(command_line), "%s", argv[1]);
    if (!CreateProcessA(NULL, command_line, NULL, NULL, FALSE, 0, NULL, argc == 3 ? argv[2] : NULL, &startup, &g_program))
        return Fail(reply, "CreateProcess failed");
    ReplyStart(reply, true);
    ReplyNumber(reply, g_program.dwProcessId);
    return true;
}

/* exit-code LIMIT_MS: waits for the launched program to end; answers its exit code. */
static bool VerbExitCode(int argc, char **argv, Reply *reply)
{
    long long limit = 0;
    if (argc != 2 || !ParseNumber(argv[1], &limit))
        return Fail(reply, "usage: exit-code LIMIT_MS");
    if (!g_program.hProcess)
        return Fail(reply, "nothing launched");
    if (WaitForSingleObject(g_program.hProcess, (DWORD)limit) != WAIT_OBJECT_0)
        return Fail(reply, "still running");
    DWORD code = 0;
    GetExitCodeProcess(g_program.hProcess, &code);
    ReplyStart(reply, true);
    ReplyNumber(reply, code);
    return true;
}

/* toolbar-buttons: for each button of the toolbar, its image, command, state and
   style, and its rectangle on the screen. */
static bool VerbToolbarButtons(int, char **, Reply *reply)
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

struct Verb {
    const char *name;
    bool (*run)(int argc, char **argv, Reply *reply);
};

static const Verb VERBS[] = {
    {"find-main", VerbFindMain},
    {"wait-gone", VerbWaitGone},
    {"pane-text", VerbPaneText},
    {"status-text", VerbStatusText},
    {"title", VerbTitle},
    {"modified", VerbModified},
    {"selection", VerbSelection},
    {"command", VerbCommand},
    {"close", VerbClose},
    {"dialog", VerbDialog},
    {"no-dialog", VerbNoDialog},
    {"any-dialog", VerbAnyDialog},
    {"dialog-text", VerbDialogText},
    {"message-text", VerbMessageText},
    {"buttons", VerbButtons},
    {"icon", VerbIcon},
    {"press", VerbPress},
    {"fill", VerbFill},
    {"filters", VerbFilters},
    {"filter", VerbFilter},
    {"toolbars", VerbToolbars},
    {"geometry", VerbGeometry},
    {"button-face", VerbButtonFace},
    {"syscolorchange", VerbSysColorChange},
    {"show", VerbShow},
    {"zoomed", VerbZoomed},
    {"activate", VerbActivate},
    {"hold", VerbHold},
    {"focus", VerbFocus},
    {"styles", VerbStyles},
    {"place", VerbPlace},
    {"launch", VerbLaunch},
    {"exit-code", VerbExitCode},
    {"toolbar-buttons", VerbToolbarButtons},
};

static bool RunVerb(int argc, char **argv, Reply *reply)
{
    if (argc < 1)
        return Fail(reply, "empty command");
    for (size_t i = 0; i < sizeof(VERBS) / sizeof(VERBS[0]); i++) {
        if (strcmp(argv[0], VERBS[i].name) == 0)
            return VERBS[i].run(argc, argv, reply);
    }
    return Fail(reply, "unknown command");
}

static void PrintReply(const Reply *reply)
{
    fwrite(reply->text, 1, reply->used, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

/* Splits a line at TABs, in place. */
static int SplitFields(char *line, char **fields, int max_fields)
{
    size_t length = strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = 0;
    int count = 0;
    char *field = line;
    while (count < max_fields) {
        fields[count++] = field;
        char *tab = strchr(field, '\t');
        if (!tab)
            break;
        *tab = 0;
        field = tab + 1;
    }
    return count;
}

int main(int argc, char **argv)
{
    if (argc > 1) {
        bool ok = RunVerb(argc - 1, argv + 1, &g_reply);
        PrintReply(&g_reply);
        return ok ? 0 : 1;
    }
    static char line[LINE_SIZE];
    while (fgets(line, sizeof(line), stdin)) {
        char *fields[MAX_FIELDS];
        int count = SplitFields(line, fields, MAX_FIELDS);
        if (count == 1 && fields[0][0] == 0)
            continue;
        if (strcmp(fields[0], "quit") == 0)
            break;
        RunVerb(count, fields, &g_reply);
        PrintReply(&g_reply);
    }
    return 0;
}
