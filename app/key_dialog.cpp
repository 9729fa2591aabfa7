/*
 * Finds the variables that two data files share and lets the user pick one as the key.
 * CommonVariableNames reads both dictionaries and lists the names; AskForKey shows them in a modal
 * dialog and hands back the choice. The dialog's procedure reaches the names and the result
 * through a KeyChoice on AskForKey's stack, kept in DWLP_USER from WM_INITDIALOG on.
 */
#include "key_dialog.h"

#include <windows.h>

#include "app_state.h"
#include "dictionary/record_reader.h"
#include "dictionary/text_encoding.h"
#include "resource.h"
#include "sav/sav_analysis.h"
#include "text_conversion.h"

/* The list's first row, which stands for no key. */
enum { KEY_BY_POSITION_ROW = 0 };

static bool ReadNames(const std::string &path, SavDictionary *dictionary)
{
    // A dictionary whose reading stopped for a reason other than DICTIONARY_NOT_SAV is still
    // taken.
    return ReadDictionaryFile(path.c_str(), dictionary) == SAV_OK && dictionary->stop != DICTIONARY_NOT_SAV;
}

bool CommonVariableNames(const std::string &path_a, const std::string &path_b, std::vector<std::string> *names)
{
    SavDictionary a;
    SavDictionary b;
    if (!ReadNames(path_a, &a) || !ReadNames(path_b, &b))
        return false;
    int encoding = FileEncoding(&a.facts);
    for (const DictionaryVariable &variable : a.variables) {
        const DictionaryVariable *match = FindVariable(&b, MatchingName(variable, encoding));
        // The names keep A's order, and a name found in both files with different types is left
        // out.
        if (match != NULL && match->type == variable.type)
            names->push_back(DecodeText(variable.name, encoding));
    }
    return true;
}

struct KeyChoice {
    const std::vector<std::string> *names;
    std::string *key;
};

static void FillKeyList(HWND dialog, const KeyChoice *choice)
{
    HWND list = GetDlgItem(dialog, IDC_KEY_LIST);
    WCHAR by_position[TEXT_BUFFER_SIZE];
    // If the string can't be loaded the row is still added, blank, so the names keep starting at
    // row 1.
    by_position[0] = L'\0';
    LoadStringW(g_app.instance, IDS_KEY_BY_POSITION, by_position, TEXT_BUFFER_SIZE);
    SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)by_position);
    for (const std::string &name : *choice->names)
        SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)WidenText(name.c_str(), CP_UTF8).c_str());
    SendMessageW(list, LB_SETCURSEL, KEY_BY_POSITION_ROW, 0);
    /* The arrows and the first letters choose at once; Enter takes the choice. */
    SetFocus(list);
}

static void TakeKey(HWND dialog, const KeyChoice *choice)
{
    LRESULT row = SendDlgItemMessageW(dialog, IDC_KEY_LIST, LB_GETCURSEL, 0, 0);
    choice->key->clear();
    // Row 0 is the position row, so the names are one row behind: with ID and AGE listed, row 2
    // gives names[1], AGE. This needs a list box without LBS_SORT.
    if (row != LB_ERR && row != KEY_BY_POSITION_ROW)
        *choice->key = (*choice->names)[(size_t)row - 1];
    EndDialog(dialog, IDOK);
}

static INT_PTR CALLBACK KeyDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    KeyChoice *choice = (KeyChoice *)GetWindowLongPtrW(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        FillKeyList(dialog, (KeyChoice *)lparam);
        // FALSE because FillKeyList has set the focus itself; TRUE would let the dialog manager
        // move it.
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || (LOWORD(wparam) == IDC_KEY_LIST && HIWORD(wparam) == LBN_DBLCLK))
            TakeKey(dialog, choice);
        else if (LOWORD(wparam) == IDCANCEL)
            EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

bool AskForKey(const std::vector<std::string> &names, std::string *key)
{
    KeyChoice choice = {&names, key};
    // Any result but IDOK, a dialog that couldn't be made included, counts as Cancel and leaves
    // *key as it was.
    return DialogBoxParamW(g_app.instance, MAKEINTRESOURCEW(IDD_KEY), g_app.main_window, KeyDialogProc,
                           (LPARAM)&choice) == IDOK;
}
