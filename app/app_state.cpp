/*
 * Defines the globals the program's windows and commands share, zero at start.
 */
#include "app_state.h"

Application g_app;
Controls g_controls;
WCHAR PathBuffer[PATH_BUFFER_SIZE];
WCHAR TextBuffer[TEXT_BUFFER_SIZE];
OPENFILENAMEW g_file_dialog;
