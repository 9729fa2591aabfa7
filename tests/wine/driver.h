/* The test driver's shared parts: its answer line, the windows of the program it
   looks for, and its commands, one procedure each (driver.cpp has the table). */
#ifndef MORVANIK_TEST_DRIVER_H
#define MORVANIK_TEST_DRIVER_H

#include <windows.h>
#include <commctrl.h>

#include <stddef.h>

/* The program's own identifiers of its controls and commands, and its window class. */
#include "main_window.h"
#include "resource.h"

enum {
    LINE_SIZE = 4096,
    MAX_FIELDS = 16,
    TEXT_LIMIT = 1 << 20,       /* far more than any test puts in the pane */
    POLL_MS = 50,
    SEND_TIMEOUT_MS = 10000,
    CLASS_SIZE = 64,
    TITLE_SIZE = 512,
    STATUS_ROOM = 4096,         /* characters: SB_GETTEXT takes no size, and a job may lengthen
                                   the text between asking its length and reading it */
    FILE_NAME_ID = 0x47C,       /* cmb13: the file-name combo box of the explorer dialogs */
    OLD_FILE_NAME_ID = 0x480,   /* edt1 */
    FILE_TYPE_ID = 0x470,       /* cmb1: the filter list */
    MESSAGE_TEXT_ID = 0xFFFF,   /* the static text of a message box */
    MESSAGE_ICON_ID = 0x440     /* its icon, where it has one (Wine's numbering) */
};

static const char DIALOG_CLASS[] = "#32770";

/* One answer line under construction. */
struct Reply {
    char text[2 * TEXT_LIMIT + 64];
    size_t used;
    bool ok;
};

/* A buffer inside another process, for messages whose lParam points to memory. */
struct RemoteBuffer {
    HANDLE process;
    void *address;
    size_t size;
};

/* The dialog or message box of the program with the given title. */
struct DialogSearch {
    DWORD process_id;
    const char *title;
    HWND found;
};

/* The children of a class: the first found, how many, and the first MAX_FIELDS of them. */
struct ChildSearch {
    const char *class_name;
    HWND found;
    int count;
    HWND each[MAX_FIELDS];
};

/* Answer lines: driver_reply.cpp. Windows of the program: driver_windows.cpp. */
void ReplyStart(Reply *reply, bool ok);
void ReplyField(Reply *reply, const char *field);
void ReplyNumber(Reply *reply, long long value);
void ReplyHex(Reply *reply, const char *bytes, size_t length);
bool Fail(Reply *reply, const char *reason);
bool ParseNumber(const char *text, long long *value);
bool DecodeHex(char *text);
bool ReplyWindowText(HWND window, Reply *reply);
void ReplyRect(Reply *reply, const RECT *rect);
bool HasClass(HWND window, const char *name);
bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result);
bool ReadText(HWND window, char **text, size_t *length);
bool RemoteOpen(HWND window, size_t size, RemoteBuffer *remote);
bool RemoteRead(const RemoteBuffer *remote, void *local, size_t size);
void RemoteClose(RemoteBuffer *remote);
HWND FindMain(void);
bool NeedMain(Reply *reply, HWND *main_window);
HWND FindDialog(HWND main_window, const char *title);
/* The program's dialog or message box with that title, or a failure answer. */
bool NeedDialog(Reply *reply, const char *title, HWND *dialog);
HWND WaitDialog(const char *title, DWORD limit_ms);
ChildSearch FindChildren(HWND parent, const char *class_name);
HWND FileNameField(HWND dialog);
LONG_PTR XWindowOf(HWND window);
void ReplyChildRect(Reply *reply, HWND main_window, HWND child);

/* The commands: driver_main_window.cpp, driver_dialogs.cpp, driver_processes.cpp.
   Each takes the command's fields (the verb first) and fills the answer. */
bool VerbFindMain(int argc, char **argv, Reply *reply);
bool VerbWaitGone(int argc, char **argv, Reply *reply);
bool VerbPaneText(int argc, char **argv, Reply *reply);
bool VerbStatusText(int argc, char **argv, Reply *reply);
bool VerbTitle(int argc, char **argv, Reply *reply);
bool VerbModified(int argc, char **argv, Reply *reply);
bool VerbLimit(int argc, char **argv, Reply *reply);
bool VerbSelection(int argc, char **argv, Reply *reply);
bool VerbCommand(int argc, char **argv, Reply *reply);
bool VerbClose(int argc, char **argv, Reply *reply);
bool VerbToolbars(int argc, char **argv, Reply *reply);
bool VerbGeometry(int argc, char **argv, Reply *reply);
bool VerbButtonFace(int argc, char **argv, Reply *reply);
bool VerbSysColorChange(int argc, char **argv, Reply *reply);
bool VerbShow(int argc, char **argv, Reply *reply);
bool VerbZoomed(int argc, char **argv, Reply *reply);
bool VerbActivate(int argc, char **argv, Reply *reply);
bool VerbFocus(int argc, char **argv, Reply *reply);
bool VerbPlace(int argc, char **argv, Reply *reply);
bool VerbStyles(int argc, char **argv, Reply *reply);
bool VerbToolbarButtons(int argc, char **argv, Reply *reply);
bool VerbDialog(int argc, char **argv, Reply *reply);
bool VerbNoDialog(int argc, char **argv, Reply *reply);
bool VerbAnyDialog(int argc, char **argv, Reply *reply);
bool VerbDialogText(int argc, char **argv, Reply *reply);
bool VerbMessageText(int argc, char **argv, Reply *reply);
bool VerbButtons(int argc, char **argv, Reply *reply);
bool VerbIcon(int argc, char **argv, Reply *reply);
bool VerbPress(int argc, char **argv, Reply *reply);
bool VerbGone(int argc, char **argv, Reply *reply);
bool VerbFill(int argc, char **argv, Reply *reply);
bool VerbFilters(int argc, char **argv, Reply *reply);
bool VerbFilter(int argc, char **argv, Reply *reply);
bool VerbHold(int argc, char **argv, Reply *reply);
bool VerbLaunch(int argc, char **argv, Reply *reply);
bool VerbExitCode(int argc, char **argv, Reply *reply);
/* driver_wide.cpp and driver_prompts.cpp. */
bool VerbPaneUtf8(int argc, char **argv, Reply *reply);
bool VerbTitleUtf8(int argc, char **argv, Reply *reply);
bool VerbStatusUtf8(int argc, char **argv, Reply *reply);
bool VerbFillUtf8(int argc, char **argv, Reply *reply);
bool VerbLaunchUtf8(int argc, char **argv, Reply *reply);
bool VerbPrompt(int argc, char **argv, Reply *reply);
bool VerbPromptPress(int argc, char **argv, Reply *reply);
bool VerbNoPrompt(int argc, char **argv, Reply *reply);
/* driver_lists.cpp. */
bool VerbListRows(int argc, char **argv, Reply *reply);
bool VerbListChoose(int argc, char **argv, Reply *reply);
bool VerbListFocus(int argc, char **argv, Reply *reply);
/* driver_responses.cpp. */
bool VerbAnswers(int argc, char **argv, Reply *reply);
bool VerbWindowTitled(int argc, char **argv, Reply *reply);
bool VerbCloseTitled(int argc, char **argv, Reply *reply);
bool VerbDpiChanged(int argc, char **argv, Reply *reply);

#endif
