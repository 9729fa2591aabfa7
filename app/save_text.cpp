#include <windows.h>
#include <oleauto.h>

#include "app_state.h"
#include "commands.h"
#include "report_pane.h"
#include "status_bar.h"
#include "text_conversion.h"

static const WCHAR kFileSaved[] = L"File saved at ";
static const WCHAR kNotSaved[] = L"The text was not saved: the file could not be written.\r\n\r\n";
/* As Notepad marks the UTF-8 files it writes, so that editors read them as UTF-8. */
static const char kUtf8Mark[] = "\xEF\xBB\xBF";

/* Room for the message and the longest path the save dialog returns. */
enum { NOT_SAVED_TEXT_SIZE = sizeof kNotSaved / sizeof kNotSaved[0] + PATH_BUFFER_SIZE };

static bool WriteBytes(HANDLE file, const char *bytes, int count)
{
    DWORD written = 0;
    return count >= 0 && WriteFile(file, bytes, (DWORD)count, &written, NULL) && written == (DWORD)count;
}

/* The pane's text in bytes: in the ANSI code page where it holds every character
   (byte for byte what the program always wrote), else in UTF-8 after its mark. */
static bool WriteEncodedText(HANDLE file, const WCHAR *text, int count)
{
    int length = ToAnsiExact(text, count, NULL, 0);
    UINT code_page = CP_ACP;
    if (length < 0) {
        code_page = CP_UTF8;
        length = WideCharToMultiByte(CP_UTF8, 0, text, count, NULL, 0, NULL, NULL);
        if (length <= 0 || !WriteBytes(file, kUtf8Mark, (int)sizeof kUtf8Mark - 1))
            return false;
    }
    if (length == 0)
        return true;
    BSTR bytes = SysAllocStringByteLen(NULL, (UINT)length);
    if (bytes == NULL)
        return false;
    char *encoded = (char *)bytes;
    int converted = code_page == CP_ACP ? ToAnsiExact(text, count, encoded, length)
                                        : WideCharToMultiByte(CP_UTF8, 0, text, count, encoded, length, NULL, NULL);
    bool complete = converted == length && WriteBytes(file, encoded, length);
    SysFreeString(bytes);
    return complete;
}

/* The pane's text without the terminating zero. The copies are the only allocations
   of the program, and BSTRs, as its copy of the text has always been: the allocators
   take the count that each copy is measured in (characters here, bytes for the
   encoded text) and give NULL when the memory isn't there, which ends in the message
   that the text was not saved. */
static bool WritePaneText(HANDLE file)
{
    int length = GetWindowTextLengthW(g_controls.report_pane);
    BSTR copy = SysAllocStringLen(NULL, (UINT)length);
    if (copy == NULL)
        return false;
    int copied = GetWindowTextW(g_controls.report_pane, copy, length + 1);
    bool complete = copied >= 0 && WriteEncodedText(file, copy, copied);
    SysFreeString(copy);
    return complete;
}

static void ShowSaveFailure(const WCHAR *name)
{
    WCHAR text[NOT_SAVED_TEXT_SIZE];
    JoinText(text, NOT_SAVED_TEXT_SIZE, kNotSaved, name);
    MessageBoxW(g_app.main_window, text, PROGRAM_NAME_WIDE, MB_OK | MB_ICONEXCLAMATION);
}

/* On a failure the pane stays marked modified and the user is told which file. */
bool WriteTextFile(const WCHAR *name)
{
    bool saved = false;
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        saved = WritePaneText(file);
        if (!CloseHandle(file))
            saved = false;
    }
    if (!saved) {
        ShowSaveFailure(name);
        return false;
    }
    SetReportModified(FALSE);
    SetStatusText(kFileSaved);
    return true;
}
