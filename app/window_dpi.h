#ifndef MORVANIK_WINDOW_DPI_H
#define MORVANIK_WINDOW_DPI_H

#include <windows.h>

/*
 * The window's sizes are those it has always had at 96 DPI, in pixels; on a screen of
 * more DPI each is scaled by dpi / 96, from the DPI of the screen the window is on, and
 * again when it moves to a screen of another DPI. At 96 DPI nothing changes.
 */
enum { BASE_DPI = 96 };

/* The DPI of the screen the window is on; before there is a window, the system's. */
UINT WindowDpi(HWND window);

/* pixels at 96 DPI, at dpi. */
int ScaleToDpi(int pixels, UINT dpi);

/* WM_CREATE: the pane's font and the status bar's for the window's DPI. */
void ApplyWindowDpi(HWND window);

/* WM_DPICHANGED: fonts, toolbar and layout for the new DPI, and the window in the
   rectangle the system suggests. */
void ChangeWindowDpi(HWND window, WPARAM wParam, LPARAM lParam);

#endif
