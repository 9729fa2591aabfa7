#ifndef MORVANIK_REPORT_PANE_H
#define MORVANIK_REPORT_PANE_H

#include <windows.h>

/* The editable, non-wrapping, fixed-font edit control that holds the reports, in
   UTF-16 so that it shows every path the system can name. */
void CreateReportPane(HWND parent);

/* Inserts text at the end of the pane, whatever the selection was. */
void AppendToPane(const WCHAR *text);

void ClearPane(void);
void SetReportModified(BOOL modified);
LRESULT GetReportModified(void);

#endif
