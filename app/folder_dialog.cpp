#include <windows.h>
#include <shobjidl.h>

#include "app_state.h"
#include "commands.h"

/* Where Windows says "Folder" for a picker of folders of its own accord, Wine says
   "File name". */
static const WCHAR kFolderLabel[] = L"Folder:";

/* The path the dialog chose, into PathBuffer; false when it has none or it doesn't fit. */
static bool TakeChosenFolder(IFileOpenDialog *dialog)
{
    IShellItem *item = NULL;
    if (FAILED(dialog->GetResult(&item)))
        return false;
    PWSTR path = NULL;
    bool taken = false;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        taken = path[0] != L'\0' && lstrlenW(path) < PATH_BUFFER_SIZE;
        if (taken)
            lstrcpynW(PathBuffer, path, PATH_BUFFER_SIZE);
        CoTaskMemFree(path);
    }
    item->Release();
    return taken;
}

/* The system's folder picker of the open dialog's kind: its name box takes a typed
   path as well as the folder browsed to, which the older tree of folders (whose edit
   box Wine never reads) doesn't. */
bool AskForFolder(const WCHAR *title)
{
    memset(PathBuffer, 0, sizeof PathBuffer);
    HRESULT started = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    IFileOpenDialog *dialog = NULL;
    bool chosen = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, NULL, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                   (void **)&dialog))) {
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
        dialog->SetTitle(title);
        dialog->SetFileNameLabel(kFolderLabel);
        chosen = SUCCEEDED(dialog->Show(g_app.main_window)) && TakeChosenFolder(dialog);
        dialog->Release();
    }
    if (SUCCEEDED(started))
        CoUninitialize();
    return chosen;
}
