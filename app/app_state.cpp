#include "app_state.h"

Application g_app;
Controls g_controls;
char PathBuffer[PATH_BUFFER_SIZE];
char TextBuffer[TEXT_BUFFER_SIZE];
OPENFILENAMEA g_file_dialog;
SavAnalysis g_analysis;
