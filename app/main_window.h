#ifndef MORVANIK_MAIN_WINDOW_H
#define MORVANIK_MAIN_WINDOW_H

#include <windows.h>

/* The window class of the main window. */
#define MAIN_WINDOW_CLASS L"Morvanik_Class"

/* The children in place for the client area's size and the window's DPI. */
void LayoutChildren(HWND window);

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
