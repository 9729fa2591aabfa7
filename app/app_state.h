#ifndef MORVANIK_APP_STATE_H
#define MORVANIK_APP_STATE_H

#include <windows.h>
#include <commdlg.h>

#include "report/report.h"

/* The program's own name: window title, message-box caption, documentation file. */
#define PROGRAM_NAME "MORVANIK"
#define PROGRAM_NAME_WIDE L"MORVANIK"

enum {
    /* Every text that passes through the TextBuffer fits it: report pieces too. */
    TEXT_BUFFER_SIZE = REPORT_PIECE_SIZE,
    /* In UTF-16 units, as the dialogs and drops count the characters of a path. */
    PATH_BUFFER_SIZE = REPORT_PATH_SIZE,
    MAIN_WINDOW_WIDTH = 540,
    MAIN_WINDOW_HEIGHT = 370,
    /* Argument 1 is a path, so it may be as long as any path the open dialog takes. */
    ARGUMENT_BUFFER_SIZE = PATH_BUFFER_SIZE,
    /* The title names the text file that Save writes to, so it must hold every path
       the save dialog can return. */
    TITLE_BUFFER_SIZE = PATH_BUFFER_SIZE
};

/* Held for the life of the process. */
struct Application {
    HINSTANCE instance;
    /* In UTF-8, made from the wide command line. */
    const char *command_line;
    HWND main_window;
    HICON icon;
};

/* Held for the life of the main window; the toolbar is remade on colour changes. */
struct Controls {
    HWND toolbar;
    HBITMAP toolbar_bitmap;
    HWND status_bar;
    HWND report_pane;
    WNDPROC previous_pane_proc;
    /* The DPI of the screen the window is on, and the fonts made for it; NULL where
       the control's own font serves. */
    UINT dpi;
    HFONT pane_font;
    HFONT status_font;
    HFONT status_base_font;
};

extern Application g_app;
extern Controls g_controls;

/* The input file's path, or the path chosen in the save dialog. */
extern WCHAR PathBuffer[PATH_BUFFER_SIZE];
/* Status text while a file is read, then an error message. */
extern WCHAR TextBuffer[TEXT_BUFFER_SIZE];
/* One record for the open and the save dialog, so that what the dialog writes back
   (the filter last chosen) carries over to the next one. */
extern OPENFILENAMEW g_file_dialog;

#endif
