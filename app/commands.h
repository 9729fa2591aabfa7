#ifndef MORVANIK_COMMANDS_H
#define MORVANIK_COMMANDS_H

#include <windows.h>

/* Analyses the file in PathBuffer on a worker and appends its report to the pane, or
   shows the message of the failure. */
void ProcessFile(void);

/* Asks for an SPSS file and analyses it. */
void OpenSavFile(void);

/* Asks for two SPSS files, A then B, then for the key (none: by position), and
   appends their comparison to the pane, or shows the message of each file that failed. */
void CompareTwoFiles(void);

/* Asks for two folders, A then B, and appends what the console tool's --compare [-r]
   prints for them; recursive compares their subfolders' files too. */
void CompareTwoFolders(bool recursive);

/* The reports of a folder's SPSS files (recursive: its subfolders' too) made on a
   worker and appended to the pane as the console tool prints them for the folder, its
   lines on standard error after them; AskAndReportOnFolder asks for the folder first. */
void ReportOnFolder(const WCHAR *folder, bool recursive);
void AskAndReportOnFolder(bool recursive);

/* Asks for a folder, then where to save its manifest, records its SPSS files
   (recursive: its subfolders' too) on a worker and appends what the console tool's
   --manifest prints for them, its lines on standard error after it. */
void AskAndRecordManifest(bool recursive);

/* A manifest's files checked on a worker, the verdicts that the console tool's --check
   prints appended to the pane; AskAndCheckManifest asks for the manifest first. */
void CheckAgainstManifest(const WCHAR *path);
void AskAndCheckManifest(void);

/* True when the file's first line is a manifest's header row. */
bool IsManifestFile(const WCHAR *path);

/* Empties the pane and forgets the text file chosen for saving. */
void ClearReport(void);

/* New: the pane is cleared once ConfirmDiscard lets its text go. */
void NewReport(void);

/* True when the pane's text may go: it is saved, or the user says it need not be
   ("Save text?": Yes saves first, and a save that doesn't happen keeps the text). */
bool ConfirmDiscard(void);

/* Each returns true when the pane's text was written to a file. SaveText writes to
   the file named in the title, or asks for one while the title is the program's name. */
bool SaveText(void);
bool SaveTextAs(void);
bool WriteTextFile(const WCHAR *name);

void ShowAbout(void);

/* Help > User's guide: MORVANIK.TXT beside the program, or a box that says why not. */
void OpenUserGuide(void);

/* What the commands that read SPSS files share. */

/* g_file_dialog made ready for an open or save dialog into PathBuffer. */
void PrepareFileDialog(const WCHAR *title, const WCHAR *filter, DWORD flags);
/* The open dialog with that title and filter, into PathBuffer; false when cancelled. */
bool AskForSavFile(const WCHAR *title, const WCHAR *filter);
/* The system's folder picker with that title, into PathBuffer; false when cancelled. */
bool AskForFolder(const WCHAR *title);
/* The message box of an analysis result code, as opening a file shows it; which names
   the file of several it is about, after the message. */
void ShowAnalysisFailure(int code, const WCHAR *which = NULL);

#endif
