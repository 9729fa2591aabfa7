#include <stdio.h>

#include <string>

#include <windows.h>
#include <commctrl.h>

#include "app_state.h"
#include "command_argument.h"
#include "commands.h"
#include "main_window.h"
#include "resource.h"
#include "window_dpi.h"

static const char kArgumentTooLongFormat[] =
    "The file name given on the command line is longer than %d characters,\r\n"
    "so the file was not opened.";
/* The message with its number. */
enum { ARGUMENT_TOO_LONG_TEXT_SIZE = sizeof kArgumentTooLongFormat + DECIMAL_TEXT_SIZE };

static BOOL RegisterMainWindowClass(HINSTANCE instance, HICON icon)
{
    WNDCLASSEXW window_class;
    ZeroMemory(&window_class, sizeof window_class);
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;
    window_class.lpfnWndProc = MainWndProc;
    window_class.hInstance = instance;
    window_class.hIcon = icon;
    window_class.hIconSm = icon;
    window_class.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    /* The children cover the whole client area, so the window paints nothing. */
    window_class.hbrBackground = (HBRUSH)GetStockObject(NULL_BRUSH);
    window_class.lpszClassName = MAIN_WINDOW_CLASS;
    return RegisterClassExW(&window_class) != 0;
}

/* Centred on the screen; each half is taken on its own, unsigned, before subtracting. */
static HWND CreateMainWindow(HINSTANCE instance)
{
    unsigned screen_width = (unsigned)GetSystemMetrics(SM_CXSCREEN);
    unsigned screen_height = (unsigned)GetSystemMetrics(SM_CYSCREEN);
    UINT dpi = WindowDpi(NULL);
    int width = ScaleToDpi(MAIN_WINDOW_WIDTH, dpi);
    int height = ScaleToDpi(MAIN_WINDOW_HEIGHT, dpi);
    int x = (int)(screen_width / 2u - (unsigned)width / 2u);
    int y = (int)(screen_height / 2u - (unsigned)height / 2u);
    return CreateWindowExW(WS_EX_ACCEPTFILES, MAIN_WINDOW_CLASS, PROGRAM_NAME_WIDE,
                           WS_OVERLAPPEDWINDOW, x, y, width, height, NULL, NULL, instance, NULL);
}

/* Argument 1, when there is one, is a file to analyse before the window shows. The
   scan runs over the UTF-8 form, in which no byte of a character is a blank or a
   quote; the limit counts the path's UTF-16 units, as the dialogs do. */
static void ProcessCommandLineFile(void)
{
    char argument[ARGUMENT_BUFFER_SIZE * UTF8_BYTES_PER_UTF16_UNIT];
    int code = GetCommandArgument(g_app.command_line, 1, argument, sizeof argument);
    if (code == ARGUMENT_FOUND && MultiByteToWideChar(CP_UTF8, 0, argument, -1, PathBuffer, PATH_BUFFER_SIZE) == 0)
        code = ARGUMENT_TOO_LONG;
    if (code == ARGUMENT_FOUND) {
        ProcessFile();
    } else if (code == ARGUMENT_TOO_LONG) {
        char text[ARGUMENT_TOO_LONG_TEXT_SIZE];
        snprintf(text, sizeof text, kArgumentTooLongFormat, ARGUMENT_BUFFER_SIZE - 1);
        MessageBoxA(g_app.main_window, text, PROGRAM_NAME, MB_OK | MB_ICONEXCLAMATION);
    }
}

static int RunMainWindow(HINSTANCE instance, const char *command_line, int show_command)
{
    (void)show_command; /* the window always opens normally */
    g_app.instance = instance;
    g_app.command_line = command_line;
    g_app.icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN));
    RegisterMainWindowClass(instance, g_app.icon);
    g_app.main_window = CreateMainWindow(instance);
    SetMenu(g_app.main_window, LoadMenuW(instance, MAKEINTRESOURCEW(IDM_MAIN)));

    ShowWindow(g_app.main_window, SW_SHOWNORMAL);
    UpdateWindow(g_app.main_window);
    ProcessCommandLineFile();

    HACCEL keys = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDA_MAIN));
    MSG message;
    /* A result of -1 is handled like a message. */
    while (GetMessageW(&message, NULL, 0, 0) != 0) {
        if (TranslateAcceleratorW(g_app.main_window, keys, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return (int)message.wParam;
}

/* The wide command line in UTF-8. A lone surrogate, which no file name the system
   lists can hold, becomes U+FFFD and then names no file. */
static std::string CommandLineUtf8(void)
{
    const WCHAR *wide = GetCommandLineW();
    std::string line;
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, NULL, 0, NULL, NULL);
    if (size <= 0)
        return line;
    line.resize((size_t)size);
    if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, &line[0], size, NULL, NULL) != size)
        line.clear();
    else
        line.resize((size_t)size - 1);
    return line;
}

/* The process entry proper: instance and command line are fetched from the system,
   the form in which the rest of the program uses them. */
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    HINSTANCE instance = GetModuleHandleA(NULL);
    static std::string command_line_utf8 = CommandLineUtf8();
    const char *command_line = command_line_utf8.c_str();
    /* Before any toolbar or status bar exists. */
    InitCommonControls();
    int exit_code = RunMainWindow(instance, command_line, SW_SHOWDEFAULT);
    ExitProcess((UINT)exit_code);
}
