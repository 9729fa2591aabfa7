#include <stdio.h>

#include <windows.h>
#include <commctrl.h>

#include "app_state.h"
#include "command_argument.h"
#include "commands.h"
#include "main_window.h"
#include "resource.h"

static const char kArgumentTooLongFormat[] =
    "The file name given on the command line is longer than %d characters,\r\n"
    "so the file was not opened.";
/* The message with its number. */
enum { ARGUMENT_TOO_LONG_TEXT_SIZE = sizeof kArgumentTooLongFormat + DECIMAL_TEXT_SIZE };

static BOOL RegisterMainWindowClass(HINSTANCE instance, HICON icon)
{
    WNDCLASSEXA window_class;
    ZeroMemory(&window_class, sizeof window_class);
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;
    window_class.lpfnWndProc = MainWndProc;
    window_class.hInstance = instance;
    window_class.hIcon = icon;
    window_class.hIconSm = icon;
    window_class.hCursor = LoadCursorA(NULL, IDC_ARROW);
    /* The children cover the whole client area, so the window paints nothing. */
    window_class.hbrBackground = (HBRUSH)GetStockObject(NULL_BRUSH);
    window_class.lpszClassName = MAIN_WINDOW_CLASS;
    return RegisterClassExA(&window_class) != 0;
}

/* Centred on the screen; each half is taken on its own, unsigned, before subtracting. */
static HWND CreateMainWindow(HINSTANCE instance)
{
    unsigned screen_width = (unsigned)GetSystemMetrics(SM_CXSCREEN);
    unsigned screen_height = (unsigned)GetSystemMetrics(SM_CYSCREEN);
    int x = (int)(screen_width / 2u - (unsigned)MAIN_WINDOW_WIDTH / 2u);
    int y = (int)(screen_height / 2u - (unsigned)MAIN_WINDOW_HEIGHT / 2u);
    return CreateWindowExA(WS_EX_ACCEPTFILES, MAIN_WINDOW_CLASS, PROGRAM_NAME,
                           WS_OVERLAPPEDWINDOW, x, y, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT,
                           NULL, NULL, instance, NULL);
}

/* Argument 1, when there is one, is a file to analyse before the window shows. */
static void ProcessCommandLineFile(void)
{
    char argument[ARGUMENT_BUFFER_SIZE];
    int code = GetCommandArgument(g_app.command_line, 1, argument, sizeof argument);
    if (code == ARGUMENT_FOUND) {
        snprintf(PathBuffer, sizeof PathBuffer, "%s", argument);
        ProcessFile();
    } else if (code == ARGUMENT_TOO_LONG) {
        char text[ARGUMENT_TOO_LONG_TEXT_SIZE];
        snprintf(text, sizeof text, kArgumentTooLongFormat, ARGUMENT_BUFFER_SIZE - 1);
        MessageBoxA(g_app.main_window, text, PROGRAM_NAME, MB_OK | MB_ICONEXCLAMATION);
    }
}

static int RunMainWindow(HINSTANCE instance, LPSTR command_line, int show_command)
{
    (void)show_command; /* the window always opens normally */
    g_app.instance = instance;
    g_app.command_line = command_line;
    g_app.icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN));
    RegisterMainWindowClass(instance, g_app.icon);
    g_app.main_window = CreateMainWindow(instance);
    SetMenu(g_app.main_window, LoadMenuA(instance, MAKEINTRESOURCEA(IDM_MAIN)));

    ProcessCommandLineFile();
    ShowWindow(g_app.main_window, SW_SHOWNORMAL);
    UpdateWindow(g_app.main_window);

    MSG message;
    /* A result of -1 is handled like a message. */
    while (GetMessageA(&message, NULL, 0, 0) != 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return (int)message.wParam;
}

/* The process entry proper: instance and command line are fetched from the system,
   the form in which the rest of the program uses them. */
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    HINSTANCE instance = GetModuleHandleA(NULL);
    LPSTR command_line = GetCommandLineA();
    /* Before any toolbar or status bar exists. */
    InitCommonControls();
    int exit_code = RunMainWindow(instance, command_line, SW_SHOWDEFAULT);
    ExitProcess((UINT)exit_code);
}
