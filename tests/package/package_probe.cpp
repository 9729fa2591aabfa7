/* package-probe: starts morvanik.exe the way the shell's "Open with" does, then looks
   at its window from this process in the same Wine session and prints what the
   package test checks, one "name value" per line: the report pane's text in
   hexadecimal, the toolbar's rectangle on the screen and the button-face colour.

   package-probe WAIT_MS [COMMAND_FILE]: COMMAND_FILE holds the command line to start,
   with the file's path already put in for %1; it's read from a file so that its
   quotes arrive untouched. Exit status 0 when the window showed a report in time. */

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    POLL_MS = 100,
    DEFAULT_WAIT_MS = 60000,
    PANE_ID = 700,
    PANE_TEXT_LIMIT = 1 << 16,
    SEND_TIMEOUT_MS = 10000,
    COMMAND_LINE_SIZE = 1024
};

static const char MAIN_CLASS[] = "Morvanik_Class";

/* The length of the pane's text. GetWindowTextLengthA would not do: for a window of
   another process it gives the window's own caption, which an edit control leaves empty. */
static DWORD_PTR PaneTextLength(HWND pane)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(pane, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS, &length))
        return 0;
    return length;
}

/* The main window once it is visible and its pane holds text, or NULL after wait_ms. */
static HWND WaitForReport(DWORD wait_ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        HWND main = FindWindowA(MAIN_CLASS, NULL);
        HWND pane = main != NULL ? GetDlgItem(main, PANE_ID) : NULL;
        if (pane != NULL && IsWindowVisible(main) && PaneTextLength(pane) > 0)
            return main;
        if (GetTickCount() - start >= wait_ms)
            return NULL;
        Sleep(POLL_MS);
    }
}

static void PrintPaneText(HWND main)
{
    HWND pane = GetDlgItem(main, PANE_ID);
    static char text[PANE_TEXT_LIMIT];
    DWORD_PTR length = 0;
    /* WM_GETTEXT is carried across processes with its buffer. */
    if (!SendMessageTimeoutA(pane, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG,
                             SEND_TIMEOUT_MS, &length))
        length = 0;
    if (length >= sizeof text)
        length = sizeof text - 1;
    printf("pane ");
    for (DWORD_PTR i = 0; i < length; i++)
        printf("%02x", (unsigned char)text[i]);
    printf("\n");
}

/* Starts the first line of the file as a process, as the shell starts an open command. */
static bool StartCommandOf(const char *command_file)
{
    char command_line[COMMAND_LINE_SIZE];
    FILE *file = fopen(command_file, "rb");
    if (file == NULL)
        return false;
    bool read = fgets(command_line, sizeof command_line, file) != NULL;
    fclose(file);
    if (!read)
        return false;
    command_line[strcspn(command_line, "\r\n")] = '\0';
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, command_line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

int main(int argc, char **argv)
{
    DWORD wait_ms = argc > 1 ? (DWORD)strtoul(argv[1], NULL, 10) : (DWORD)DEFAULT_WAIT_MS;
    if (argc > 2 && !StartCommandOf(argv[2])) {
        printf("missing the command in %s didn't start\n", argv[2]);
        return 1;
    }
    HWND main = WaitForReport(wait_ms);
    if (main == NULL) {
        printf("missing no main window with a report\n");
        return 1;
    }
    /* Let the window finish painting before the caller takes its picture. */
    UpdateWindow(main);
    Sleep(POLL_MS * 5);
    PrintPaneText(main);
    HWND toolbar = FindWindowExA(main, NULL, "ToolbarWindow32", NULL);
    RECT rect;
    if (toolbar != NULL && GetWindowRect(toolbar, &rect))
        printf("toolbar %ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    printf("button-face %u %u %u\n", GetRValue(face), GetGValue(face), GetBValue(face));
    fflush(stdout);
    return 0;
}
