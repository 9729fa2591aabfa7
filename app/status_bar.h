#ifndef MORVANIK_STATUS_BAR_H
#define MORVANIK_STATUS_BAR_H

#include <windows.h>

/* One part, no text; docks itself at the parent's bottom edge. */
void CreateStatusBar(HWND parent);

/* Text of part 0; an empty text clears it. */
void SetStatusText(const WCHAR *text);

#endif
