/* package-probe: looks at a running morvanik.exe from another process in the same
   Wine session and prints what the package test checks, one "name value" per line:
   the report pane's text in hexadecimal, the toolbar's rectangle on the screen and
   the button-face colour. Exit status 0 when the window was found in time. */

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    POLL_MS = 100,
    DEFAULT_WAIT_MS = 60000,
    PANE_ID = 700,
    PANE_TEXT_LIMIT = 1 << 16,
    SEND_TIMEOUT_MS = 10000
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
    DWORD waited = 0;
    for (;;) {
        HWND main = FindWindowA(MAIN_CLASS, NULL);
        HWND pane = main != NULL ? GetDlgItem(main, PANE_ID) : NULL;
        if (pane != NULL && IsWindowVisible(main) && PaneTextLength(pane) > 0)
            return main;
        if (waited >= wait_ms)
            return NULL;
        Sleep(POLL_MS);
        waited += POLL_MS;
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

int main(int argc, char **argv)
{
    DWORD wait_ms = argc > 1 ? (DWORD)strtoul(argv[1], NULL, 10) : DEFAULT_WAIT_MS;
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
